/* The block store shared by global and local memory, and the DOS memory
 * arena that GlobalDosAlloc draws on.
 *
 * One mutex guards every block record, the address index and the arena.
 * Data lives in malloc'ed storage; a discarded block keeps its record and
 * handle with no storage behind it.
 */
#include "internal/memblock.h"
#include "internal/task.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace lv {
namespace {

struct Block {
  BYTE *data = nullptr;  /* null while discarded */
  DWORD size = 0;
  DWORD capacity = 0;
  WORD locks = 0;
  MemAttrs attrs;
  bool discarded = false;
  HandleKind kind = HandleKind::None;
  HTASK owner = 0;
  WORD dosSeg = 0;       /* first paragraph of a DOS block, else 0 */
};

/* DOS memory: paragraphs from 1000h (64 KB) up to A000h (640 KB). */
constexpr DWORD kDosFirst = 0x1000;
constexpr DWORD kDosEnd = 0xA000;

/* Global blocks by the address of their data, for GlobalHandle. Every
 * global allocation and free passes through it, so it is a flat table
 * with open addressing, kept at most half full: an insert, a look-up and
 * a removal are a short probe with no allocation of their own. The 16-bit
 * handle space bounds the entries. */
class AddressIndex {
public:
  void Put(const void *p, HANDLE h) {
    if (2 * (used_ + 1) > slots_.size())
      Grow();
    size_t i = Home(p);
    while (slots_[i].key && slots_[i].key != p)
      i = (i + 1) & (slots_.size() - 1);
    used_ += slots_[i].key ? 0 : 1;
    slots_[i] = {p, h};
  }

  HANDLE Find(const void *p) const {
    if (slots_.empty())
      return 0;
    for (size_t i = Home(p); slots_[i].key; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i].key == p)
        return slots_[i].h;
    return 0;
  }

  /* Removal shifts back the entries of the run after the hole whose home
   * does not lie between the hole and them, so that no probe stops early. */
  void Drop(const void *p) {
    if (slots_.empty())
      return;
    const size_t mask = slots_.size() - 1;
    size_t hole = Home(p);
    while (slots_[hole].key != p) {
      if (!slots_[hole].key)
        return;
      hole = (hole + 1) & mask;
    }
    for (size_t j = (hole + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
      size_t home = Home(slots_[j].key);
      if (((j - home) & mask) >= ((j - hole) & mask)) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = {};
    --used_;
  }

private:
  struct Slot {
    const void *key = nullptr;
    HANDLE h = 0;
  };

  size_t Home(const void *p) const {
    uint64_t x = (uint64_t)(uintptr_t)p * 0x9E3779B97F4A7C15ull;
    return (size_t)(x >> 32) & (slots_.size() - 1);
  }

  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 1024 : 2 * slots_.size());
    old.swap(slots_);
    used_ = 0;
    for (const Slot &e : old)
      if (e.key)
        Put(e.key, e.h);
  }

  std::vector<Slot> slots_; /* a power of two in size */
  size_t used_ = 0;
};

struct Store {
  std::mutex lock;
  AddressIndex byAddress;       /* global blocks only */
  std::map<WORD, WORD> dosUsed; /* paragraph -> count */
};

Store &TheStore() {
  static Store *s = new Store; /* blocks may be freed during static teardown */
  return *s;
}

/* Storage of at least one byte, so that an empty block has an address. */
BYTE *NewData(DWORD bytes, bool zero) {
  size_t n = bytes ? bytes : 1;
  return static_cast<BYTE *>(zero ? std::calloc(n, 1) : std::malloc(n));
}

void Index(Store &s, Block *b, HANDLE h) {
  if (b->kind == HandleKind::Global && b->data)
    s.byAddress.Put(b->data, h);
}

void Unindex(Store &s, Block *b) {
  if (b->kind == HandleKind::Global && b->data)
    s.byAddress.Drop(b->data);
}

bool CountsLocks(const Block *b) { return b->attrs.moveable; }

/* First fit over the used ranges; 0 when no gap is large enough. */
WORD DosTake(Store &s, DWORD paras) {
  DWORD at = kDosFirst;
  for (const auto &[seg, count] : s.dosUsed) {
    if (seg - at >= paras)
      break;
    at = DWORD(seg) + count;
  }
  if (at + paras > kDosEnd)
    return 0;
  s.dosUsed[WORD(at)] = WORD(paras);
  return WORD(at);
}

void Release(Store &s, HANDLE h, Block *b) {
  Unindex(s, b);
  if (b->dosSeg)
    s.dosUsed.erase(b->dosSeg);
  std::free(b->data);
  HandleFree(h, b->kind);
  delete b;
}

