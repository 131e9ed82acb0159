/* Raster operations as truth tables, evaluated bit-parallel on device
 * values: each set bit i of a table selects the minterm of its index's
 * bits, pattern 4, source 2 and destination 1 (binary: pen 2, dest 1). */
#pragma once

#include <cstdint>

namespace lv {

/* A ternary operation (the truth-table byte of a ROP code). */
inline uint32_t Rop3(unsigned table, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (table & (1u << i))
      r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

/* A binary operation R2_BLACK..R2_WHITE. */
inline uint32_t Rop2(int mode, uint32_t p, uint32_t d) {
  unsigned t = (unsigned)(mode - 1) & 15;
  uint32_t r = 0;
  if (t & 1)
    r |= ~p & ~d;
  if (t & 2)
    r |= ~p & d;
  if (t & 4)
    r |= p & ~d;
  if (t & 8)
    r |= p & d;
  return r;
}

/* Whether a ternary table depends on the source, the pattern or the
 * destination. */
inline bool RopUsesS(unsigned t) { return ((t >> 2) & 0x33) != (t & 0x33); }
inline bool RopUsesP(unsigned t) { return ((t >> 4) & 0x0F) != (t & 0x0F); }
inline bool RopUsesD(unsigned t) { return ((t >> 1) & 0x55) != (t & 0x55); }

} // namespace lv
