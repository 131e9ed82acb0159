/* Far references: the 32-bit values that stand for pointers in the pointer
 * slots of JpegParams (jepapi.h). A reference is a slot number + 1 in a
 * table of the process; the same pointer keeps its slot while recorded. */
#include "jepstate.h"

#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kMaxRefs = 4096;

struct RefTable {
  std::vector<const void *> slots;
  std::vector<DWORD> freeRefs;
  std::unordered_map<const void *, DWORD> byPointer;
};

RefTable &Refs() {
  static RefTable table;
  return table;
}

} // namespace

extern "C" DWORD FAR PASCAL APPJEPFARREF(const void FAR *ptr) {
  if (!ptr)
    return 0;
  RefTable &t = Refs();
  auto it = t.byPointer.find(ptr);
  if (it != t.byPointer.end())
    return it->second;
  DWORD ref;
  if (!t.freeRefs.empty()) {
    ref = t.freeRefs.back();
    t.freeRefs.pop_back();
    t.slots[ref - 1] = ptr;
  } else {
    if (t.slots.size() >= kMaxRefs)
      return 0;
    t.slots.push_back(ptr);
    ref = (DWORD)t.slots.size();
  }
  t.byPointer.emplace(ptr, ref);
  return ref;
}

extern "C" void FAR *FAR PASCAL APPJEPFARPTR(DWORD ref) {
  RefTable &t = Refs();
  if (ref == 0 || ref > t.slots.size())
    return nullptr;
  return const_cast<void *>(t.slots[ref - 1]);
}

/* Forgets a pointer the codec recorded for memory it is about to free. */
void JepFarRelease(const void *ptr) {
  RefTable &t = Refs();
  auto it = t.byPointer.find(ptr);
  if (it == t.byPointer.end())
    return;
  t.slots[it->second - 1] = nullptr;
  t.freeRefs.push_back(it->second);
  t.byPointer.erase(it);
}