HANDLE NewBlock(Store &s, HandleKind kind, const MemAttrs &a, DWORD bytes) {
  Block *b = new Block;
  b->kind = kind;
  b->attrs = a;
  b->attrs.discardable = a.discardable && a.moveable;
  b->owner = a.shared ? 0 : CurrentTask()->handle;
  if (bytes == 0 && a.moveable) {
    b->discarded = true;
  } else {
    b->data = NewData(bytes, a.zeroInit);
    if (!b->data) {
      delete b;
      return 0;
    }
    b->size = b->capacity = bytes;
  }
  HANDLE h = HandleNew(kind, b);
  if (!h) {
    std::free(b->data);
    delete b;
    return 0;
  }
  Index(s, b, h);
  return h;
}

} // namespace

HANDLE MemAlloc(HandleKind kind, const MemAttrs &a, DWORD bytes) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  return NewBlock(s, kind, a, bytes);
}

HANDLE MemReAlloc(HandleKind kind, HANDLE h, DWORD bytes, bool mayMove, bool zeroInit) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  Block *b = HandleAs<Block>(h, kind);
  if (!b || b->dosSeg)
    return 0;
  if (bytes == 0) {
    if (!mayMove)
      return 0;
    if (b->discarded)
      return h;
    if (!b->attrs.discardable || b->locks)
      return 0;
    Unindex(s, b);
    std::free(b->data);
    b->data = nullptr;
    b->size = b->capacity = 0;
    b->discarded = true;
    return h;
  }
  if (b->discarded) {
    b->data = NewData(bytes, zeroInit);
    if (!b->data)
      return 0;
    b->size = b->capacity = bytes;
    b->discarded = false;
    Index(s, b, h);
    return h;
  }
  bool canMove = mayMove || (b->attrs.moveable && b->locks == 0);
  if (canMove && bytes != b->capacity) {
    BYTE *p = static_cast<BYTE *>(std::realloc(b->data, bytes));
    if (!p)
      return 0;
    Unindex(s, b);
    b->data = p;
    b->capacity = bytes;
    Index(s, b, h);
  } else if (bytes > b->capacity) {
    return 0;
  }
  if (zeroInit && bytes > b->size)
    std::memset(b->data + b->size, 0, bytes - b->size);
  b->size = bytes;
  return h;
}

HANDLE MemModify(HandleKind kind, HANDLE h, bool makeMoveable, bool discardable) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  Block *b = HandleAs<Block>(h, kind);
  if (!b || b->dosSeg)
    return 0;
  if (makeMoveable)
    b->attrs.moveable = true;
  b->attrs.discardable = discardable && b->attrs.moveable;
  return h;
}

void *MemLock(HandleKind kind, HANDLE h) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  Block *b = HandleAs<Block>(h, kind);
  if (!b || b->discarded)
    return nullptr;
  if (CountsLocks(b) && b->locks < 0xFFFF)
    ++b->locks;
  return b->data;
}

BOOL MemUnlock(HandleKind kind, HANDLE h) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  Block *b = HandleAs<Block>(h, kind);
  if (!b)
    return FALSE;
  if (!CountsLocks(b))
    return TRUE;
  if (b->locks == 0)
    return FALSE;
  return --b->locks != 0;
}

bool MemFree(HandleKind kind, HANDLE h) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  Block *b = HandleAs<Block>(h, kind);
  if (!b || b->locks || b->dosSeg)
    return false;
  Release(s, h, b);
  return true;
}

bool MemQuery(HandleKind kind, HANDLE h, MemState *st) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  const Block *b = HandleAs<Block>(h, kind);
  if (!b)
    return false;
  *st = MemState{b->size, b->locks, b->attrs.moveable, b->attrs.discardable, b->discarded,
                 b->attrs.shared};
  return true;
}

HANDLE MemHandleAt(const void *p) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  return s.byAddress.Find(p);
}

HANDLE MemAllocDos(DWORD bytes, WORD *seg) {
  if (bytes == 0 || bytes > (kDosEnd - kDosFirst) * 16)
    return 0;
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  DWORD paras = (bytes + 15) / 16;
  WORD at = DosTake(s, paras);
  if (!at)
    return 0;
  HANDLE h = NewBlock(s, HandleKind::Global, MemAttrs{}, bytes);
  if (!h) {
    s.dosUsed.erase(at);
    return 0;
  }
  Block *b = HandleAs<Block>(h, HandleKind::Global);
  b->dosSeg = at;
  *seg = at;
  return h;
}

bool MemFreeDos(HANDLE h) {
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  Block *b = HandleAs<Block>(h, HandleKind::Global);
  if (!b || !b->dosSeg)
    return false;
  Release(s, h, b);
  return true;
}

void FreeTaskMemory(HTASK task) {
  if (!task)
    return;
  Store &s = TheStore();
  std::lock_guard<std::mutex> g(s.lock);
  for (unsigned v = 0x20; v < 0x10000; ++v) {
    HANDLE h = HANDLE(v);
    HandleKind k = HandleKindOf(h);
    if (k != HandleKind::Global && k != HandleKind::Local)
      continue;
    Block *b = HandleAs<Block>(h, k);
    if (b && b->owner == task)
      Release(s, h, b);
  }
}

} // namespace lv
