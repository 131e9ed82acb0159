/* KF2TIF: Tagged Image File Format files, the editor's main format.
 *
 * GETFILEDATA (tiffdata.cpp) parses up to three image file directories
 * into the FileData's private tail, one TIFFIMAGE record a slot; FILEREAD
 * (tifread.cpp) reads an image body from its record through the
 * decompressors (tifdecode.cpp); the save options (tifopts.cpp) prepare
 * the records that FILEWRITE (tifwrite.cpp) writes from, with the encoders
 * of tifencode.cpp; tifentry.cpp holds the entry points and the escape
 * that keeps the host's two private tags. */
#pragma once

#include "kfio.h"

/* Module numbers of the reports. */
enum {
  TIF_MOD_SKELETON = 250,
  TIF_MOD_FORMATINFO = 253,
  TIF_MOD_FILEDATA = 270,
  TIF_MOD_READ = 271,
  TIF_MOD_ONESTRIP = 272,
  TIF_MOD_STRIPS = 273,
  TIF_MOD_LZW = 274,
  TIF_MOD_SAVE = 275,
  TIF_MOD_WRITE = 276,
  TIF_MOD_DATA = 277,
  TIF_MOD_ROWS = 278,
  TIF_MOD_TILES = 279,
  TIF_MOD_FALLBACK = 280
};

/* Texts of the plug-in's own table. */
#define TIF_MSG_ILLEGAL 7014
#define TIF_MSG_LZW 541
#define TIF_MSG_CCITT 542

/* Sample layouts of TIFFIMAGE.kind. */
#define TIF_KIND_NONE (-1)
#define TIF_KIND_BILEVEL 1
#define TIF_KIND_RGB1 2    /* three 1-bit samples: an 8-colour image */
#define TIF_KIND_RGBI1 3   /* four 1-bit samples: a 16-colour image */
#define TIF_KIND_INDEX8 4
#define TIF_KIND_GRAY8 5
#define TIF_KIND_RGB 7
#define TIF_KIND_CMYK 10
#define TIF_KIND_NIBBLE 100 /* 4-bit indices or grey values */

/* TIFFIMAGE.compression. */
#define TIF_COMP_NONE 0
#define TIF_COMP_LZW 1
#define TIF_COMP_CCITT 3
#define TIF_COMP_PACKBITS 7

/* The private tags the host keeps through the escape. */
#define TIF_TAG_BLOB 34391
#define TIF_TAG_TEXT 34392

#pragma pack(push, 1)
/* One image of the file, 114 bytes; words and longs in the machine's
 * order whatever the file's. Offsets have baseOffset added. */
typedef struct tagTIFFIMAGE {
  short kind;               /* TIF_KIND_*; the writer stores the FioType */
  WORD compression;         /* TIF_COMP_* */
  WORD stripCount;
  WORD stripOffsetsType;    /* 3 SHORT or 4 LONG */
  DWORD stripOffsets;       /* one strip: its offset; else the array's */
  WORD rowsPerStrip;
  WORD stripByteCountsType;
  DWORD stripByteCounts;    /* one strip: its count; else the array's offset */
  WORD predictor;           /* 1 none, 2 horizontal differencing */
  WORD colorMapCount;       /* reader: SHORT values; writer: entries */
  WORD fillOrder;           /* FillOrder: 2 when each stored byte's bits run from its low end */
  DWORD colorMapOffset;
  WORD invert;              /* WhiteIsZero: samples are inverted */
  WORD reversePlanes;       /* first and third planes exchanged */
  WORD planarConfig;
  WORD stripOffsetsBlock;
  WORD bigEndian;
  WORD stripKB;             /* writer: strip size in KB */
  WORD subfileType;         /* NewSubfileType */
  DWORD baseOffset;         /* where the header lies in the file */
  DWORD nextIfdFieldPos;    /* writer */
  DWORD subIfdOffset;
  DWORD dataEnd;            /* writer: just past the image's data */
  WORD dotRangeCount;
  WORD reserved62;
  DWORD dotRangeOffset;
  WORD dotRangeLow, dotRangeHigh;
  WORD tileWidth, tileLength;
  DWORD tileOffsets;
  WORD tileByteCountsType;
  DWORD tileByteCounts;
  WORD tileCount;
  WORD tileOffsetsBlock;
  WORD tiled;
  WORD previewFlag;
  WORD extraSamples;        /* reader: samples past the colour ones; writer: 1 = mask as one */
  WORD maskFromExtras;
  DWORD blobOffset, blobSize;
  DWORD textOffset;
  WORD textLength;
  WORD privateEntryIndex;   /* writer: index of the 34391 entry in the first IFD */
} TIFFIMAGE, FAR *LPTIFFIMAGE;

