/* KF2RLE: Windows bitmaps compressed with the bitmap format's run-length
 * schemes, RLE4 for 16-colour and RLE8 for 256-colour images. */
#pragma once

#include "kfio.h"

enum { RLE_MOD_SKELETON = 720, RLE_MOD_FILEDATA = 721, RLE_MOD_READ = 722, RLE_MOD_WRITE = 723 };

#define RLE_FILEHEADER 14
#define RLE_INFOHEADER 40
#define RLE_HEADERS (RLE_FILEHEADER + RLE_INFOHEADER)
/* The header's compression values. */
#define RLE_COMP_RLE8 1
#define RLE_COMP_RLE4 2

#pragma pack(push, 1)
/* The private tail of the FileData, 9 bytes. */
typedef struct tagRLETAIL {
  WORD paletteOffset;  /* 14 + the information header's size, 0 without palette */
  WORD dataOffset;     /* the file header's data offset */
  WORD paletteEntries;
  WORD zero;
  BYTE zeroByte;
} RLETAIL, FAR *LPRLETAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(RLETAIL) == 9);
#endif

/* One row's decoding state, kept from row to row of one read. */
typedef struct tagRLEDECODE {
  WORD bits;         /* 4 or 8 */
  DWORD pendingRows; /* rows of 0 still owed to a delta or the end of bitmap */
  DWORD pendingX;    /* where the row after a delta's rows starts */
  BOOL endOfBitmap;
} RLEDECODE;

/* Decodes one row of width pixels (one byte each) from n input bytes.
 * Answers the input bytes used (0 when the row came from pending state);
 * RLE_ROW_BAD for packets that leave the row, RLE_ROW_SHORT when the
 * packets run past the n bytes. */
#define RLE_ROW_BAD ((LONG)-1)
#define RLE_ROW_SHORT ((LONG)-2)
LONG RleDecodeRow(RLEDECODE *state, const BYTE FAR *in, DWORD n, LPBYTE row, WORD width);

/* Encodes a row of width pixels (one byte each) and its end-of-line pair;
 * answers the bytes written, at most RLE_ENCODE_BOUND(width). */
DWORD RleEncodeRow8(const BYTE FAR *row, LPBYTE out, WORD width);
DWORD RleEncodeRow4(const BYTE FAR *row, LPBYTE out, WORD width);
#define RLE_ENCODE_BOUND(width) (2 * (DWORD)(width) + 8)

extern "C" {
HGLOBAL KFRLEGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFRLEFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL formatData);
short KFRLEFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
}
