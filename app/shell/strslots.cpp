/* The string slots and the shared path buffers (see strslots.h). The
 * table keeps, per slot, its string id and the longest text it takes; the
 * text is loaded with that length as its limit, as the slot's buffer is
 * that long. */
#include "strslots.h"

#include "appinstance.h"
#include "smallheap.h"
#include "standins.h"

namespace {

struct SlotDef {
  WORD id;
  BYTE size; /* longest text, without the terminating zero */
};

/* Debug traces of a failed load. */
enum : short { TRACE_TEXT = 3000, TRACE_PATHS = 3001, TRACE_PALETTES = 3002, TRACE_FIRST = 3005 };

constexpr SlotDef kSlots[SLOT_COUNT] = {
    {1, 31},    {9, 34},    {6, 14},    {8, 79},    {16, 31},   {1001, 29}, {21, 23},   {22, 23},
    {19, 19},   {20, 19},   {23, 4},    {24, 9},    {25, 4},    {34, 4},    {35, 4},    {77, 15},
    {1020, 24}, {5650, 7},  {5651, 7},  {5652, 7},  {5658, 7},  {5653, 7},  {5654, 7},  {5655, 14},
    {5656, 14}, {5657, 14}, {247, 7},   {260, 9},   {261, 9},   {262, 4},   {280, 12},  {309, 2},
    {331, 11},  {414, 24},  {332, 5},   {333, 4},   {334, 4},   {335, 6},   {336, 4},   {337, 9},
    {415, 2},   {416, 2},   {350, 2},   {351, 2},   {352, 2},   {353, 2},   {354, 2},   {355, 2},
    {356, 2},   {357, 2},   {358, 2},   {359, 2},   {360, 2},   {361, 2},   {362, 2},   {363, 2},
    {364, 2},   {365, 2},   {366, 2},   {367, 2},   {368, 2},   {369, 2},   {370, 2},   {371, 2},
    {372, 2},   {385, 3},   {386, 7},   {387, 4},   {388, 4},   {389, 4},   {390, 17},  {391, 17},
    {392, 11},  {393, 11},  {394, 19},  {395, 17},  {396, 17},  {397, 7},   {398, 11},  {399, 11},
    {401, 14},  {402, 11},  {505, 39},  {510, 15},  {543, 14},  {544, 14},  {545, 14},  {532, 7},
    {533, 7},   {534, 7},   {535, 7},   {522, 11},  {523, 11},  {524, 11},  {5670, 24},
};

/* One buffer for all texts: each slot's text at its own offset. */
constexpr int kTextBytes = [] {
  int n = 0;
  for (const SlotDef &s : kSlots)
    n += s.size + 1;
  return n;
}();
char gTexts[kTextBytes];
WORD gOffset[SLOT_COUNT];
BOOL gLoaded;

LPSTR HeapBuffer(WORD size) { return (LPSTR)AppHeapAlloc(size); }

} // namespace

AppPathBuffersRec AppPathBuffers;

LPCSTR SlotText(UINT id) {
  if (!gLoaded)
    return "";
  for (int i = 0; i < SLOT_COUNT; i++)
    if (kSlots[i].id == id)
      return gTexts + gOffset[i];
  return "";
}

short AppLoadStringSlots(void) {
  AppPathBuffersRec &b = AppPathBuffers;
  if (!(b.path128 = HeapBuffer(128)) || !(b.path120 = HeapBuffer(120))) {
    DbgTrace(TRACE_FIRST);
    return 0;
  }
  if (!(b.colorDir = HeapBuffer(120)) || !(b.paletteDir = HeapBuffer(120))) {
    DbgTrace(TRACE_PATHS);
    return 0;
  }
  if (!(b.rgbPalette = HeapBuffer(128)) || !(b.grayPalette = HeapBuffer(128)) ||
      !(b.cmykPalette = HeapBuffer(128)) || !(b.short18a = HeapBuffer(18)) || !(b.short18b = HeapBuffer(18)) ||
      !(b.path120b = HeapBuffer(120))) {
    DbgTrace(TRACE_PALETTES);
    return 0;
  }
  int at = 0;
  for (int i = 0; i < SLOT_COUNT; i++) {
    gOffset[i] = (WORD)at;
    if (LoadString(AppInstance, kSlots[i].id, gTexts + at, kSlots[i].size + 1) <= 0) {
      DbgTrace(TRACE_TEXT);
      return 0;
    }
    at += kSlots[i].size + 1;
  }
  gLoaded = TRUE;
  return 1;
}
