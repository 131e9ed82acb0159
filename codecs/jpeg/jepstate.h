/* KF2JEP's library-wide state: the one codec session, its band plan, the
 * buffered stream and the parsed tables, shared by the library's files. */
#pragma once

#include "jepapi.h"
#include "jepunit.h"

/* Band and tile plan (jepplan.cpp). Rectangles are inclusive, in image
 * coordinates; 32-bit so that padding past 65535 does not wrap. */
struct JepRect {
  long left, top, right, bottom;
};

struct JepPlan {
  int mcuW, mcuH;      /* MCU size */
  int tileW, tileH;    /* padded tile size */
  int padW, padH;      /* padded image size */
  int bandW, bandH;    /* band size reported to the caller */
  int mode;            /* 0..3, see jepplan.cpp */
  int stripStep;       /* strip width */
  int extentW, extentH;/* full band extent */
  int chunk;           /* pixels per unit call */
  JepRect band;        /* current band */
  JepRect strip;       /* current strip */
};

/* Stream buffering over the GET and PUT call-backs (jepstream.cpp). */
struct JepStream {
  LPBYTE buffer;        /* bytes handed out by the call-back last */
  DWORD capacity;       /* their number (reading: delivered) */
  DWORD start;          /* stream position of buffer[0] */
  LPBYTE current;       /* next byte to write or read */
  DWORD left;           /* writing: free after the highest byte; reading: unread */
  DWORD tileBytes;      /* writing: bytes of this tile; reading: allowance left */
  DWORD readAhead;      /* extra bytes for the next copy or skip, one call */
  DWORD inPlaceAhead;   /* extra bytes when an in-place read refills */
};

#define JEP_UNBOUNDED 268435455ul
#define JEP_READAHEAD 65535ul

enum JepState { JEP_IDLE = 0, JEP_COMPRESSING = 1, JEP_DECOMPRESSING = 2 };

/* Native views of the block's far references, resolved when a call takes
 * the block. */
struct JepProcs {
  JEPGETPROC get;
  JEPPUTPROC put;
  JEPREADMARKERPROC readMarker;
  JEPWRITEMARKERPROC writeMarker;
};

struct JepSession {
  int state;
  JpegParams blk;              /* the session copy */
  JepProcs procs;
  const BYTE *quant[4], *dc[4], *ac[4];
  int bitsPerPixel;
  int unitLimit;               /* MCUs per unit call */
  JepPlan plan;
  BYTE quantArea[4][64];       /* scaled (compression) or parsed tables */
  BYTE dcArea[4][28];          /* parsed DC tables: slots 0, 1, then spare room */
  BYTE acArea[4][178];
  HGLOBAL tileMem;             /* tile byte counts then offsets */
  DWORD *tileCounts, *tileOffsets;
  int tileIndex;
  long tilesTotal;
  JepStream stream;
  WORD cropL, cropT, cropR, cropB;
  JepRect lastVisible;         /* decompression: last band delivered */
  bool haveVisible;
  bool ycck;                   /* the parsed stream's four components are Adobe's YCCK */
};

extern JepSession gJep;

/* jepstream.cpp */
void JepStreamReset(void);
short JepWriteBytes(const void *data, DWORD count, DWORD pos);
short JepFlushOutput(void);
DWORD JepReadPosition(void);
/* Reads up to count bytes (in-place chunks); *got receives the number read. */
short JepReadBytes(void *dst, WORD count, WORD *got);
short JepSkipBytes(DWORD count);
short JepReadAt(void *dst, WORD count, DWORD pos);

/* jeptables.cpp */
extern const BYTE kJepZigzag[64]; /* zig-zag position -> natural position */
const BYTE *JepDefaultTable(int model, int slot, int kind);
int JepModelComponents(int model);
/* T.81 Annex C: the code lengths fit the code space. */
bool JepHuffmanFits(const BYTE *counts);
void JepResolveTables(void);

/* jepplan.cpp */
short JepPlanBands(void);
int JepStripAdvance(void);
void JepNextBand(void);

/* jfif.cpp */
short JfifWriteHeaders(void);
short JfifWriteTrailer(void);
short JfifParse(void);

/* jeptiff.cpp */
short TiffWriteHeaders(void);
short TiffWriteTrailer(void);
short TiffParse(void);

/* jepfarref.cpp */
void JepFarRelease(const void *ptr);

/* jepsession.cpp */
short JepAllocTiles(long count);
void JepFreeTiles(void);
