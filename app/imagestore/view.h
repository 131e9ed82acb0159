/* View records: one ViewRecord per window that shows a document, the image
 * views (MDI children) and the auxiliary views of dialogs and tool windows
 * (Practice Pad, the Color Palette window's image, the magnifier,
 * previews). Window word 0 holds the record's slot in the view table.
 * Several image views may show one document; the walks over them compare
 * each record's doc.
 *
 * Results are 16-bit: DOC_ERR_NOTABLE no table or no slot in the window,
 * DOC_ERR_INVALID no record or no document, DOC_ERR_ENUM a failed walk,
 * DOC_ERR_NOTMADE the table could not be made.
 */
#pragma once

#include "doc.h"

#include <windows.h>

#include <type_traits>

/* Kinds of views. */
#define VIEW_IMAGE 1
#define VIEW_AUX 2

/* Zoom modes. */
#define ZOOM_ACTUAL 0
#define ZOOM_MAGNIFY 1
#define ZOOM_REDUCE 2

/* Channels shown: 0, 1 and 10 composite; 2..4 red, green, blue; 11..14
 * cyan, magenta, yellow, black. */
#define VIEW_CH_COMPOSITE 0
#define VIEW_CH_RED 2
#define VIEW_CH_CYAN 11

typedef struct tagVIEWRECORD {
  short doc;            /* -1 until one is bound */
  short slot;
  short channel;
  short zoomMode;       /* ZOOM_... */
  short zoomFactor;     /* 1..16 */
  short viewKind;       /* VIEW_IMAGE, VIEW_AUX */
  HPALETTE displayPalette;
  HWND canvas;
  HWND window;
  short viewWord1, viewWord2, viewWord3;
  short maxMagnify, maxReduce;
  short markY, markX;   /* ruler marks drawn, -1 none */
  short rulersShown;
  short rulerUnit;      /* 0..5 */
  HWND cornerRuler, verticalRuler, horizontalRuler;
  short scrollX, scrollY;
  short viewWord4;      /* 1 in a new record */
  short hScrollMax, vScrollMax; /* 0 when the zoomed image fits */
  short viewWord5, viewWord6, viewWord7;
  HGLOBAL rulerCache;
  short originX, originY; /* ruler origin in image pixels */
  short savedDoc, savedZoomMode, savedZoomFactor; /* under an adjustment preview */
  RECT suspendedRect;
  short paintSuspended;
  short viewWord8, viewWord9;
  short paintWhole;     /* 0 or 2: band-by-band painting allowed */
  short paintOffsetX, paintOffsetY;
} VIEWRECORD, FAR *LPVIEWRECORD;
typedef VIEWRECORD ViewRecord;
static_assert(std::is_trivially_copyable_v<VIEWRECORD>);

short ViewInitTable(void);
short ViewFreeTable(void);
/* The window's record, or null; pair each with ViewUnlock. */
LPVIEWRECORD ViewLock(HWND window);
short ViewUnlock(HWND window);
short ViewAllocRecord(HWND window);
short ViewFreeRecordAndDoc(HWND window);
short ViewFreeRecord(HWND window);
short ViewGetInfo(HWND window, short selector);
short ViewGetDocId(HWND window);
short ViewGetDocImages(HWND window, short FAR *doc, short FAR *image, short FAR *floating,
                       short FAR *mask);
short ViewGetDocType(HWND window);
short ViewGetDisplayType(HWND window);
short ViewGetChannel(HWND window);
/* Stores the channel code the view shows (1 or 10 the composite); the
 * caller re-activates the view, which retitles and repaints it. */
short ViewSetChannel(HWND window, short channel);
short ViewGetPixelLayout(HWND window, short FAR *type, short FAR *displayType, short FAR *channel,
                         short FAR *bytesPerPixel);
short ViewSetDisplayPalette(HWND window, HPALETTE palette);
short ViewSelectDisplayPalette(HWND window);
HPALETTE ViewDisplayPaletteFor(short type);
HPALETTE DispSelectPalette(short type, HPALETTE fallback);
HPALETTE ViewDocPalette(void);
short ViewEnumNext(short slot, HWND FAR *window, short kind);
short ViewListForDoc(HWND window, HWND FAR *views);
short ViewInvalidateDocRect(HWND window, BOOL includeSelf, BOOL erase, const RECT FAR *rect, BOOL update);
short ViewInvalidateOneRect(HWND window, const RECT FAR *rect, BOOL erase, BOOL update);
short ViewInvalidateImageRect(HWND window, short unused, BOOL erase, const RECT FAR *rect, BOOL update);
short ViewClipRectToClient(HWND window, short FAR *values, short count);
short ViewValidateDoc(HWND window);
short ViewUpdateDoc(HWND window);
short ViewInvalidateAll(void);
short ViewRepaintActive(void);
/* Every image view but the active one is repainted at once (the inactive
 * views' refresh switched on, or Refresh Now). */
void ViewRepaintInactive(void);
short ViewResetForDoc(HWND window);
short ViewAttachDoc(HWND view, HWND canvas, short doc);
short ViewUsesGrayDac(HWND window);
short ViewRemoveMaskLayer(HWND window);
short ViewRemoveAllMaskLayers(void);
short DlgDisableItem(HWND dialog, short item, short focusItem);
