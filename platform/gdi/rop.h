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

/* A ternary table over rows: d[i] = table(p[i], s[i], d[i]) & mask. The
 * common operations get loops of their own. */
inline void RopRow(unsigned t, const uint32_t *p, const uint32_t *s, uint32_t *d, int n,
                   uint32_t mask) {
#define LV_ROP_LOOP(expr)                                                                          \
  for (int i = 0; i < n; ++i)                                                                      \
    d[i] = (expr) & mask;                                                                          \
  return;
  switch (t) {
  case 0x00: LV_ROP_LOOP(0u)
  case 0xFF: LV_ROP_LOOP(~0u)
  case 0xCC: LV_ROP_LOOP(s[i])
  case 0x33: LV_ROP_LOOP(~s[i])
  case 0x88: LV_ROP_LOOP(s[i] & d[i])
  case 0xEE: LV_ROP_LOOP(s[i] | d[i])
  case 0x66: LV_ROP_LOOP(s[i] ^ d[i])
  case 0x44: LV_ROP_LOOP(s[i] & ~d[i])
  case 0x11: LV_ROP_LOOP(~(s[i] | d[i]))
  case 0xBB: LV_ROP_LOOP(~s[i] | d[i])
  case 0x22: LV_ROP_LOOP(~s[i] & d[i])
  case 0x99: LV_ROP_LOOP(~(s[i] ^ d[i]))
  case 0xF0: LV_ROP_LOOP(p[i])
  case 0x0F: LV_ROP_LOOP(~p[i])
  case 0x5A: LV_ROP_LOOP(p[i] ^ d[i])
  case 0x55: LV_ROP_LOOP(~d[i])
  case 0xC0: LV_ROP_LOOP(p[i] & s[i])
  case 0xFB: LV_ROP_LOOP(p[i] | ~s[i] | d[i])
  case 0xB8: LV_ROP_LOOP((p[i] & ~s[i]) | (d[i] & s[i]))
  case 0xE2: LV_ROP_LOOP((d[i] & ~s[i]) | (p[i] & s[i]))
  default: LV_ROP_LOOP(Rop3(t, p[i], s[i], d[i]))
  }
#undef LV_ROP_LOOP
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
