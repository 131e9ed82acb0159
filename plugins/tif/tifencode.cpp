/* LZW encoding of TIFF strips and tiles. The string table lives in an
 * open-addressed hash of (prefix code, byte) pairs, cleared with each
 * Clear code; each input byte costs one look-up. */
#include "tifencode.h"

#include <cstdint>
#include <cstring>

namespace {

const int kClear = 256, kEnd = 257, kFirst = 258, kLast = 4094;
const uint32_t kSlots = 8192; /* twice the codes, a power of 2 */

/* Slot keys are (prefix << 8 | byte) + 1, 0 for an empty slot. */
struct LzwHash {
  uint32_t key[kSlots];
  uint16_t code[kSlots];
} gHash;

struct BitOut {
  LPBYTE out;
  DWORD pos = 0;
  uint64_t bits = 0;
  int have = 0;
  void Put(uint32_t code, int width) {
    bits = bits << width | code;
    have += width;
    while (have >= 8) {
      have -= 8;
      out[pos++] = (BYTE)(bits >> have);
    }
  }
  void Flush(void) {
    if (have)
      out[pos++] = (BYTE)(bits << (8 - have));
    have = 0;
  }
};

} // namespace

DWORD TifEncodeLzw(const BYTE FAR *in, DWORD n, LPBYTE out) {
  LzwHash &h = gHash;
  memset(h.key, 0, sizeof h.key);
  BitOut o{out};
  int width = 9, next = kFirst;
  uint32_t limit = 511;
  o.Put(kClear, width);
  if (n == 0) {
    o.Put(kEnd, width);
    o.Flush();
    return o.pos;
  }
  uint32_t prefix = in[0];
  /* After each emitted code the decoder adds an entry; the width grows
   * as its table reaches the limit, and the table starts over at 4094. */
  auto emitted = [&]() {
    if (next == kLast) {
      o.Put(kClear, width);
      memset(h.key, 0, sizeof h.key);
      width = 9, limit = 511, next = kFirst;
    } else if ((uint32_t)next > limit) {
      width++;
      limit = (1u << width) - 1;
    }
  };
  for (DWORD i = 1; i < n; i++) {
    uint32_t key = (prefix << 8 | in[i]) + 1;
    uint32_t slot = (key * 2654435761u) >> 19;
    while (h.key[slot] && h.key[slot] != key)
      slot = (slot + 1) & (kSlots - 1);
    if (h.key[slot]) {
      prefix = h.code[slot];
      continue;
    }
    o.Put(prefix, width);
    h.key[slot] = key;
    h.code[slot] = (uint16_t)next++;
    emitted();
    prefix = in[i];
  }
  o.Put(prefix, width);
  next++;
  emitted();
  o.Put(kEnd, width);
  o.Flush();
  return o.pos;
}
