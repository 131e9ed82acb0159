/* The file-format plug-in interface: what the program (the host) and every
 * KF2xxx.FIO library agree on.
 *
 * A library exports "kfDLLGetFileFmtNum" (ordinal 2) and, for its format k,
 * twelve operations at ordinals 100k + 11 .. 100k + 22. The host finds them
 * only by those ordinals, that name and the optional "kfEscape".
 *
 * Layout: FormatInfo, FormatEntry, FileData (with ImageDesc) and FileRequest
 * are fixed little-endian records with 16-bit words and no padding, at their
 * documented offsets. They hold no pointers: FormatInfo and FileData travel
 * in global blocks that outlive a library and are copied field for field
 * into the host's table and its cache file, and the host extends the
 * FileRequest with words of its own behind byte 24. The only pointers that
 * cross the boundary are call arguments and the row-pointer arrays of the
 * call-backs; these are native pointers.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Ordinals. */
#define KF_ORD_FMTNUM 2
#define KF_OP_GETFORMATINFO 11
#define KF_OP_GETFILEDATA 12
#define KF_OP_SHOWDLGFORMATINFO 13
#define KF_OP_SHOWDLGFILEDATA 14
#define KF_OP_SHOWDLGSAVEOPTION 15
#define KF_OP_FILEREAD 16
#define KF_OP_FILEWRITE 17
#define KF_OP_SHOWDLGOPENOPTION 18
#define KF_OP_FILEREADVECTOR 19
#define KF_OP_FILEWRITEVECTOR 20
#define KF_OP_GETOFFSETTABLE 21
#define KF_OP_GETPREVIEWIMAGE 22
/* Ordinal of operation op of the library's format k. */
#define KF_ORDINAL(k, op) ((WORD)(100 * (k) + (op)))

#define KF_NAME_FMTNUM "kfDLLGetFileFmtNum"
#define KF_NAME_ESCAPE "kfEscape"

/* Image type codes. */
typedef short FioType;
#define FIO_BW 1        /* 1 bit per pixel, packed from the top bit, 1 = white */
#define FIO_RGB8 2      /* RGB with 8 colours */
#define FIO_INDEX16 3   /* one byte per pixel, an index */
#define FIO_INDEX256 4  /* one byte per pixel, an index */
#define FIO_GRAY 5      /* one byte per pixel */
#define FIO_HICOLOR 6   /* 16-bit value stored high byte first: blue 5, green 6, red 5 */
#define FIO_TRUECOLOR 7 /* red, green, blue */
#define FIO_CMYK 10     /* C, M, Y, K, each 255 - ink */
#define FIO_UNSUPPORTED (-1)

/* Bits of ReadMask, WriteMask and MaskTypes. */
#define FIO_BIT_BW 0x0001
#define FIO_BIT_INDEX16 0x0002
#define FIO_BIT_INDEX256 0x0004
#define FIO_BIT_GRAY 0x0008
#define FIO_BIT_HICOLOR 0x0010
#define FIO_BIT_TRUECOLOR 0x0020
#define FIO_BIT_CMYK 0x0040
#define FIO_READ_BYNAME 0x8000 /* ReadMask: the plug-in opens the file by its path */
#define FIO_WRITE_LOSSY 0x4000 /* WriteMask: saving may lose image data */

/* The mask bit of a type, 0 for a type without one. */
static inline WORD FioTypeBit(FioType type) {
  switch (type) {
  case FIO_BW: return FIO_BIT_BW;
  case FIO_INDEX16: return FIO_BIT_INDEX16;
  case FIO_INDEX256: return FIO_BIT_INDEX256;
  case FIO_GRAY: return FIO_BIT_GRAY;
  case FIO_HICOLOR: return FIO_BIT_HICOLOR;
  case FIO_TRUECOLOR: return FIO_BIT_TRUECOLOR;
  case FIO_CMYK: return FIO_BIT_CMYK;
  default: return 0;
  }
}

/* FileData.Compression. */
#define FIO_COMP_NONE 0
#define FIO_COMP_LZW 1
#define FIO_COMP_RLE 2
#define FIO_COMP_CCITT3 3
#define FIO_COMP_LOSSLESSJPEG 4
#define FIO_COMP_JPEG 5
#define FIO_COMP_UNKNOWN 6
#define FIO_COMP_PACKBITS 7

