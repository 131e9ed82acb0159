/* Atom tables. A string atom is 0xC000 plus its slot; a slot is reused
 * once its count drops to 0. Integer atoms are their own value and are
 * not stored. */
#include "internal/atomtable.h"
#include "internal/codepage.h"
#include "internal/task.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr unsigned kFirstString = MAXINTATOM;
constexpr size_t kMaxName = 255;
// 0x10000 - 0xC000 gives 16384 slots, so the last one is atom 0xFFFF and still fits an ATOM.
constexpr size_t kMaxSlots = 0x10000 - kFirstString;

// An entry's index is part of its atom's value, so entries must never be moved or erased while
// atoms are in use.
struct Entry {
  std::string name;
  unsigned refs = 0; /* 0: free slot */
};

struct Table {
  std::vector<Entry> slots;
};

/* What a name argument stands for. */
struct Name {
  bool valid = false;
  ATOM integer = 0;  /* integer atom, or 0 for a string */
  const char *text = nullptr;
};

// Sorts a name argument into integer atom or string. Callers must test valid first, because
// integer is filled in for out-of-range values too.
Name ParseName(LPCSTR p) {
  Name n;
  uintptr_t v = uintptr_t(p);
  if (v < 0x10000) {
    n.integer = ATOM(v);
    n.valid = v != 0 && v < kFirstString;
    return n;
  }
  if (p[0] == '#' && p[1]) {
    unsigned long value = 0;
    const char *d = p + 1;
    // Stopping once value reaches 0xC000 keeps a long run of digits from overflowing.
    while (*d >= '0' && *d <= '9' && value < kFirstString)
      value = value * 10 + unsigned(*d++ - '0');
    // A digit left over means the number was too large: "#491520" stops at 49152 and is invalid,
    // not a string. "#12ab" stops at a letter and goes on as an ordinary string name.
    if (!*d || (*d >= '0' && *d <= '9')) {
      n.integer = ATOM(value);
      n.valid = value != 0 && value < kFirstString;
      return n;
    }
  }
  size_t len = std::strlen(p);
  n.text = p;
  n.valid = len > 0 && len <= kMaxName;
  return n;
}

// Compares without regard to case; both names must also end together, so a prefix does not match.
bool SameName(const std::string &a, const char *b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (lv::AnsiToUpper(BYTE(a[i])) != lv::AnsiToUpper(BYTE(b[i])))
      return false;
  return i == a.size() && !b[i];
}

int Lookup(const Table &t, const char *name) {
  for (size_t i = 0; i < t.slots.size(); ++i)
    if (t.slots[i].refs && SameName(t.slots[i].name, name))
      return int(i);
  return -1;
}

/* The lowest free slot, the table grown when none is; -1 when full. */
int FreeSlot(Table &t) {
  for (size_t i = 0; i < t.slots.size(); ++i)
    if (!t.slots[i].refs)
      return int(i);
  if (t.slots.size() >= kMaxSlots)
    return -1;
  t.slots.emplace_back();
  return int(t.slots.size() - 1);
}

// A name already present gains a reference and keeps the spelling it was first added with. Integer
// atoms return before the table is touched.
ATOM Add(Table &t, LPCSTR lpszName) {
  Name n = ParseName(lpszName);
  if (!n.valid)
    return 0;
  if (n.integer)
    return n.integer;
  int i = Lookup(t, n.text);
  if (i < 0) {
    i = FreeSlot(t);
    if (i < 0)
      return 0;
    t.slots[i].name = n.text;
  }
  // This also claims a slot fresh from FreeSlot, which counts as free until refs leaves 0.
  ++t.slots[i].refs;
  return ATOM(kFirstString + unsigned(i));
}

ATOM Find(const Table &t, LPCSTR lpszName) {
  Name n = ParseName(lpszName);
  if (!n.valid)
    return 0;
  if (n.integer)
    return n.integer;
  int i = Lookup(t, n.text);
  return i < 0 ? 0 : ATOM(kFirstString + unsigned(i));
}

