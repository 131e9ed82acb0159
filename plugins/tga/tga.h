/* KF2TGA: Targa files, types 1, 2, 3 and their run-length forms 9, 10, 11. */
#pragma once

#include "kfio.h"

/* Module numbers of the reports. */
enum {
  TGA_MOD_SKELETON = 1000,
  TGA_MOD_FILEDATA = 1010,
  TGA_MOD_RAW = 1011,
  TGA_MOD_RLE = 1012,
  TGA_MOD_WRITE = 1013
};

#define TGA_HEADER_SIZE 18

#pragma pack(push, 1)
/* The private tail of the FileData, 13 bytes. */
typedef struct tagTGATAIL {
  WORD mapOffset;       /* file offset of the colour map */
  WORD dataOffset;      /* file offset of the pixels */
  WORD mapLength;       /* palette entries taken from the map, 0 without */
  WORD mapEntryBytes;
  WORD depth;           /* the header's pixel depth */
  BYTE descriptor;      /* bit 5: the first stored row is the top row; bit 4: rows run right to left */
  WORD saveCompression; /* 0 none, 2 run-length */
} TGATAIL, FAR *LPTGATAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(TGATAIL) == 13);
#endif

extern "C" {
HGLOBAL KFTGAGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFTGAFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request,
                    LPFNREADLINE callback, HGLOBAL formatData);
short KFTGAFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
}