/* FileRequest.Channels and the call-backs' channel mask. */
#define FIO_CH_COLOR 0x00000007UL
#define FIO_CH_CMYK 0x0000000FUL
#define FIO_CH_MASK 0x80000000UL
#define FIO_CH_EXTRA 0xFF000000UL /* bit 31 - i: extra channel i */

/* Call-back RowFlags. */
#define FIO_ROW_MAIN 1
#define FIO_ROW_LAST 2
#define FIO_ROW_FIRST 4

#pragma pack(push, 1)

/* One format's description, 94 bytes. */
typedef struct tagFORMATINFO {
  WORD ReadMask;        /* readable types, FIO_BIT_*; FIO_READ_BYNAME */
  WORD WriteMask;       /* writable types; FIO_WRITE_LOSSY */
  WORD Word4;           /* 1 in the EPS, TIFF, JPEG, RLE and BMP plug-ins */
  WORD HasSaveOptions;  /* SHOWDLGSAVEOPTION shows a dialog */
  WORD HasOpenOptions;  /* SHOWDLGOPENOPTION shows a dialog */
  WORD CanSaveMask;     /* the mask can go with the types of MaskTypes */
  WORD CanWritePreview; /* a reduced preview can go with the image */
  short PreviewType;    /* FioType of the preview, -1 any */
  char Extension[4];    /* "TGA", upper case */
  char Description[48]; /* "Targa File Format" */
  WORD Word68;          /* 1 in every plug-in */
  WORD Word70;          /* 0 in every plug-in */
  HGLOBAL FormatData;   /* format-private block, or 0 */
  WORD MaskTypes;       /* types whose mask can be saved */
  BYTE Reserved[18];
} FORMATINFO, FAR *LPFORMATINFO;

/* The host's table entry, 109 bytes, also the unit of its cache file. */
typedef struct tagFORMATENTRY {
  char Library[13]; /* 8.3 file name of the library */
  WORD Base;        /* 100 x the format's index in its library */
  FORMATINFO Info;
} FORMATENTRY, FAR *LPFORMATENTRY;

/* An image of the file, 18 bytes. */
typedef struct tagIMAGEDESC {
  WORD Bits;        /* bits per pixel: 1, 4, 8, 16, 24, 32 */
  WORD Width;
  WORD Height;
  LONG XResolution; /* dots per inch x 10,000 */
  LONG YResolution;
  FioType Type;
  HPALETTE Palette; /* indexed images; owned by the FileData */
} IMAGEDESC, FAR *LPIMAGEDESC;

#define FILEDATA_SIZE 542

/* One file, 542 bytes and the plug-in's tail. */
typedef struct tagFILEDATA {
  WORD FormatNumber;    /* host: 1-based number in its format table */
  char Path[128];       /* host: full path */
  BYTE Reserved130[304];
  LONG FileSize;        /* host */
  WORD HasMainImage;    /* 0 makes every read of the main image fail */
  WORD Word440;         /* plug-in-defined */
  WORD Compression;     /* FIO_COMP_* */
  WORD RowOrder;        /* 1: rows arrive from the last row up */
  IMAGEDESC Image;
  WORD HasPreview;
  IMAGEDESC Preview;
  WORD CanReadRegion;
  WORD CanWriteRegion;
  BYTE Private488[12];  /* plug-in-defined */
  WORD Word500;         /* plug-in-defined */
  WORD Word502;         /* plug-in-defined */
  WORD TailSize;        /* bytes of the tail behind byte 542 */
  WORD Word506;         /* plug-in-defined */
  short ChannelLayout;  /* -1 one interleaved group, -2 CMYK, n > 0 separate channels */
  WORD DeliversPieces;  /* rows come in bands and parts of rows */
  BYTE Private512[8];   /* plug-in-defined */
  WORD MaskChannel;     /* reading: extra channels; saving: 1 = write the mask */
  BYTE Private522[20];  /* plug-in-defined */
} FILEDATA, FAR *LPFILEDATA;