/* The FileData tail: main image, preview, mask. */
typedef struct tagTIFFTAIL {
  TIFFIMAGE slot[3];
} TIFFTAIL, FAR *LPTIFFTAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(TIFFIMAGE) == 114);
static_assert(sizeof(TIFFTAIL) == 342);
#endif

/* Words of the file in the byte order of the record. */
inline WORD TifGet16(const BYTE FAR *p, BOOL big) { return big ? (WORD)(p[0] << 8 | p[1]) : (WORD)(p[0] | p[1] << 8); }
inline DWORD TifGet32(const BYTE FAR *p, BOOL big) {
  return big ? (DWORD)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3] : p[0] | p[1] << 8 | p[2] << 16 | (DWORD)p[3] << 24;
}
inline void TifPut16(LPBYTE p, WORD v, BOOL big) {
  p[big ? 0 : 1] = (BYTE)(v >> 8), p[big ? 1 : 0] = (BYTE)v;
}
inline void TifPut32(LPBYTE p, DWORD v, BOOL big) {
  TifPut16(p + (big ? 0 : 2), (WORD)(v >> 16), big), TifPut16(p + (big ? 2 : 0), (WORD)v, big);
}

/* The standard palettes: 16 or 8 entries; 0 after a report. */
HPALETTE TifStandardPalette(WORD entries);

/* One image body: 1, 0 after a report, or the call-back's stop. */
short TifReadBody(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec, LPFILEREQUEST request, LPFNREADLINE callback,
                  WORD mainFlag);
/* One IFD and its image at base + ifd. */
short TifWriteImage(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec, LPFILEREQUEST request, LPFNWRITELINE callback,
                    WORD mainFlag, DWORD ifd, DWORD base);
/* Fills the tail from the remembered options; 1, or 0 after a report. */
short TifPrepareSave(HGLOBAL fileData, BOOL fromDialog);

/* The save options remembered while the library stays loaded; the save
 * options dialog sets them and TifPrepareSave copies them into slot 0. */
typedef struct tagTIFSAVEOPTIONS {
  WORD bigEndian;    /* 0 "II", 1 "MM" */
  WORD compression;  /* TIF_COMP_NONE, _LZW or _PACKBITS */
  WORD stripKB;      /* 4, 8 or 16 */
  WORD differencing; /* horizontal differencing with LZW */
  WORD preview;      /* write the host's preview */
  WORD tiles;        /* 0 strips, 1 tiles */
  WORD tileIndex;    /* into TifTileSizes */
} TIFSAVEOPTIONS;
TIFSAVEOPTIONS *TifSaveOptions(void);
/* The tile sizes offered: width, length in pixels. */
extern const WORD TifTileSizes[4][2];

extern "C" {
short FILEREADTIFFBODY(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec, LPFILEREQUEST request, LPFNREADLINE callback,
                       WORD mainFlag);
short TIFFWRITETAGANDIMAGE(HFILE file, LPIMAGEDESC desc, LPTIFFIMAGE rec, LPFILEREQUEST request,
                           LPFNWRITELINE callback, WORD mainFlag, LONG ifd, LONG base);
HGLOBAL KFTIFGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFTIFFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL formatData);
short KFTIFFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
short KFESCAPE(HFILE file, HGLOBAL fileData, WORD code, LONG value, LPVOID pointer, WORD zero1, WORD zero2);
}
