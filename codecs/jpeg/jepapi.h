/* KF2JEP: the baseline JPEG codec's application interface.
 *
 * A caller fills a JpegParams block, puts its GET (reading) or PUT
 * (writing) call-back into it and exchanges bands of pixel rows with the
 * codec until the band rectangle comes back empty (right < left). The
 * codec keeps one session per process; the compression unit KF2XU does the
 * per-MCU work (jepunit.h).
 *
 * The block keeps its old layout of 146 bytes: every field at its old
 * offset and width, little-endian, so that callers that keep it in a
 * record tail, address it by word index or copy it keep working. The
 * pointers in it were 4-byte far pointers; a native pointer does not fit
 * in 4 bytes, so each pointer slot holds a 32-bit far reference instead:
 * 0 stands for a null pointer, any other value names a pointer recorded by
 * APPJEPFARREF and is turned back by APPJEPFARPTR. A pointer always gets
 * the same reference while it is recorded, so references can be compared
 * as the old far pointers were. The codec resolves the references it is
 * given when a call takes the block, and records its own (the tile arrays,
 * its table areas) the same way.
 */
#pragma once

#include <windows.h>

#pragma pack(push, 1)
typedef struct JpegParams {
  WORD width;              /* +0 image width in pixels */
  WORD height;             /* +2 image height in pixels */
  WORD tileWidth;          /* +4 tile width; >= width means one tile across */
  WORD tileHeight;         /* +6 tile height */
  WORD restartInterval;    /* +8 MCUs per restart interval, 0 none */
  WORD container;          /* +10 0 raw, 1 JFIF, 2 TIFF */
  WORD colourModel;        /* +12 0 YCbCr from RGB, 1 gray, 2 three plain, 3 CMYK */
  WORD hSampling[4];       /* +14 horizontal sampling of components 0..3 */
  WORD vSampling[4];       /* +22 vertical sampling */
  DWORD quantTables[4];    /* +30 far refs: 64-byte quantisation tables */
  DWORD dcTables[4];       /* +46 far refs: DC Huffman tables (counts, values) */
  DWORD acTables[4];       /* +62 far refs: AC Huffman tables */
  DWORD tileByteCounts;    /* +78 far ref: DWORD per tile, compressed bytes */
  DWORD tileOffsets;       /* +82 far ref: DWORD per tile, stream position */
  WORD tileCount;          /* +86 number of tiles */
  WORD densityUnits;       /* +88 0 none, 1 dots per inch, 2 dots per cm */
  WORD xDensity;           /* +90 */
  WORD yDensity;           /* +92 */
  DWORD getProc;           /* +94 far ref: JEPGETPROC */
  DWORD readMarkerProc;    /* +98 far ref: JEPREADMARKERPROC or 0 */
  WORD bandWidth;          /* +102 in: wished band width; out: chosen */
  WORD bandHeight;         /* +104 in: wished band height; out: chosen */
  DWORD bandBudget;        /* +106 bytes for one band when no size is wished */
  WORD pixelLayout;        /* +110 0 three components, 1 one, 2 four */
  WORD componentBits[4];   /* +112 bits of each component in memory order */
  WORD componentPadBits[4];/* +120 pad bits after each component */
  WORD quality;            /* +128 quantisation scale 1..255, 50 = tables as given */
  DWORD putProc;           /* +130 far ref: JEPPUTPROC */
  DWORD writeMarkerProc;   /* +134 far ref: JEPWRITEMARKERPROC or 0 */
  WORD cropLeft;           /* +138 decompression window, first column */
  WORD cropTop;            /* +140 first row */
  WORD cropRight;          /* +142 last column, inclusive */
  WORD cropBottom;         /* +144 last row, inclusive */
} JpegParams, FAR *LPJPEGPARAMS;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(JpegParams) == 146, "JpegParams keeps its 146-byte layout");
#endif

/* GET: deliver compressed bytes. pos is an absolute stream position or
 * 0xFFFFFFFF to continue; *count is wanted on entry and delivered on exit;
 * *endFlag holds 0 or 4 on entry. */
typedef short (FAR PASCAL *JEPGETPROC)(LPBYTE FAR *buffer, DWORD pos, LPWORD count, LPWORD endFlag);
/* PUT: write *count bytes of the buffer handed out last (after moving to
 * pos unless it is 0xFFFFFFFF), then hand out an empty buffer and its
 * capacity. */
