/* KF2BMP: uncompressed Windows (40-byte header) and OS/2 (12-byte header)
 * bitmaps of 1, 4, 8 and 24 bits per pixel. */
#pragma once

#include "kfio.h"

enum { BMP_MOD_SKELETON = 810, BMP_MOD_FILEDATA = 811, BMP_MOD_READ = 812, BMP_MOD_WRITE = 813 };

#define BMP_FILEHEADER 14
#define BMP_WINHEADER 40
#define BMP_OS2HEADER 12
#define BMP_KIND_OS2 0
#define BMP_KIND_WINDOWS 1

#pragma pack(push, 1)
/* The private tail of the FileData, 10 bytes. */
typedef struct tagBMPTAIL {
  WORD paletteOffset;  /* 54 Windows, 26 OS/2, 0 without palette */
  WORD dataOffset;     /* the file header's data offset */
  WORD paletteEntries;
  WORD zero;
  WORD headerKind;     /* BMP_KIND_* */
} BMPTAIL, FAR *LPBMPTAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(BMPTAIL) == 10);
#endif

/* The header kind the next save uses; Windows when the library loads. */
extern WORD gBmpHeaderKind;

/* Gives the record the BMP tail; with store, or when it had none, the
 * current choice goes into headerKind, else headerKind becomes the
 * current choice. FALSE after a report when memory is short. */
BOOL BmpSetTail(HGLOBAL fileData, BOOL store);

extern "C" {
HGLOBAL KFBMPGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFBMPFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL formatData);
short KFBMPFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
}