// Gives null for integer atoms, for values past the table and for free slots. The pointer holds
// only until slots grows.
Entry *Slot(Table &t, ATOM atm) {
  if (atm < kFirstString || atm - kFirstString >= t.slots.size())
    return nullptr;
  Entry &e = t.slots[atm - kFirstString];
  return e.refs ? &e : nullptr;
}

// Returns 0 for success and the atom itself when no such string atom exists. Integer atoms succeed
// with nothing to do.
ATOM Delete(Table &t, ATOM atm) {
  if (atm != 0 && atm < kFirstString)
    return 0;
  Entry *e = Slot(t, atm);
  if (!e)
    return atm;
  // Each Add needs its own Delete; the emptied slot stays in place so that later atoms keep their
  // values.
  if (--e->refs == 0)
    e->name.clear();
  return 0;
}

UINT NameOf(Table &t, ATOM atm, LPSTR buf, int cb) {
  if (!buf || cb <= 0 || atm == 0)
    return 0;
  std::string name;
  if (atm < kFirstString) {
    name = "#" + std::to_string(atm);
  } else {
    Entry *e = Slot(t, atm);
    if (!e)
      return 0;
    name = e->name;
  }
  // Leaves room for the terminator: "Hello" with cb 4 is cut to "Hel" and returns 3.
  size_t n = name.size() < size_t(cb - 1) ? name.size() : size_t(cb - 1);
  std::memcpy(buf, name.data(), n);
  buf[n] = '\0';
  return UINT(n);
}

struct Tables {
  // One lock covers the map as well as the tables, since a task's first atom call inserts its
  // table.
  std::mutex lock;
  Table global;                 /* the desktop's */
  std::map<HTASK, Table> local; /* each task's */
};

Tables &TheTables() {
  static Tables *t = new Tables; /* atoms may be used during static teardown */
  return *t;
}

/* Runs op on the global or the calling task's table under the lock. */
template <class Op> auto WithTable(bool global, Op op) {
  Tables &t = TheTables();
  std::lock_guard<std::mutex> g(t.lock);
  return op(global ? t.global : t.local[lv::CurrentTask()->handle]);
}

} // namespace

namespace lv {

// Drops the task's whole table whatever its counts; global atoms the task added stay.
void FreeTaskAtoms(HTASK task) {
  Tables &t = TheTables();
  std::lock_guard<std::mutex> g(t.lock);
  t.local.erase(task);
}

} // namespace lv

extern "C" {

// The size is ignored because tables grow on demand.
BOOL InitAtomTable(int) { return TRUE; }

ATOM AddAtom(LPCSTR lpszName) {
  return WithTable(false, [&](Table &t) { return Add(t, lpszName); });
}

ATOM FindAtom(LPCSTR lpszName) {
  return WithTable(false, [&](Table &t) { return Find(t, lpszName); });
}

ATOM DeleteAtom(ATOM atm) {
  return WithTable(false, [&](Table &t) { return Delete(t, atm); });
}

UINT GetAtomName(ATOM atm, LPSTR lpszBuffer, int cbBuffer) {
  return WithTable(false, [&](Table &t) { return NameOf(t, atm, lpszBuffer, cbBuffer); });
}

// All tasks share this table, so a reference lasts until a matching GlobalDeleteAtom, even after
// the task that added it has ended.
ATOM GlobalAddAtom(LPCSTR lpszName) {
  return WithTable(true, [&](Table &t) { return Add(t, lpszName); });
}

ATOM GlobalFindAtom(LPCSTR lpszName) {
  return WithTable(true, [&](Table &t) { return Find(t, lpszName); });
}

ATOM GlobalDeleteAtom(ATOM atm) {
  return WithTable(true, [&](Table &t) { return Delete(t, atm); });
}

UINT GlobalGetAtomName(ATOM atm, LPSTR lpszBuffer, int cbBuffer) {
  return WithTable(true, [&](Table &t) { return NameOf(t, atm, lpszBuffer, cbBuffer); });
}

} // extern "C"
