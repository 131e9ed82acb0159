/* The interface between the codec KF2JEP and its compression unit KF2XU.
 *
 * KF2JEP drives the unit through the JEPXU calls (KF2XU ordinals 2..9);
 * the unit reaches compressed bytes, table reduction and memory only
 * through the XUJEP services (KF2JEP ordinals 15..22). KF2JEP links KF2XU
 * at load time and KF2XU resolves the XUJEP services from the KF2JEP that
 * loaded it, so the two libraries load as one codec.
 *
 * The unit frame never leaves the process and is not kept in any caller's
 * record, so it is a native in-memory record: its fields keep their order
 * and widths, its pointers are native.
 */
#pragma once

#include <windows.h>

/* In-place and copy modes of the buffering services. */
#define XUSTREAM_INPLACE 0
#define XUSTREAM_INPLACE_END 1
#define XUSTREAM_COPY 2
#define XUSTREAM_SKIP 3
#define XUSTREAM_INPLACE_REQUEST 4

/* Table kinds. */
#define JEPTABLE_QUANT 0
#define JEPTABLE_DC 1
#define JEPTABLE_AC 2

/* The bytes a table takes, for both libraries: a quantisation table is 64
 * non-zero entries; a Huffman table is 16 counts and its values, and may
 * hold any number of codes that a stream can carry (1 to 12 DC or 162 AC
 * values: optimised tables of a flat picture have only a few). The code
 * lengths are checked against the code space where a table is read or
 * given. The stricter size rule of APPJEPGETTABLESIZE is for callers'
 * tables only. */
inline short JepTableBytes(int kind, const BYTE FAR *table, WORD *size) {
  if (kind == JEPTABLE_QUANT) {
    for (int i = 0; i < 64; i++)
      if (table[i] == 0)
        return -377; /* JEPERR_QTABLE */
    *size = 64;
    return 0;
  }
  WORD count = 0;
  for (int i = 0; i < 16; i++)
    count += table[i];
  if (count == 0 || count > (kind == JEPTABLE_DC ? 12 : 162))
    return kind == JEPTABLE_DC ? -376 : -375; /* JEPERR_DCTABLE, JEPERR_ACTABLE */
  *size = (WORD)(16 + count);
  return 0;
}

/* Decompression only: four components Y, Cb, Cr of the inverted C, M, Y,
 * and K, as Adobe's APP14 segment with transform 2 marks them; the unit
 * delivers CMYK pixels as for model 3. */
#define XU_MODEL_YCCK 4

/* Largest number of MCUs the unit takes per call. */
#define XU_MAX_MCUS 2047

typedef struct XuFrame {
  WORD mcusPerChunk;           /* MCUs per JEPXUCOMPRESSBUFF / DECOMPRESSBUFF call */
  WORD chunksPerTile;          /* calls per tile; the tile ends after the last */
  WORD restartInterval;        /* MCUs per restart interval, 0 none */
  WORD pixelLayout;            /* 0 three, 1 one, 2 four components */
  const WORD FAR *pixelKey;    /* componentBits[4] then componentPadBits[4] */
  WORD colourModel;            /* 0 YCbCr, 1 gray, 3 CMYK, XU_MODEL_YCCK */
  const WORD FAR *samplingKey; /* hSampling[4] then vSampling[4] */
  const BYTE FAR *quant[4];    /* 64 bytes each, zig-zag order */
  const BYTE FAR *dc[4];       /* 16 counts then the values */
  const BYTE FAR *ac[4];
  WORD tilesPositioned;        /* 1: each tile's data is positioned on its own */
} XuFrame, FAR *LPXUFRAME;

#ifdef __cplusplus
extern "C" {
#endif

/* KF2XU */
short FAR PASCAL JEPXUCAPABILITY(WORD mode, WORD layout, const WORD FAR *pixelKey, WORD model,
                                 const WORD FAR *samplingKey, LPWORD answer);
short FAR PASCAL JEPXUCOMPRESSIMAGEINIT(const XuFrame FAR *frame);
short FAR PASCAL JEPXUCOMPRESSTILEINIT(void);
short FAR PASCAL JEPXUCOMPRESSBUFF(WORD pixels, WORD rows, LPBYTE FAR *rowPtrs);
short FAR PASCAL JEPXUDECOMPRESSIMAGEINIT(const XuFrame FAR *frame);
short FAR PASCAL JEPXUDECOMPRESSTILEINIT(void);
/* rect: left, top, right, bottom relative to the chunk; left > right: nothing */
short FAR PASCAL JEPXUDECOMPRESSBUFF(const WORD FAR *rect, LPBYTE FAR *rowPtrs);
short FAR PASCAL JEPXUDEALLOCATION(void);

/* KF2JEP services for the unit */
short FAR PASCAL XUJEPPUTCOMPRESSED(LPBYTE FAR *data, DWORD pos, LPWORD count, WORD mode);
short FAR PASCAL XUJEPGETCOMPRESSED(LPBYTE FAR *data, DWORD pos, LPWORD count, LPWORD mode);
short FAR PASCAL XUJEPGETUNIQUETABLES(LPWORD count, WORD kind, const BYTE FAR *const FAR *tables, LPWORD map);
short FAR PASCAL XUJEPGETPIXELSIZE(WORD layout, const WORD FAR *key, LPWORD bitsPerPixel);
void FAR PASCAL XUJEPMEMCOPY(void FAR *dst, const void FAR *src, WORD count);
void FAR *FAR PASCAL XUJEPALLOCMEM(WORD size);
void FAR PASCAL XUJEPFREEMEM(void FAR *block);
short FAR PASCAL XUJEPMEMCOMP(const void FAR *a, const void FAR *b, WORD count);

#ifdef __cplusplus
}
#endif
