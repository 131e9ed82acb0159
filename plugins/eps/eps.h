/* KF2EPS: Encapsulated PostScript files holding one bitmap image.
 *
 * GETFILEDATA and FILEREAD (epsread.cpp) take the layout our own writer
 * makes, known by its entity comment, and the one a "%ImageData:"
 * comment announces; a TIFF preview behind a DOS EPS header is read by
 * the TIFF code this library carries (tifcode.h). FILEWRITE (epswrite.cpp)
 * writes the DOS EPS header, the PostScript from the templates of the
 * library's resources with the image as hexadecimal text or binary data,
 * and the TIFF preview; with a mask, epsclip.cpp traces the selected
 * regions into a clipping path. epsentry.cpp holds the entry points. */
#pragma once

#include "tifcode.h"

/* Module numbers of the reports. */
enum {
  EPS_MOD_SKELETON = 1201,
  EPS_MOD_FILEDATA = 1202,
  EPS_MOD_READ = 1203,
  EPS_MOD_WRITE = 1204,
  EPS_MOD_PATH = 1205,
  EPS_MOD_ROWFILE = 1206,
  EPS_MOD_INFO = 284,
  EPS_MOD_FALLBACK = 280
};

/* Texts and data of the library's resources. */
#define EPS_STR_EXTENSION 101
#define EPS_STR_DESCRIPTION 102
#define EPS_MSG_RCDATA 523
#define EPS_MSG_ZERORES 524
#define EPS_RC_PIECES 100  /* the prolog's sixteen pieces */
#define EPS_RC_TRAILER 101
#define EPS_RC_SEARCH 102  /* the reader's three search texts */
#define EPS_RC_ENDBINARY 103

#define EPS_HEADER_SIZE 30
#define EPS_MAGIC 0xC6D3D0C5UL /* C5 D0 D3 C6 read little-endian */

#pragma pack(push, 1)
/* The FileData tail, 16 bytes, and the preview's TIFF record behind it
 * when the file has (or is to get) a TIFF preview. */
typedef struct tagEPSTAIL {
  LONG dataOffset;      /* file offset of the first byte of image data */
  WORD rowBytes;        /* bytes of one decoded row */
  WORD bitsPerSample;   /* 1 or 8 */
  WORD samplesPerPixel; /* 1 or 3 */
  WORD asciiHex;        /* 1 hexadecimal text, 0 binary */
  WORD tiffPreview;     /* found, or to be written */
  WORD headerKind;      /* EPS_KIND_* */
} EPSTAIL, FAR *LPEPSTAIL;

typedef struct tagEPSTAILPREVIEW {
  EPSTAIL eps;
  TIFFIMAGE previewState;
} EPSTAILPREVIEW, FAR *LPEPSTAILPREVIEW;
#pragma pack(pop)

#define EPS_TAIL_SIZE ((WORD)sizeof(EPSTAIL))
#define EPS_TAIL_PREVIEW_SIZE ((WORD)sizeof(EPSTAILPREVIEW))

#ifdef __cplusplus
static_assert(sizeof(EPSTAIL) == 16);
static_assert(sizeof(EPSTAILPREVIEW) == 16 + sizeof(TIFFIMAGE));
#endif

#define EPS_KIND_OWN 0       /* the entity comment */
#define EPS_KIND_IMAGEDATA 1 /* a "%ImageData:" comment */

/* The tail of a record whose TailSize is 16 or 16 + the TIFF record and
 * whose block holds it; null otherwise. */
LPEPSTAIL EpsTail(HGLOBAL fileData, LPFILEDATA fd);

/* The clipping path of the mask rows, written as "m"/"l" lines in the
 * unit square of the image: 1, 0 after a report (or the host's failure),
 * -1 when the host cancels. */
short EpsWriteClipPath(HFILE file, LPFILEDATA fd, LPFILEREQUEST request, LPFNWRITELINE callback);

/* A resource of RT_RCDATA, locked: its bytes and *size, or null. */
const char FAR *EpsLoadData(WORD id, HGLOBAL *handle, DWORD *size);
void EpsFreeData(HGLOBAL handle);

extern "C" {
HGLOBAL KFEPSGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFEPSFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL formatData);
short KFEPSFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
}
