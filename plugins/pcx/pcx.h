/* KF2PCX: ZSoft PCX files, run-length encoded: black and white, 8 and 16
 * colours in bit planes, 4 and 16 colours packed, 256 colours, grayscale
 * and 24-bit colour in three planes. */
#pragma once

#include "kfio.h"

/* Module numbers of the reports. */
enum {
  PCX_MOD_SKELETON = 820,
  PCX_MOD_FILEDATA = 821,
  PCX_MOD_READ = 822,
  PCX_MOD_WRITE = 823
};

#define PCX_HEADER_SIZE 128
#define PCX_PAL_END (-769) /* the byte 12 and 768 bytes end the file */

/* The plug-in's classification of a file. */
enum {
  PCX_KIND_UNKNOWN = 0,
  PCX_KIND_BW = 1,
  PCX_KIND_8 = 2,
  PCX_KIND_16 = 3,
  PCX_KIND_256 = 4,
  PCX_KIND_GRAY = 5,
  PCX_KIND_RGB = 7,
  PCX_KIND_UNSUPPORTED = -1
};

#pragma pack(push, 1)
/* The private tail of the FileData, 18 bytes. */
typedef struct tagPCXTAIL {
  WORD pcxVersion;
  WORD bytesPerLine;
  short palettePos;    /* 16 the header's, PCX_PAL_END, 0 none */
  WORD dataPos;        /* 128 */
  WORD paletteEntries; /* 2, 4, 8, 16, 256 or 0 */
  WORD planes;
  short kind;
  WORD bitsPerPlane;
  WORD zero;
} PCXTAIL, FAR *LPPCXTAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(PCXTAIL) == 18);
#endif

extern "C" {
HGLOBAL KFPCXGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFPCXFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request,
                    LPFNREADLINE callback, HGLOBAL formatData);
short KFPCXFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
}
