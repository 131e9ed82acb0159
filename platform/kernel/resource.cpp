/* The resource functions. A module's resources are the table that the
 * resource compiler linked into it, read-only; FindResource hands out one
 * HRSRC per entry, and LoadResource one HGLOBAL-like handle per loaded
 * resource, behind which sits a writable copy that lives until the last
 * FreeResource, as a loaded resource lived in its segment until then. */
#include "internal/resource.h"

#include "internal/handles.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <strings.h>

namespace lv {

namespace {

/* A name or type as the API takes it. */
struct Key {
  // When set, id is the key and name stays null. Otherwise name points into the caller's string,
  // so a Key must not outlive that string.
  bool numeric = false;
  WORD id = 0;
  const char *name = nullptr;
};

// Pointer values below 0x10000 are ids, not addresses, so they are sorted out before s is read;
// null falls here as id 0 and is refused. "#12" gives id 12, the same key as the number itself.
bool ParseKey(LPCSTR s, Key *k) {
  uintptr_t v = (uintptr_t)s;
  if (v < 0x10000) {
    k->numeric = true;
    k->id = (WORD)v;
    return v != 0;
  }
  if (s[0] != '#') {
    k->name = s;
    return true;
  }
  unsigned long n = 0;
  const char *p = s + 1;
  if (!*p)
    return false;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9')
      return false;
    n = n * 10 + (unsigned)(*p - '0');
    // Checked after each digit, so n cannot overflow however long the string is: "#65536" stops
    // when 6553 * 10 + 6 exceeds 0xFFFF.
    if (n > 0xFFFF)
      return false;
  }
  k->numeric = true;
  k->id = (WORD)n;
  return n != 0;
}

// An entry that has a name is out of reach for a numeric key, even if its id happens to be equal.
bool Matches(const char *entryName, WORD entryId, const Key &k) {
  if (k.numeric)
    return entryName == nullptr && entryId == k.id;
  return entryName != nullptr && strcasecmp(entryName, k.name) == 0;
}

struct Loaded;

// One per entry that has been found. It stays in the map after its data is freed, so the HRSRC can
// be loaded again.
struct Info {
  const ResourceEntry *entry;
  HRSRC handle = 0;
  Loaded *loaded = nullptr; /* while loaded */
};

struct Loaded {
  Info *info;
  HGLOBAL handle = 0;
  int uses = 1;  /* LoadResource calls not yet freed */
  int locks = 0; /* LockResource calls not yet unlocked */
  std::unique_ptr<BYTE[]> copy;
};

// lock guards the map and also the fields of each Info and Loaded. The map owns its Infos through
// plain pointers; ReleaseModuleResources deletes them.
struct State {
  std::mutex lock;
  std::map<const ResourceEntry *, Info *> infos;
};

State &TheState() {
  static State *s = new State; /* handles outlive static teardown */
  return *s;
}

bool InTable(const ResourceTable *t, const ResourceEntry *e) {
  if (!t || !t->entries || t->count <= 0)
    return false;
  // The entry may belong to another module's table, and the built-in < is not specified for
  // pointers into different arrays; std::less orders them all.
  std::less<const ResourceEntry *> less;
  return !less(e, t->entries) && less(e, t->entries + t->count);
}

const ResourceTable *TableOf(HINSTANCE h) {
  const ModuleDescriptor *d = ModuleDescriptorOf(h);
  return d ? d->resources : nullptr;
}

// Ties a handle to the module the caller names. ResourceInfoEntry takes the state lock, which is
// not recursive, so callers must not hold it.
const ResourceEntry *EntryInModule(HINSTANCE hInst, HRSRC h) {
  const ResourceEntry *e = ResourceInfoEntry(h);
  return e && InTable(TableOf(hInst), e) ? e : nullptr;
}

} // namespace

const ResourceEntry *FindResourceEntry(const ResourceTable *table, LPCSTR name, LPCSTR type) {
  Key n, t;
  if (!table || !table->entries || !ParseKey(name, &n) || !ParseKey(type, &t))
    return nullptr;
  for (int i = 0; i < table->count; ++i) {
    const ResourceEntry &e = table->entries[i];
    if (Matches(e.typeName, e.typeId, t) && Matches(e.name, e.id, n))
      return &e;
  }
  return nullptr;
}

int LoadStringFrom(const ResourceTable *table, UINT id, LPSTR buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0)
    return 0;
  // Id 35 is in block (35 >> 4) + 1 = 3, at index 35 & 15 = 3.
  const ResourceEntry *e =
      FindResourceEntry(table, MAKEINTRESOURCE((id >> 4) + 1), MAKEINTRESOURCE(6));
  if (!e || !e->data)
    return 0;
  /* Sixteen strings, each a length byte and its characters. */
  DWORD pos = 0;
  for (UINT i = 0; i < (id & 15); ++i) {
    // Tested before each length byte is read, so a block that ends early gives 0 instead of a read
    // past its data.
    if (pos >= e->size)
      return 0;
    pos += 1 + e->data[pos];
  }
  if (pos >= e->size)
    return 0;
  DWORD len = e->data[pos];
  // A last string cut short is clamped to what is there: with size 10 and pos 7, a length of 5
  // becomes 2. pos is below size here, so the subtraction cannot wrap.
  if (len > e->size - pos - 1)
    len = e->size - pos - 1;
  int n = (int)len < bufferMax - 1 ? (int)len : bufferMax - 1;
  std::memcpy(buffer, e->data + pos + 1, (size_t)n);
  buffer[n] = '\0';
  return n;
}

