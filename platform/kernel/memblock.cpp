/* The block store shared by global and local memory, and the DOS memory
 * arena that GlobalDosAlloc draws on.
 *
 * One mutex guards every block record, the address index and the arena.
 * Data lives in malloc'ed storage; a discarded block keeps its record and
 * handle with no storage behind it.
 */
#include "internal/memblock.h"
#include "internal/task.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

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

struct Store {
  std::mutex lock;
  std::unordered_map<const void *, HANDLE> byAddress; /* global blocks only */
  std::map<WORD, WORD> dosUsed;                       /* paragraph -> count */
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
    s.byAddress[b->data] = h;
}

void Unindex(Store &s, Block *b) {
  if (b->kind == HandleKind::Global && b->data)
    s.byAddress.erase(b->data);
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
  auto it = s.byAddress.find(p);
  return it == s.byAddress.end() ? 0 : it->second;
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
