/* The 16-bit handle table: a fixed array of 65,536 tagged entries and a
 * round-robin cursor for the next free value. 0xFFFF is never handed out:
 * programs and plug-ins use -1 as the "no handle" answer beside real ones. */
#include "internal/handles.h"

#include <mutex>

namespace lv {
namespace {

constexpr unsigned kFirst = 0x20;
constexpr unsigned kCount = 0x10000;
constexpr unsigned kEnd = 0xFFFF; /* one past the last value handed out */

struct Entry {
  HandleKind kind = HandleKind::None;
  void *obj = nullptr;
};

struct Table {
  std::mutex lock;
  Entry entries[kCount];
  unsigned next = kFirst;
  int live = 0;
  int failIn = 0; /* HandleNew calls until one fails, 0 none */
};

Table &TheTable() {
  static Table *t = new Table; /* never destroyed: handles outlive static teardown */
  return *t;
}

} // namespace

HANDLE HandleNew(HandleKind kind, void *obj) {
  Table &t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  if (t.failIn > 0 && --t.failIn == 0)
    return 0;
  for (unsigned tries = 0; tries < kEnd - kFirst; ++tries) {
    unsigned h = t.next;
    t.next = (h + 1 < kEnd) ? h + 1 : kFirst;
    if (t.entries[h].kind == HandleKind::None) {
      t.entries[h].kind = kind;
      t.entries[h].obj = obj;
      ++t.live;
      return (HANDLE)h;
    }
  }
  return 0;
}

void *HandleGet(HANDLE h, HandleKind kind) {
  if (h < kFirst)
    return nullptr;
  Table &t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  const Entry &e = t.entries[h];
  return e.kind == kind ? e.obj : nullptr;
}

HandleKind HandleKindOf(HANDLE h) {
  if (h < kFirst)
    return HandleKind::None;
  Table &t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  return t.entries[h].kind;
}

bool HandleFree(HANDLE h, HandleKind kind) {
  if (h < kFirst)
    return false;
  Table &t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  Entry &e = t.entries[h];
  if (e.kind != kind)
    return false;
  e = Entry{};
  --t.live;
  return true;
}

int HandleCount() {
  Table &t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  return t.live;
}

void HandleFailNew(int n) {
  Table &t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  t.failIn = n > 0 ? n : 0;
}

} // namespace lv
