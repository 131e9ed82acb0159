/* KF2MAC: MacPaint pictures, 576 x 720 black-and-white pixels in
 * PackBits rows, bare or behind a MacBinary header. */
#pragma once

#include "kfio.h"

/* Module numbers of the reports. */
enum {
  MAC_MOD_SKELETON = 710,
  MAC_MOD_FILEDATA = 711,
  MAC_MOD_READ = 712,
  MAC_MOD_WRITE = 713
};

#define MAC_WIDTH 576
#define MAC_HEIGHT 720
#define MAC_ROW_BYTES 72
#define MAC_HEADER_SIZE 512
#define MAC_BINARY_SIZE 128

#pragma pack(push, 1)
/* The private tail of the FileData, 2 bytes. */
typedef struct tagMACTAIL {
  WORD macDataPos; /* the first row: 640 behind a MacBinary header, else 512 */
} MACTAIL, FAR *LPMACTAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(MACTAIL) == 2);
#endif

/* Unpacks one row of rowBytes bytes, each inverted, from at most inCount
 * packed bytes; the bytes used, 0 when they do not make a row. Strict: two
 * literals or two runs of one value in a row do not count as a row. */
DWORD MacUnpackRow(const BYTE FAR *in, DWORD inCount, LPBYTE row, DWORD rowBytes, BOOL strict);

extern "C" {
HGLOBAL KFMACGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFMACFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request,
                    LPFNREADLINE callback, HGLOBAL formatData);
short KFMACFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
}