typedef short (FAR PASCAL *JEPPUTPROC)(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD zero);
/* Supplies the thumbnail (APP0) and extra APP1 and COM segments. */
typedef short (FAR PASCAL *JEPWRITEMARKERPROC)(WORD marker, LPWORD a, LPWORD b, LPBYTE FAR *data);
/* Receives APPn and COM segments chunk by chunk. */
typedef short (FAR PASCAL *JEPREADMARKERPROC)(WORD marker, WORD length, WORD chunk, LPBYTE FAR *data);

#define JEP_POS_CURRENT 0xFFFFFFFFul

/* Status codes (16-bit; callers also compare them unsigned). */
#define JEP_OK 0
#define JEPERR_NOTCOMPRESSING (-398)
#define JEPERR_BUSY (-397)
#define JEPERR_NOMEMORY (-396)
#define JEPERR_TABLEKIND (-395)
#define JEPERR_MEMDIFFER (-394)
#define JEPERR_NOBUFFER (-393)
#define JEPERR_QUALITY (-391)
#define JEPERR_MODEL (-389)
#define JEPERR_LAYOUT (-387)
#define JEPERR_PIXELFORMAT (-386)
#define JEPERR_STREAM (-385)
#define JEPERR_SIZE (-382)
#define JEPERR_TILESIZE (-381)
#define JEPERR_BANDSIZE (-380)
#define JEPERR_ROWSEGMENT (-379)
#define JEPERR_SAMPLING (-378)
#define JEPERR_QTABLE (-377)
#define JEPERR_DCTABLE (-376)
#define JEPERR_ACTABLE (-375)
#define JEPERR_SHORTSEGMENT (-374)
#define JEPERR_NOPROC (-373)
#define JEPERR_MANYDC (-372)
#define JEPERR_MANYAC (-371)
#define JEPERR_CROP (-370)
#define JEPERR_NOSESSION (-369)
#define JEPERR_UNSUPPORTED (-368)
#define JEPERR_BADREQUEST (-367)
#define JEPERR_WRITE (-365)
#define JEPERR_SEEK (-364)

#ifdef __cplusplus
extern "C" {
#endif

short FAR PASCAL APPJEPGETDEFAULTTABLES(WORD model, LPBYTE FAR *quant, LPBYTE FAR *dc, LPBYTE FAR *ac);
short FAR PASCAL APPJEPMAKEQTABLE(const BYTE FAR *table, WORD factor, LPBYTE out);
void FAR PASCAL APPJEPSETDEFAULTCOMPRESS(LPJPEGPARAMS params);
short FAR PASCAL APPJEPCOMPRESSBUFFINIT(LPJPEGPARAMS params);
/* rect: left, top, right, bottom */
short FAR PASCAL APPJEPCOMPRESSBUFF(LPBYTE FAR *rows, LPWORD rect);
short FAR PASCAL APPJEPGETCOMPINFO(LPJPEGPARAMS params);
void FAR PASCAL APPJEPSETDEFAULTDECOMPRESS(LPJPEGPARAMS params);
short FAR PASCAL APPJEPDECOMPRESSBUFFINIT(LPJPEGPARAMS params);
short FAR PASCAL APPJEPDECOMPRESSBUFF(LPBYTE FAR *rows, LPWORD rect);
short FAR PASCAL APPJEPABORT(void);
short FAR PASCAL APPJEPDEALLOCATE(void);
short FAR PASCAL APPJEPGETTABLESIZE(WORD kind, const BYTE FAR *table, LPWORD size);
short FAR PASCAL APPJEPGETMCUDIMS(WORD model, const WORD FAR *sampling, LPWORD mcuWidth, LPWORD mcuHeight);
short FAR PASCAL APPJEPQUERYSUPPORT(WORD mode, LPJPEGPARAMS params);

/* Far references for the pointer slots of JpegParams (see above).
 * APPJEPFARREF returns 0 for a null pointer, and 0 when the reference
 * table is full; APPJEPFARPTR returns NULL for 0 or an unknown value. */
DWORD FAR PASCAL APPJEPFARREF(const void FAR *ptr);
void FAR *FAR PASCAL APPJEPFARPTR(DWORD ref);

#ifdef __cplusplus
}

/* Typed helpers for C++ callers. */
template <typename P> inline DWORD JepFarRef(P *ptr) { return APPJEPFARREF(reinterpret_cast<const void *>(ptr)); }
template <typename P> inline P *JepFarPtr(DWORD ref) { return reinterpret_cast<P *>(APPJEPFARPTR(ref)); }
#endif
