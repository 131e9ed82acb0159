/* KF2GIF: the first image of GIF files of any version, read with the
 * plug-in's own LZW decoder; black-and-white, 16- and 256-colour images
 * written as GIF87a with its own LZW encoder. */
#pragma once

#include "kfio.h"

/* Module numbers of the reports. */
enum {
  GIF_MOD_SKELETON = 1000,
  GIF_MOD_FILEDATA = 1001,
  GIF_MOD_ROWS = 1002,
  GIF_MOD_WRITE = 1003,
  GIF_MOD_LZW = 280
};

#define GIF_MSG_LZW 521
#define GIF_MSG_NOIMAGE 550

#define GIF_SCREEN_SIZE 13 /* header and logical screen descriptor */
#define GIF_MAX_CODES 4096

#pragma pack(push, 1)
/* The private tail of the FileData, 8 bytes. */
typedef struct tagGIFTAIL {
  WORD colourTablePos; /* file position of the colour table the image uses */
  WORD imageDataPos;   /* file position of the minimum-code-size byte */
  WORD colourCount;    /* palette entries: 0 (black and white), 16 or 256 */
  WORD tableBits;      /* index bits after widening: 1, 4 or 8 */
} GIFTAIL, FAR *LPGIFTAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(GIFTAIL) == 8);
#endif

extern "C" {
HGLOBAL KFGIFGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFGIFFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request,
                    LPFNREADLINE callback, HGLOBAL formatData);
short KFGIFFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
}
