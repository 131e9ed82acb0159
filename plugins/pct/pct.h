/* KF2PCT: Macintosh PICT files (QuickDraw pictures of version 1 and 2
 * behind the 512-byte Macintosh header), read only.
 *
 * A picture is replayed by the opcode interpreter (pctplay.cpp) through
 * an opcode window that streams the file. Identification runs it without
 * drawing; a picture that is exactly one pixmap covering its frame is a
 * raster picture whose rows go straight to the host (pctimage.cpp); any
 * other is drawn into a memory metafile with the QuickDraw state of
 * pctdraw.cpp and rendered into display-compatible bitmaps band by band
 * (pctentry.cpp), at the display's colour depth. */
#pragma once

#include "kfio.h"

enum {
  PICT_MOD_SKELETON = 1100,
  PICT_MOD_FILEDATA = 1101, /* identification and the Information dialog */
  PICT_MOD_READ = 1102,     /* reading and the interpreter */
  PICT_MOD_STATE = 1103,    /* QuickDraw state opcodes and text */
  PICT_MOD_SHAPES = 1104,   /* set-up and shapes */
  PICT_MOD_PIXMAP = 1105,   /* pixmaps into the metafile */
  PICT_MOD_RASTER = 1106,   /* a raster picture's rows */
};

/* Place of the format-info dialog's reports (skeleton module). */
#define PICT_PLACE_FORMATINFO 7

#define PICT_HEADER 512        /* the Macintosh file header, ignored */
#define PICT_V1_START 524      /* first opcode of a version-1 picture */
#define PICT_V2_START 552      /* behind the version-2 header opcode */
#define PICT_KIND_RASTER 1
#define PICT_KIND_VECTOR 2

#define PICT_MODE_DRAW 1
#define PICT_MODE_IDENTIFY 2

/* The opcode window: up to 16,384 bytes of the stream at a time. */
#define PICT_WINDOW_SIZE 18884
#define PICT_WINDOW_READ 16384

#pragma pack(push, 1)
/* The private tail of the FileData, 40 bytes. */
typedef struct tagPICTTAIL {
  WORD version;        /* 1 or 2; 0 = not a picture */
  WORD opcodeStart;    /* file offset of the first opcode */
  short frame[4];      /* left, top, right, bottom */
  DWORD window;        /* kept 0: the opcode window lives only in a run */
  WORD colorCount;     /* entries of the colour table of the last indexed pixmap */
  WORD paletteSize;    /* entries of a vector picture's palette: 2, 16, 256 or 0 */
  HGLOBAL paletteEntries; /* logical palette block made from the first colour table */
  WORD paletteRealized;   /* the palette was selected into this run's context */
  WORD hasColorTable;     /* the first colour table was taken */
  WORD pixmapCount;       /* bitmap and pixmap opcodes seen by identification */
  HPALETTE pixmapPalette; /* made from the first colour table by identification */
  WORD rasterDirect;      /* 1 = FILEREAD hands the pixmap's rows over directly */
  short srcRect[4];       /* source rectangle of the last pixmap: left, top, right, bottom */
} PICTTAIL, FAR *LPPICTTAIL;
#pragma pack(pop)

/* FileData words of this plug-in: the frame at +492, the resolution in
 * whole dots per inch at +500, the picture kind at +502. */
#define PICT_FD_FRAME 492

#ifdef __cplusplus
static_assert(sizeof(PICTTAIL) == 40);
static_assert(sizeof(HGLOBAL) == 2 && sizeof(HPALETTE) == 2);
#endif

/* A big-endian rectangle of the file (top, left, bottom, right). */
typedef struct tagPICTRECT {
  short top, left, bottom, right;
} PICTRECT;

/* The stream of the picture's opcodes, read through one window. */
typedef struct tagPICTWINDOW {
  HFILE file;
  HGLOBAL handle;
  LPBYTE buf;
  WORD pos;   /* read position in buf */
  WORD valid; /* bytes of buf that hold the stream */
  LONG base;  /* file offset of buf[0] */
} PICTWINDOW;

struct PICTSTATE;

/* One run of the interpreter. */
typedef struct tagPICTRUN {
  HFILE file;
  LPFILEDATA fd;
  LPPICTTAIL tail;
  LPFILEREQUEST request;
  LPFNREADLINE callback;
  int mode;           /* PICT_MODE_* */
  WORD version;
  short kind;         /* PICT_KIND_*, found by identification */
  PICTWINDOW win;
  HDC dc;             /* the metafile of a drawing run */
  struct PICTSTATE *state;
} PICTRUN;

/* The window. Fill makes n bytes (at most PICT_WINDOW_READ) valid behind
 * the position: 1, 0 when the stream ends first, -1 on a failed read.
 * Read copies n bytes out of the stream and Skip passes them, each as
 * many refills as they need: 1, 0 at the stream's end, -1 on a failed
 * read. */
short PictWinFill(PICTWINDOW *w, WORD n);
short PictWinRead(PICTWINDOW *w, LPBYTE dst, DWORD n);
short PictWinSkip(PICTWINDOW *w, DWORD n);
inline LPBYTE PictWinData(PICTWINDOW *w) { return w->buf + w->pos; }

void PictGetRect(const BYTE FAR *p, PICTRECT *r);

/* A locked, zero-filled global block of n bytes, or null; PictFree
 * unlocks and frees one (nothing for 0). */
LPBYTE PictAlloc(HGLOBAL *h, DWORD n);
void PictFree(HGLOBAL h);

/* The interpreter: mode 2 identifies; mode 1 draws a vector picture into
 * a memory metafile (handed over through *metafile), or delivers a raster
 * picture's rows. 1 on success, 0 or below on failure (reported) or
 * cancel (the call-back's result). */
short PictPlay(HFILE file, LPFILEDATA fd, LPPICTTAIL tail, LPFILEREQUEST request, LPFNREADLINE callback,
               int mode, HMETAFILE *metafile);

/* QuickDraw state and drawing of the opcodes 0x00 to 0x8F. Begin: 1, or
 * 0 after a report. DrawOp is handed the opcode's data (a polygon's or a
 * region's in a buffer of its own, `size` bytes); 1 go on, 0 after a
 * report. */
short PictStateBegin(PICTRUN *run);
void PictStateEnd(PICTRUN *run);
short PictDrawOp(PICTRUN *run, WORD op, const BYTE FAR *data, WORD size);

/* The image opcodes 0x90 to 0x9B, read from the window's position; above
 * 0 to go on, 0 or less to end the run. */
short PictImageOp(PICTRUN *run, WORD op);

/* A logical palette of n entries copied from the display's colours. */
HPALETTE PictSystemPalette(WORD n);

extern "C" {
HGLOBAL KFPICTGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFPICTFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                     HGLOBAL formatData);
HMETAFILE KFPICTFILEREADVECTOR(HFILE file, LPCSTR path, HGLOBAL fileData, WORD FAR *out, LPFNREADLINE callback,
                               WORD, WORD, WORD);
}
