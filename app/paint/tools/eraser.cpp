/* The eraser (tool 49, slot 10): a stroke of the engine's common protocol
 * that replaces the image by the background colour, white or black, hard
 * or with a soft edge, or by the image as last saved. White is index 15
 * on 16-colour images and bytes of no ink (255) on CMYK; a view of one
 * channel erases that channel's byte as gray. Black-and-white images are
 * refused. The last-saved image is kept as the document's second buffer
 * until a Save rebinds the document, and read again whenever it no longer
 * has the image's size and depth. */
#include "eraser.h"

#include "appstate.h"
#include "fopen.h"
#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "msgbox.h"
#include "ribbon.h"
#include "rowhsb.h"
#include "rowops.h"
#include "stroke.h"
#include "toolopts.h"
#include "viewwnd.h"
#include "zoomcmd.h"

#include <cstring>

namespace {

constexpr UINT kIdsNotForBw = 145;
constexpr BYTE kWhite16 = 15;
constexpr short kSoftKind = 2;
constexpr UINT kIdsNotOnPad = 5577;
constexpr short kLastSaved = 3;

WORD LastKey;
/* The last-saved image of the running stroke and the offset of the lifted
 * selection into it; whether the previous stroke was a Last Saved one. */
struct SavedRec {
  short buffer;
  short dx, dy;
  BOOL previous;
} Saved;

EraserOptions &Options(void) { return ToolOptionsOf(TOOL_ERASER)->eraser; }

/* The page's fields checked at button-down. */
const RibbonFieldRange kFields[] = {{71, 1, 100}, {72, 0, 100}, {75, 1, BRUSH_SIZE_MAX}, {76, 1, BRUSH_SIZE_MAX}};

void Abort(void) {
  ReleaseCapture();
  ClipCursor(nullptr);
  ToolDragActive = FALSE;
}

void DropSaved(void) { Saved.buffer = 0; }

BOOL SameSize(short a, short b) {
  short aw = 0, ah = 0, ab = 0, bw = 0, bh = 0, bb = 0;
  BufGetSize(a, &aw, &ah, &ab);
  BufGetSize(b, &bw, &bh, &bb);
  return aw == bw && ah == bh && ab == bb;
}

void KeepSecond(short doc, short buffer) {
  if (LPDOCRECORD d = DocLock(doc)) {
    d->attachedBuffer2 = buffer;
    DocUnlock(doc);
  }
}

BOOL ButtonsUp(void) {
  return !(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !(GetAsyncKeyState(VK_RBUTTON) & 0x8000);
}

/* The last-saved image is the document's second buffer: a Save frees it
 * when it binds the document to the new file, and it is used only while
 * it has the image's size and depth; otherwise the file is read again.
 * Without a file, or when the file's image still does not match, Erase
 * To becomes the background colour; a file that cannot be read has shown
 * the opener's message and the stroke does not start, nor does one whose
 * buttons were both released during the read. */
BOOL ReadLastSaved(HWND paint) {
  EraserOptions &o = Options();
  HWND view = ViewActiveWindow();
  if (!view || GetDlgItem(view, VIEW_CANVAS_ID) != paint) {
    Abort();
    MsgBoxById(AppFrameWindow, kIdsNotOnPad, 0, 0);
    return FALSE;
  }
  const short doc = StrokeState.doc, image = (short)DocGetAttr(doc, 16);
  short second = (short)DocGetAttr(doc, 17);
  if (second > 0 && !SameSize(second, image)) {
    BufFree(second);
    KeepSecond(doc, 0);
    second = 0;
  }
  if (second <= 0) {
    char path[DOC_PATH_BYTES];
    if (DocGetPath(path, doc) <= 0) {
      o.eraseTo = 0;
      return TRUE;
    }
    const short read = FileOpenByName(AppFrameWindow, OPEN_ROAD_PIXELS, path);
    if (read <= 0) {
      Abort();
      return FALSE;
    }
    if (!SameSize(read, image)) {
      BufFree(read);
      o.eraseTo = 0;
      return TRUE;
    }
    KeepSecond(doc, read);
    second = read;
    if (ButtonsUp()) {
      Abort();
      return FALSE;
    }
  }
  Saved.buffer = second;
  DOCRECORD d;
  Saved.dx = Saved.dy = 0;
  if (DocCopyRecord(doc, &d) && d.floating > 0)
    Saved.dx = d.selX, Saved.dy = d.selY;
  return TRUE;
}


short OnDown(HWND paint, BOOL right, POINT at) {
  EraserOptions &o = Options();
  if (!RibbonStrokeFieldsValid(kFields, 4) || o.opacity < 1 || ToolDragActive)
    return 1;
  StrokeState.rightButton = right;
  StrokeState.tool = TOOL_ERASER;
  StrokeState.handler = EraserToolMouse;
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  StrokeBegin(paint);
  if (StrokeState.type == DOC_BW) {
    Abort();
    MsgBoxById(AppFrameWindow, kIdsNotForBw, 0, 0);
    return 1;
  }
  if (o.eraseTo < 0 || o.eraseTo > kLastSaved)
    o.eraseTo = 0;
  const BOOL lastSaved = o.eraseTo == kLastSaved;
  if (lastSaved && !ReadLastSaved(paint))
    return 1;
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  StrokeState.strength = (BYTE)EraserSetBrush();
  if (o.eraseTo == kLastSaved) {
    StrokeState.tileProc = EraserReadSavedTile;
    StrokeState.altSourceMode = TRUE;
  } else {
    EraserFillColorTile();
  }
  w->mode = PAINT_MODE_ALWAYS;
  if (o.eraseTo == kLastSaved && !Saved.previous)
    LastKey = (WORD)~o.continuous;
  Saved.previous = o.eraseTo == kLastSaved;
  StrokeJoinCheck((WORD)o.continuous, &LastKey);
  StrokeFreeSwapCopy();
  if (StrokeStart(at) <= 0) {
    DropSaved();
    Abort();
    return 1;
  }
  StrokeOpenUndo();
  UpdateWindow(paint);
  if (!StrokeTilesBegin(o.eraseTo == kLastSaved ? PaintBlendSourceTile : PaintComposite)) {
    DropSaved();
    Abort();
    return 1;
  }
  StrokeFirstDab(at, w->width, w->height, o.spacing);
  return 1;
}

short OnMove(HWND paint, POINT at) {
  StrokeFollow(paint, at, Options().spacing);
  return 1;
}

void OnUp(void) {
  StrokeFinish();
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  DropSaved();
}

} // namespace

short EraserReadSavedTile(short left, short top, LONG size) {
  PAINTWORKBLOCK *w = PaintWork();
  const short height = (short)LOWORD(size), width = (short)HIWORD(size);
  if (Saved.buffer <= 0 || width < 1 || height < 1)
    return 0;
  return BufReadRectStride(Saved.buffer, (short)(left + Saved.dx), (short)(top + Saved.dy), width, height, w->color,
                           (WORD)(width * w->bytesPerPixel)) > 0
             ? (short)1
             : (short)0;
}

short EraserSetBrush(void) {
  EraserOptions &o = Options();
  if (o.eraseTo == kLastSaved && StrokeState.rightButton)
    return BrushTipSetHard(o.width, o.height, (WORD)o.shape, 100);
  if (o.softEdge > 0)
    return BrushTipSet(o.width, o.height, kSoftKind, (WORD)o.shape, o.opacity, o.softEdge);
  return BrushTipSetHard(o.width, o.height, (WORD)o.shape, o.opacity);
}

void EraserFillColorTile(void) {
  PAINTWORKBLOCK *w = PaintWork();
  const short type = StrokeState.type, mode = Options().eraseTo;
  const size_t bytes = (size_t)w->bytesPerPixel * PAINT_TILE_SIDE * PAINT_TILE_SIDE;
  if (StrokeState.channel >= 0 || mode != 0) {
    BYTE v = mode == 2 ? (BYTE)0 : (BYTE)255;
    if (mode == 0)
      v = ColorGrayOf(ColorState.bg);
    else if (mode == 1 && type == DOC_INDEXED16 && StrokeState.channel < 0)
      v = kWhite16;
    memset(w->color, v, bytes);
  } else {
    ColorFillPixelRows(2, PAINT_TILE_SIDE, PAINT_TILE_SIDE, 1, type, (HPALETTE)DocGetAttr(StrokeState.doc, 15),
                       w->color, nullptr);
  }
  memcpy(StrokeJoin.color, w->color, 4);
  if (StrokeState.channel >= 0 || type == DOC_GRAY) {
    w->value = w->color[0];
  } else if (type == DOC_RGB) {
    w->value = RowLuminance(w->color[0], w->color[1], w->color[2]);
    RowRgbToHsb(&w->args.srcHsb, w->color, 1);
  } else {
    w->value = w->color[0];
  }
}

short CALLBACK EraserToolMouse(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  static const STROKETOOLOPS ops = {OnDown, OnMove, OnUp};
  return StrokeToolMessage(paint, message, image, EraserToolMouse, ops);
}
