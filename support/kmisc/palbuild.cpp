/* Building KMISC's logical palettes (palbuild.h). */
#include "palbuild.h"

#include "kmiscint.h"

#include <cstring>

/* Places of the palette error records. */
enum { PLACE_KIND = 2, PLACE_RAMP = 4, PLACE_CUBE = 5, PLACE_FIXED16 = 6 };

/* The 16 colours of kind 3, red, green, blue. */
static const BYTE kFixed16[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},  {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

/* A zero-filled work block of entries with its header written, locked in
 * *entries; 0 (no memory) after the record of place. */
static HGLOBAL NewBlock(WORD count, WORD place, BYTE **entries) {
  // The header and entries fill (count + 1) x 4 bytes, so one entry's room is spare: 256 entries
  // get 1,032 bytes. The zero fill matters because KmPalCubeBlock may leave entries unwritten.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ((DWORD)count + 2) * 4);
  BYTE *p = block ? static_cast<BYTE *>(GlobalLock(block)) : nullptr;
  if (!p) {
    if (block)
      GlobalFree(block);
    KmFail(KM_MOD_PALETTE, place, 1, KM_MSG_NOMEMORY);
    return 0;
  }
  WORD version = KM_LOGPALETTE_VERSION;
  memcpy(p + KM_PAL_VERSION, &version, 2);
  memcpy(p + KM_PAL_COUNT, &count, 2);
  *entries = p + KM_PAL_ENTRIES;
  // Still locked, since *entries points into it; each builder unlocks it once the entries are
  // written.
  return block;
}

// With a table each channel looks in its own 256-byte part, so green 128 becomes lut[384]. A ramp
// channel that is switched off arrives as 0 and is mapped too.
static void PutEntry(BYTE *e, BYTE r, BYTE g, BYTE b, const BYTE *lut) {
  e[0] = lut ? lut[r] : r;
  e[1] = lut ? lut[256 + g] : g;
  e[2] = lut ? lut[512 + b] : b;
  e[3] = 0;
}

/* L levels spread evenly from 0 to 255: the step with its remainder
 * carried by an error term that starts at half a level. */
static void CubeLevels(BYTE *level, unsigned n) {
  // n must be at least 2, or n - 1 divides by zero. For n = 5 the step is 63, the remainder 3 and
  // err starts at 2, which gives 0, 64, 128, 191, 255.
  unsigned step = 255 / (n - 1), rem = 255 % (n - 1);
  unsigned value = 0, err = (n - 1) / 2;
  for (unsigned i = 0; i < n; i++) {
    level[i] = (BYTE)value;
    value += step;
    err += rem;
    if (err >= n - 1) {
      value++;
      err -= n - 1;
    }
    if (value > 255)
      value = 255;
  }
}

HGLOBAL KmPalCubeBlock(WORD red, WORD green, WORD blue, const BYTE FAR *lut) {
  if (red < 2 || green < 2 || blue < 2) {
    KmFail(KM_MOD_PALETTE, PLACE_CUBE, 4, KM_MSG_BADPARAM);
    return 0;
  }
  /* In 64 bits, so that no product of three words wraps below 256. */
  unsigned long long count = (unsigned long long)red * green * blue;
  // As each side is at least 2, this limit also holds each to 64, so the level arrays suffice and
  // count fits a WORD.
  if (count > 256) {
    KmFail(KM_MOD_PALETTE, PLACE_CUBE, 3, KM_MSG_BADPARAM);
    return 0;
  }
  BYTE *e;
  HGLOBAL block = NewBlock((WORD)count, PLACE_CUBE, &e);
  if (!block)
    return 0;
  BYTE rl[256], gl[256], bl[256];
  CubeLevels(rl, red);
  CubeLevels(gl, green);
  CubeLevels(bl, blue);
  unsigned filled = 0;
  // A 4 x 8 x 8 cube stops after entry 215: its last 40 entries stay zero, though the header still
  // counts all 256.
  for (unsigned i = 0; i < red; i++)
    for (unsigned j = 0; j < green; j++)
      for (unsigned k = 0; k < blue && filled < KM_CUBE_MAX_FILLED; k++, filled++)
        PutEntry(e + ((i * green + j) * blue + k) * 4, rl[i], gl[j], bl[k], lut);
  GlobalUnlock(block);
  return block;
}

HGLOBAL KmPalRampBlock(WORD n, const BYTE FAR *lut, WORD flags) {
  if (n < 2 || n > 256) {
    KmFail(KM_MOD_PALETTE, PLACE_RAMP, 3, KM_MSG_BADPARAM);
    return 0;
  }
  BYTE *e;
  HGLOBAL block = NewBlock(n, PLACE_RAMP, &e);
  if (!block)
    return 0;
  for (unsigned i = 0; i < n; i++) {
    // Truncates where CubeLevels rounds: three entries give 0, 127, 255 here but 0, 128, 255
    // there.
    BYTE v = (BYTE)(i * 255 / (n - 1));
    PutEntry(e + i * 4, (flags & 1) ? v : 0, (flags & 2) ? v : 0, (flags & 4) ? v : 0, lut);
  }
  GlobalUnlock(block);
  return block;
}

static HGLOBAL Fixed16Block(const BYTE FAR *lut) {
  BYTE *e;
  HGLOBAL block = NewBlock(16, PLACE_FIXED16, &e);
  if (!block)
    return 0;
  for (unsigned i = 0; i < 16; i++)
    PutEntry(e + i * 4, kFixed16[i][0], kFixed16[i][1], kFixed16[i][2], lut);
  GlobalUnlock(block);
  return block;
}

HGLOBAL KmPalKindBlock(short kind, const BYTE FAR *lut) {
  switch (kind) {
  case 1: return KmPalCubeBlock(6, 6, 6, lut);
  // Flags 7 gives all three channels the same value, hence gray; two entries give just 0 and 255.
  case 2: return KmPalRampBlock(2, lut, 7);
  case 3: return Fixed16Block(lut);
  case 4: return KmPalRampBlock(256, lut, 7);
  case 5: return KmPalRampBlock(128, lut, 7);
  case 6: return KmPalRampBlock(64, lut, 7);
  case 7: return KmPalRampBlock(32, lut, 7);
  case 8: return KmPalRampBlock(16, lut, 7);
  default:
    // PaletteFromBlock passes the 0 on without a record of its own, so this one stands.
    KmFail(KM_MOD_PALETTE, PLACE_KIND, 1, KM_MSG_BADPARAM);
    return 0;
  }
}
