/* Documents: one DocRecord per open image in the document table, reached
 * by document id (its slot, 1 or more) between DocLock and DocUnlock.
 *
 * Besides the user's images the table holds mask-layer documents (a gray
 * document whose image is another document's selection mask), the
 * auxiliary documents of program windows and the program's clipboard
 * document. The other areas write the records directly, so the fields and
 * their order are a contract; the record is plain and copied whole.
 *
 * Results are 16-bit: an id or 1 on success, DOC_ERR_... on failure.
 */
#pragma once

#include <windows.h>

#include <type_traits>

/* Document types. */
#define DOC_RGB 1
#define DOC_GRAY 2
#define DOC_INDEXED 3
#define DOC_BW 4
#define DOC_INDEXED16 5
#define DOC_CMYK 11

/* Results of the document, undo and view operations. */
#define DOC_ERR_NOMEM (-1)
#define DOC_ERR_NOTABLE (-50)
#define DOC_ERR_NOIMAGE (-51)
#define DOC_ERR_INVALID (-52)
#define DOC_ERR_ENUM (-53)
#define DOC_ERR_NOTMADE (-54)

/* The floating snapshot: where the floating image was lifted from. */
typedef struct tagFLOATSNAPSHOT {
  struct {
    short id;
    WORD counter;  /* write counter */
    DWORD created; /* creation time */
  } buf[3];        /* image, mask, floating image */
  short x, y, width, height; /* the selection rectangle */
} FLOATSNAPSHOT;

typedef struct tagDOCRECORD {
  short selfId;          /* own id of a mask-layer document, else 0 */
  HGLOBAL fileData;      /* FILEDATA of the source file, 0 none */
  short originMark;      /* 1 auxiliary document of a program window */
  short userWord1;
  HFILE keptFile;        /* source file kept open, 0 none */
  float xRes, yRes;      /* dots per inch, never below 1.0 */
  short attachedBuffer1; /* the thumbnail */
  DWORD thumbStamp;      /* stamp of the buffers the thumbnail came from */
  HPALETTE palette;      /* indexed documents */
  short image;
  short attachedBuffer2;
  short mask;            /* selection mask, 128 and above selected; -1 none */
  short selX, selY, selWidth, selHeight;
  short floating;        /* floating image, -1 none */
  short selKind;         /* 0 none, 1 rectangle, else mask-shaped (5 from a layer) */
  short selChanged;
  short selAux;
  short floatingLifted;
  HWND overlayView;      /* mask layer: the view it was made in */
  short overlaidDoc;     /* mask layer tinted over this document */
  short overlayX, overlayY, overlayWidth, overlayHeight;
  short tintMode;        /* 0 alone, 1 red, 2 green, 3 blue, else custom */
  short userWord2, userWord3;
  short type;            /* DOC_... */
  short userWord4, userWord5, userWord6;
  short partialWhole;    /* partial edit: the whole image */
  short partialLeft, partialTop, partialRight, partialBottom; /* inclusive */
  HGLOBAL mergeSettings; /* MERGESETTINGS of the floating image, 0 none */
  short attachedBuffer3;
  short marqueeState;
  short attachedBuffer4, attachedBuffer5, attachedBuffer6, attachedBuffer7;
  HPALETTE lutPalette;   /* palette through the display lookup tables */
  HPALETTE lutSource;    /* the palette lutPalette was made from */
  short albumLinked;
  WORD tintCustom;       /* low byte mask value shown, high byte percent */
  void FAR *oleDoc;      /* the OLE server's document, null none */
  short mergeChannel;    /* 1..4 single-channel merge settings, 0 all */
  HGLOBAL selBlockA, selBlockB;
  short owner;           /* mask layer: the document whose mask it is */
  DWORD savedFg, savedBg; /* image colours while a layer is edited */
  short maskAtFirstView;
  DWORD layerFg, layerBg; /* colours used on a mask layer */
  FLOATSNAPSHOT floatSnapshot;
  short floatingAtLock;  /* floating seen by the last DocLock */
  short attachedBuffer8;
  short scanPending;     /* post-processing of an acquired image is due */
} DOCRECORD, FAR *LPDOCRECORD;
typedef DOCRECORD DocRecord;
static_assert(std::is_trivially_copyable_v<DOCRECORD>);

/* What DocSaveOverlayLinks writes for each document tinted over one. */
typedef struct tagDOCOVERLAYLINK {
  short doc;
  HWND view;
  short overlaidDoc;
  HWND overlayView;
  short tintMode;
} DOCOVERLAYLINK, DocOverlayLink;

/* Bits per pixel of a document type's image. */
inline short DocTypeBits(short type) {
  return type == DOC_RGB ? 24 : type == DOC_CMYK ? 32 : type == DOC_BW ? 1 : 8;
}

/* The screen's logical resolution, read once at start (72 when the display
 * reports 0 or less); the default resolution of documents. */
extern short DocScreenResX, DocScreenResY;
/* The tint a mask layer gets when shown tinted again; starts red. */
extern short DocLastTint;

short DocInitTable(void);
short DocCreate(short image, float xRes, float yRes, short originMark, short type);
short DocCreateWithBuffer(short bits, short width, short height, short planes, short align, WORD flags,
                          float xRes, float yRes, short originMark, short type);
short DocCreateDefaultRes(short image, short type);
short DocAllocRecord(void);
/* The record, or null (no table, bad id); pair each with DocUnlock. */
LPDOCRECORD DocLock(short doc);
short DocUnlock(short doc);
/* The error DocLock would give for doc: 0 when it is a document. */
short DocCheckId(short doc);
short DocGetAttr(short doc, short selector);
float DocAccessResolution(short doc, short operation, float value, float FAR *result);
short DocClose(short doc);
short DocDropFloating(short doc);
short DocListIds(short FAR *ids);
/* The source file's DOS path, and its name without directory and
 * extension, into a place of DOC_PATH_BYTES (the file data's path field):
 * neither writes more. Their length, 0 for an untitled document; a bad id
 * gives empty text and its error. */
#define DOC_PATH_BYTES 128
short DocGetPath(LPSTR out, short doc);
short DocGetBaseName(LPSTR out, short doc);
short DocCheckMemoryFit(short doc);
short DocKeepResident(short doc);
short DocPrepareBuffers(short doc);
HPALETTE DocSetPalette(short doc, HPALETTE palette);
short DocSwapMaskColors(short doc, short direction);
short DocMaskLayer(HWND view, short operation);
short DocSaveOverlayLinks(short doc, DOCOVERLAYLINK FAR *links);
short DocRestoreOverlayLinks(const DOCOVERLAYLINK FAR *links, short count, short operation);
short DocUnlinkViews(short doc);
short ViewReplaceDoc(short oldDoc, short newDoc);
/* The current document: the one a new view shows (set by DocCreateWithBuffer
 * and by the views as they are activated). */
extern short DocCurrent;