HRSRC ResourceInfoHandle(const ResourceEntry *entry) {
  if (!entry)
    return 0;
  State &s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  // Finding the same entry again returns the same handle, and with it the same loaded copy.
  auto it = s.infos.find(entry);
  if (it != s.infos.end())
    return it->second->handle;
  auto info = std::make_unique<Info>(Info{entry});
  info->handle = HandleNew(HandleKind::Resource, info.get());
  if (!info->handle)
    return 0;
  HRSRC h = info->handle;
  s.infos[entry] = info.release();
  return h;
}

const ResourceEntry *ResourceInfoEntry(HRSRC h) {
  State &s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  Info *info = HandleAs<Info>(h, HandleKind::Resource);
  return info ? info->entry : nullptr;
}

HGLOBAL LoadResourceInfo(HRSRC h) {
  State &s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  Info *info = HandleAs<Info>(h, HandleKind::Resource);
  if (!info)
    return 0;
  // Later loads share the one copy, so what one caller writes the others see, and each load needs
  // its own FreeResource.
  if (info->loaded) {
    ++info->loaded->uses;
    return info->loaded->handle;
  }
  const ResourceEntry *e = info->entry;
  auto l = std::make_unique<Loaded>();
  l->info = info;
  l->copy.reset(new (std::nothrow) BYTE[e->size ? e->size : 1]);
  if (!l->copy)
    return 0;
  if (e->size)
    std::memcpy(l->copy.get(), e->data, e->size);
  l->handle = HandleNew(HandleKind::ResData, l.get());
  if (!l->handle)
    return 0;
  // Linked only once both the copy and the handle exist; a failure before this leaves the Info as
  // not loaded, and a later call can try again.
  info->loaded = l.release();
  return info->loaded->handle;
}

std::span<const BYTE> ResourceBytes(HINSTANCE hInst, LPCSTR name, LPCSTR type) {
  const ResourceEntry *e = FindResourceEntry(TableOf(hInst), name, type);
  if (!e || !e->data)
    return {};
  return {e->data, e->size};
}

// Frees the data whatever its use and lock counts, so pointers from LockResource into this table's
// resources end here. A null table matches no entry and releases nothing.
void ReleaseModuleResources(const ResourceTable *table) {
  State &s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  for (auto it = s.infos.begin(); it != s.infos.end();) {
    Info *info = it->second;
    if (!InTable(table, info->entry)) {
      ++it;
      continue;
    }
    if (info->loaded) {
      HandleFree(info->loaded->handle, HandleKind::ResData);
      delete info->loaded;
    }
    HandleFree(info->handle, HandleKind::Resource);
    delete info;
    it = s.infos.erase(it);
  }
}

} // namespace lv

using namespace lv;

HRSRC FindResource(HINSTANCE hInst, LPCSTR lpName, LPCSTR lpType) {
  return ResourceInfoHandle(FindResourceEntry(TableOf(hInst), lpName, lpType));
}

HGLOBAL LoadResource(HINSTANCE hInst, HRSRC hResInfo) {
  return EntryInModule(hInst, hResInfo) ? LoadResourceInfo(hResInfo) : 0;
}

// The lock count does not keep the copy alive: the pointer holds until the last FreeResource or
// the module's release.
void *LockResource(HGLOBAL hResData) {
  State &s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  Loaded *l = HandleAs<Loaded>(hResData, HandleKind::ResData);
  if (!l)
    return nullptr;
  ++l->locks;
  return l->copy.get();
}

BOOL UnlockResource(HGLOBAL hResData) {
  State &s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  Loaded *l = HandleAs<Loaded>(hResData, HandleKind::ResData);
  if (!l)
    return FALSE;
  if (l->locks > 0)
    --l->locks;
  // Nonzero means still locked: after two locks the first unlock returns TRUE and the second
  // FALSE.
  return l->locks != 0;
}

// Returns FALSE on success and TRUE for a handle that is not loaded data.
BOOL FreeResource(HGLOBAL hResData) {
  State &s = TheState();
  std::lock_guard<std::mutex> g(s.lock);
  Loaded *l = HandleAs<Loaded>(hResData, HandleKind::ResData);
  if (!l)
    return TRUE;
  if (--l->uses == 0) {
    // Without this the next LoadResource would count up a deleted record and return its dead
    // handle.
    l->info->loaded = nullptr;
    HandleFree(l->handle, HandleKind::ResData);
    delete l;
  }
  return FALSE;
}

DWORD SizeofResource(HINSTANCE hInst, HRSRC hResInfo) {
  const ResourceEntry *e = EntryInModule(hInst, hResInfo);
  return e ? e->size : 0;
}

int LoadString(HINSTANCE hInst, UINT uID, LPSTR lpBuffer, int nBufferMax) {
  return LoadStringFrom(TableOf(hInst), uID, lpBuffer, nBufferMax);
}
