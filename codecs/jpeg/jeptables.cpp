/* Default tables of ITU-T T.81 Annex K, the table utilities of the
 * application interface (quality scaling, sizes, MCU size) and table
 * reduction (XUJEPGETUNIQUETABLES). */
#include "jepstate.h"

// Maps a zigzag position to the natural row-by-row index: entry 2 is 8, the first coefficient of
// the second row.
const BYTE kJepZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

/* Quantisation tables in natural order. */
static const BYTE kQuantL[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
static const BYTE kQuantC[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

/* Huffman tables: 16 counts of codes of length 1..16, then the values. */
static const BYTE kDcL[28] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                              0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
static const BYTE kDcC[28] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
                              0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The array holds 16 counts and the 162 values they add up to; its size must follow any change to
// the counts.
static const BYTE kAcL[178] = {
    0,    2,    1,    3,    3,    2,    4,    3,    5,    5,    4,    4,    0,    0,    1,    0x7d,
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
    0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
    0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa};
static const BYTE kAcC[178] = {
    0,    2,    1,    2,    4,    4,    3,    4,    7,    5,    4,    4,    0,    1,    2,    0x77,
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
    0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
    0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
    0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa};

/* Per model: component count, then L (1) or C (2) for each slot. */
static const BYTE kTableSets[4][5] = {
    {3, 1, 2, 2, 0}, /* YCbCr */
    {1, 1, 0, 0, 0}, /* gray */
    {3, 1, 1, 1, 0}, /* three components without conversion */
    {4, 2, 1, 1, 2}, /* CMYK */
};

// Returns 0 for an unknown model, so a loop over the components does nothing.
int JepModelComponents(int model) { return (model >= 0 && model < 4) ? kTableSets[model][0] : 0; }

// Slots are component numbers, and a slot beyond the model's components gives null. A kind other
// than quantisation or DC selects the AC table.
const BYTE *JepDefaultTable(int model, int slot, int kind) {
  if (model < 0 || model > 3 || slot < 0 || slot >= kTableSets[model][0])
    return nullptr;
  // The first entry of each row is the component count, hence slot + 1. Model 3 has C tables in
  // slots 0 and 3 and L tables in 1 and 2.
  bool lum = kTableSets[model][slot + 1] == 1;
  switch (kind) {
  case JEPTABLE_QUANT: return lum ? kQuantL : kQuantC;
  case JEPTABLE_DC: return lum ? kDcL : kDcC;
  default: return lum ? kAcL : kAcC;
  }
}

bool JepHuffmanFits(const BYTE *counts) {
  /* Codes count up within each length and double at each length change;
   * the codes of length L must stay below 2^L. */
  DWORD code = 0;
  for (int len = 1; len <= 16; len++) {
    code += counts[len - 1];
    // After the addition, code is one past the last code of this length, so equality with 2^len
    // means the length is just full. Counts 0, 1, 5 give 0, then 1, then 2 + 5 = 7 against a limit
    // of 8; three codes of length 1 fail as 3 > 2.
    if (code > (1ul << len))
      return false;
    code <<= 1;
  }
  return true;
}

// Returns the tables of the model's first component only. A null output pointer skips that table.
extern "C" short FAR PASCAL APPJEPGETDEFAULTTABLES(WORD model, LPBYTE FAR *quant, LPBYTE FAR *dc, LPBYTE FAR *ac) {
  if (model > 3)
    return JEPERR_MODEL;
  // The cast only suits the interface's type: the pointer leads to the constant tables, so callers
  // may read but must not write through it.
  if (quant)
    *quant = const_cast<LPBYTE>(JepDefaultTable(model, 0, JEPTABLE_QUANT));
  if (dc)
    *dc = const_cast<LPBYTE>(JepDefaultTable(model, 0, JEPTABLE_DC));
  if (ac)
    *ac = const_cast<LPBYTE>(JepDefaultTable(model, 0, JEPTABLE_AC));
  return JEP_OK;
}

// Scales a natural-order table and stores it in zigzag order. A factor of 50 keeps the values and
// 100 doubles them. out must not overlap table, since entries are read in a different order from
// the one they are written in.
extern "C" short FAR PASCAL APPJEPMAKEQTABLE(const BYTE FAR *table, WORD factor, LPBYTE out) {
  if (factor == 0 || factor >= 256)
    return JEPERR_QUALITY;
  for (int k = 0; k < 64; k++) {
    // The multiplication comes before the division to keep precision, and the result is cut off:
    // 11 at factor 25 gives 275 / 50 = 5.
    long v = (long)table[kJepZigzag[k]] * factor / 50;
    // The range is 2 to 255, so a small factor cannot produce a zero divisor and a large one
    // cannot wrap in a byte: 16 at factor 1 gives 0 and becomes 2, while 121 at factor 255 gives
    // 617 and becomes 255.
    out[k] = (BYTE)(v < 2 ? 2 : v > 255 ? 255 : v);
  }
  return JEP_OK;
}

// Checks a table as well as measuring it; *size is written only on success.
extern "C" short FAR PASCAL APPJEPGETTABLESIZE(WORD kind, const BYTE FAR *table, LPWORD size) {
  if (kind > 2)
    return JEPERR_TABLEKIND;
  WORD bytes;
  short rc = JepTableBytes(kind, table, &bytes);
  if (rc)
    return rc;
  // 18 bytes are the 16 counts and two values; the AC minimum of 29 is the counts and 13 values.
  if (kind == JEPTABLE_DC && bytes < 18)
    return JEPERR_DCTABLE;
  if (kind == JEPTABLE_AC && bytes < 29)
    return JEPERR_ACTABLE;
  *size = bytes;
  return JEP_OK;
}

// sampling holds four horizontal factors followed by four vertical ones; only those of the model's
// components are checked. The sizes are written only on success.
extern "C" short FAR PASCAL APPJEPGETMCUDIMS(WORD model, const WORD FAR *sampling, LPWORD mcuWidth, LPWORD mcuHeight) {
  if (model > 3)
    return JEPERR_MODEL;
  int n = kTableSets[model][0];
  int maxH = 0, maxV = 0, maxProduct = 0, sum = 0;
  for (int c = 0; c < n; c++) {
    int h = sampling[c], v = sampling[4 + c];
    if ((h != 1 && h != 2 && h != 4) || (v != 1 && v != 2 && v != 4))
      return JEPERR_SAMPLING;
    maxH = h > maxH ? h : maxH;
    maxV = v > maxV ? v : maxV;
    maxProduct = h * v > maxProduct ? h * v : maxProduct;
    sum += h * v;
  }
  // One component must have both the largest horizontal and the largest vertical factor: 2x1 with
  // 1x2 fails as 2 is not 2 * 2. The blocks of an MCU may not exceed 10. Factors 2x2, 1x1, 1x1
  // make 6 blocks and a 16 by 16 MCU.
  if (maxProduct != maxH * maxV || sum > 10)
    return JEPERR_SAMPLING;
  *mcuWidth = (WORD)(8 * maxH);
  *mcuHeight = (WORD)(8 * maxV);
  return JEP_OK;
}

// Sets map[i] to the index of the first table equal to table i and *count to the number of
// different ones. Tables A, B, a copy of A and B again give the map 0, 1, 0, 1 and a count of 2.
// On an error *count keeps its value, but map may be partly filled.
extern "C" short FAR PASCAL XUJEPGETUNIQUETABLES(LPWORD count, WORD kind, const BYTE FAR *const FAR *tables, LPWORD map) {
  if (kind > 2)
    return JEPERR_TABLEKIND;
  WORD sizes[16];
  // Only the first 16 tables are looked at, which is what sizes can hold.
  WORD n = *count > 16 ? 16 : *count, distinct = 0;
  for (WORD i = 0; i < n; i++) {
    short rc = JepTableBytes(kind, tables[i], &sizes[i]);
    if (rc)
      return rc;
    map[i] = i;
    for (WORD j = 0; j < i; j++)
      if (tables[j] == tables[i]) {
        // Copies the earlier table's map entry rather than its index, so map always leads straight
        // to the first of the equal tables.
        map[i] = map[j];
        break;
      }
    // No pointer matched, so contents are compared, but only with tables that stand for themselves
    // and have the same size.
    if (map[i] == i)
      for (WORD j = 0; j < i; j++)
        if (map[j] == j && sizes[j] == sizes[i] && XUJEPMEMCOMP(tables[j], tables[i], sizes[i]) == 0) {
          map[i] = j;
          break;
        }
    if (map[i] == i)
      distinct++;
  }
  *count = distinct;
  return JEP_OK;
}