/* One read or write request, 24 bytes at the start of the host's record. */
typedef struct tagFILEREQUEST {
  WORD Main;
  WORD X, Y, Width, Height;
  DWORD Channels; /* FIO_CH_* */
  WORD Preview;
  WORD PreviewX, PreviewY, PreviewWidth, PreviewHeight;
} FILEREQUEST, FAR *LPFILEREQUEST;

#pragma pack(pop)

/* Row call-back of FILEREAD: rows holds `count` pointers, each to `width`
 * pixels. Answers 1 go on, 0 the host failed, -1 the user cancelled. */
typedef short(CALLBACK *LPFNREADLINE)(LPFILEREQUEST request, WORD x, WORD firstRow, WORD width,
                                      WORD count, LPBYTE FAR *rows, WORD flags, short channel,
                                      DWORD channelMask);

/* Row call-back of FILEWRITE: answers `count` pointers, each at pixel x of
 * its row, valid until the next call; FIO_WRITE_FAILED when the host cannot
 * give the rows, FIO_WRITE_CANCELLED when the user cancelled. */
typedef LPBYTE FAR *(CALLBACK *LPFNWRITELINE)(LPFILEREQUEST request, WORD x, WORD firstRow,
                                              WORD width, WORD count, WORD flags, short channel,
                                              DWORD channelMask);
#define FIO_WRITE_FAILED ((LPBYTE FAR *)0)
#define FIO_WRITE_CANCELLED ((LPBYTE FAR *)(intptr_t)-1)

/* GETFILEDATA's answer for a file of the format that cannot be read. */
#define FIO_FILE_REFUSED ((HGLOBAL)0xFFFF)

/* The operations, as the host calls them. */
typedef short(WINAPI *KFFMTNUMPROC)(void);
typedef HGLOBAL(WINAPI *KFGETFORMATINFOPROC)(void);
typedef HGLOBAL(WINAPI *KFGETFILEDATAPROC)(HFILE file, LPCSTR path, HGLOBAL formatData,
                                           LPCSTR iniPath);
typedef short(WINAPI *KFSHOWDLGFORMATINFOPROC)(WORD callerWord, HWND parent, WORD word);
typedef short(WINAPI *KFSHOWDLGFILEDATAPROC)(WORD callerWord, HWND parent, HGLOBAL fileData,
                                             WORD word, WORD hasPrev, WORD hasNext);
typedef short(WINAPI *KFSHOWDLGSAVEOPTIONPROC)(WORD callerWord, HWND parent, HGLOBAL fileData,
                                               LPCSTR iniPath, WORD word);
typedef short(WINAPI *KFFILEREADPROC)(HFILE file, LPCSTR path, HGLOBAL fileData,
                                      LPFILEREQUEST request, LPFNREADLINE callback,
                                      HGLOBAL formatData);
typedef short(WINAPI *KFFILEWRITEPROC)(HFILE file, HGLOBAL fileData, LPFILEREQUEST request,
                                       LPFNWRITELINE callback);
typedef short(WINAPI *KFSHOWDLGOPENOPTIONPROC)(WORD callerWord, HWND parent, HGLOBAL formatData,
                                               LPCSTR iniPath, WORD word);
/* Ordinals 19 to 22 are reserved; the host does not call them. */
typedef short(WINAPI *KFRESERVEDPROC)(void);
typedef short(WINAPI *KFESCAPEPROC)(HFILE file, HGLOBAL fileData, WORD code, LONG value,
                                    LPVOID pointer, WORD zero1, WORD zero2);

/* kfEscape request codes. */
#define KF_ESC_QUERY 0
#define KF_ESC_PROFILESIZE 1
#define KF_ESC_READPROFILE 2
#define KF_ESC_WRITEPROFILE 3
#define KF_ESC_READDEVICE 4
#define KF_ESC_WRITEDEVICE 5
#define KF_ESC_HOSTCOLOR 6

#ifdef __cplusplus
}

static_assert(sizeof(FORMATINFO) == 94);
static_assert(sizeof(FORMATENTRY) == 109);
static_assert(sizeof(IMAGEDESC) == 18);
static_assert(sizeof(FILEDATA) == FILEDATA_SIZE);
static_assert(sizeof(FILEREQUEST) == 24);
#endif
