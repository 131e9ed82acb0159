/* KF2PSD: Photoshop 2.5 files, 8 bits a channel (1 in bitmap mode), raw
 * or PackBits, with extra channels as the mask. */
#pragma once

#include "kfio.h"

enum { PSD_MOD_SKELETON = 1030, PSD_MOD_FILEDATA = 1032, PSD_MOD_RAW = 1033, PSD_MOD_PACKBITS = 1034, PSD_MOD_WRITE = 1035 };

#define PSD_MAX_CHANNELS 16

#pragma pack(push, 1)
/* The private tail of the FileData, 26 bytes. */
typedef struct tagPSDTAIL {
  WORD paletteOffset;       /* 30 for indexed images */
  DWORD imageDataOffset;    /* behind the compression word */
  DWORD resourcesLength;
  HGLOBAL resourcesBlock;   /* the image resources, 0 when not kept */
  DWORD modeDataLength;     /* colour-mode data of grey and duotone images, kept behind the tail */
  HGLOBAL modeDataBlock;    /* 0: the data live in the record itself */
  WORD paletteEntries;      /* 256 for indexed images */
  WORD paletteBytesPerEntry;
  WORD unused;
  WORD psdCompression;      /* 2 PackBits, 0 raw */
} PSDTAIL, FAR *LPPSDTAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(PSDTAIL) == 26);
#endif

extern "C" {
HGLOBAL KFPSDGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFPSDFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL formatData);
short KFPSDFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
}
/* Copies the whole staging file to the output's current place; 1, or 0
 * after a report. */
short PsdAppendFile(HFILE temp, HFILE out);
