/* What a stroke decides before its first dab: the image types a tool
 * refuses, the paint colour in the image's pixel form, whether the stroke
 * continues the previous one, the selection lifted into the floating
 * image, and the stroke area with its saved copy and empty coverage. */
#include "stroke.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "cmstable.h"
#include "color.h"
#include "doc.h"
#include "edit.h"
#include "msgbox.h"
#include "rowops.h"
#include "view.h"

#include <cstring>

// Keeps what the last stroke was made with. StrokeJoinCheck compares a new stroke with it and then
// overwrites it, so it has to outlive the stroke.
StrokeJoinRec StrokeJoin = {0, 0, 0, 0, {0, 0, 0, 0}, 0, UNDO_EMPTY, FALSE, FALSE, TRUE};

namespace {

/* The stroke does not start and nothing is said. */
constexpr short kSilent = -9999;

/* Messages of the refused image types. */
constexpr UINT kMsgIndexed = 144, kMsgBlackWhite = 145;

// The saved copy and the coverage are addressed from the corner of the area, so they can be reused
// when the buffer and all four numbers of the rectangle match.
BOOL Same(short buffer, short x, short y, short w, short h) {
  return StrokeState.saved > 0 && StrokeState.savedFrom == buffer && StrokeState.areaX == x &&
         StrokeState.areaY == y && StrokeState.areaWidth == w && StrokeState.areaHeight == h;
}

// An id of 0 or below counts as nothing to free, and clearing the id makes a second call harmless.
void FreeKept(short *id) {
  if (*id > 0)
    BufFree(*id);
  *id = 0;
}

} // namespace

short StrokeCheckImageType(short type) {
  if (type != DOC_INDEXED && type != DOC_INDEXED16 && type != DOC_BW)
    return 1;
  // The message box needs the mouse, so the capture and the drag flag are given up before it
  // opens.
  ReleaseCapture();
  ToolDragActive = FALSE;
  MsgBoxById(AppFrameWindow, type == DOC_BW ? kMsgBlackWhite : kMsgIndexed, 0, 0);
  return 0;
}

void StrokePaintColour(void) {
  PAINTWORKBLOCK *w = PaintWork();
  const short type = StrokeState.type;
  // A single channel is painted in gray whatever the image type is, so this case comes before the
  // types and fills the whole tile with one byte value.
  if (StrokeState.channel >= 0) {
    BYTE gray = ColorGrayOf(ColorState.fg);
    memset(w->color, gray, (size_t)w->bytesPerPixel * PAINT_TILE_SIDE * PAINT_TILE_SIDE);
    w->value = gray;
    memcpy(StrokeJoin.color, w->color, 4);
    return;
  }
  if (type == DOC_BW) {
    BYTE v = 0;
    ColorGetForImageType(TRUE, DOC_BW, 0, &v);
    // 1-bit images are painted with one byte a pixel, so a plain byte fill will do;
    // StrokeWritePixels packs the bits later.
    memset(w->color, v, PAINT_TIP_BYTES);
  } else {
    ColorFillPixelRows(1, PAINT_TILE_SIDE, PAINT_TILE_SIDE, 1, type, (HPALETTE)DocGetAttr(StrokeState.doc, 15),
                       w->color, nullptr);
  }
  memcpy(StrokeJoin.color, w->color, 4);
  switch (type) {
  case DOC_BW:
  case DOC_GRAY: w->value = w->color[0]; break;
  case DOC_RGB:
    w->value = RowLuminance(w->color[0], w->color[1], w->color[2]);
    RowRgbToHsb(&w->args.srcHsb, w->color, 1);
    break;
  case DOC_CMYK: {
    BYTE rgb[3];
    // RowLuminance takes three components, so the CMYK pixel is first turned into one RGB pixel.
    ColorCmykRowToRgb(w->color, rgb, 1);
    w->value = RowLuminance(rgb[0], rgb[1], rgb[2]);
    RowRgbToHsb(&w->args.srcHsb, w->mode == PAINT_BRIGHTNESS ? rgb : w->color, 1);
    break;
  }
  default: break;
  }
}

void StrokeJoinCheck(WORD key, WORD *lastKey) {
  PAINTWORKBLOCK *w = PaintWork();
  // To join the previous stroke a new one needs the same key, tool, channel, target and mode, and
  // with key 0 it must also be a right-button stroke. StrokeUndoProc makes StrokeJoin.tool
  // negative on undo, so that the next stroke does not join a stroke that was taken back.
  const BOOL fresh = key != *lastKey || (key == 0 && !StrokeState.rightButton) || StrokeJoin.tool != StrokeState.tool ||
                     StrokeJoin.channel != StrokeState.channel || StrokeJoin.target != StrokeState.target ||
                     memcmp(StrokeJoin.color, w->color, 4) != 0 ||
                     StrokeJoin.mode != w->mode;
  if (fresh) {
    if (UndoRec.state == UNDO_DISABLED)
      StrokeFreeBuffers();
    else
      DocUndoSetState(UNDO_OP_BEGIN);
    // Equal ends mean that no row has been painted yet; StrokeDab and Band both test for this.
    StrokeState.bandTop = StrokeState.bandEnd = 0;
    *lastKey = key;
  }
  StrokeJoin.noUndoStep = StrokeState.rightButton;
  StrokeJoin.key = key;
  StrokeJoin.tool = StrokeState.tool;
  StrokeJoin.channel = StrokeState.channel;
  StrokeJoin.target = StrokeState.target;
  memcpy(StrokeJoin.color, w->color, 4);
  StrokeJoin.mode = w->mode;
  // The first stroke of a chain records no tiles, since the saved copy already takes it back
  // whole.
  StrokeJoin.recordTiles = !fresh && StrokeJoin.lastStrokeEnabled;
}

// Returns the id of the saved copy, or a negative code. kSilent is the code for which StrokeStart
// shows no message.
short StrokeSaveArea(short buffer, short x, short y, short w, short h) {
  if (StrokeJoin.undoState == UNDO_DISABLED && UndoRec.state != UNDO_DISABLED)
    StrokeFreeBuffers();
  StrokeJoin.undoState = UndoRec.state;
  if (Same(buffer, x, y, w, h)) {
    // Here the stroke blends onto the image as it looks now, so the source is taken again and the
    // coverage starts from zero. In the other mode a joined stroke goes on adding to the old
    // coverage.
    if (StrokeState.altSourceMode) {
      StrokeState.altSource = BufShareRect(buffer, StrokeState.altSource > 0 ? StrokeState.altSource : 0, x, y, w, h);
      BufFillByte(StrokeState.coverage, 0);
    }
    return StrokeState.saved;
  }
  FreeKept(&StrokeState.saved);
  FreeKept(&StrokeState.coverage);
  StrokeUndoTilesFree();
  StrokeState.bandTop = StrokeState.bandEnd = 0;
  // A right-button stroke lowers coverage to bring saved pixels back. With another area the old
  // copy is gone, so there is nothing to bring back and the stroke ends here.
  if (StrokeState.rightButton && UndoRec.state != UNDO_DISABLED) {
    DocUndoSetState(UNDO_OP_BEGIN);
    return kSilent;
  }
  FreeKept(&StrokeState.altSource);
  if (w < 1 || h < 1)
    return kSilent;
  short saved = BufShareRect(buffer, 0, x, y, w, h);
  if (saved <= 0)
    return saved < 0 ? saved : (short)-1;
  short coverage = 0;
  // Smudge runs without a coverage buffer, and StrokeDab therefore returns at once for it.
  if (StrokeState.tool != TOOL_SMUDGE) {
    short r = ColorCreateFilledImage(0, w, h, 0, DOC_GRAY, 0, &coverage, 0, 0);
    if (r <= 0) {
      BufFree(saved);
      return r < 0 ? r : (short)-1;
    }
  }
  // The state is filled in after both buffers exist. A failure above leaves saved at 0, so Same
  // cannot match a half-made area.
  StrokeState.saved = saved;
  StrokeState.coverage = coverage;
  StrokeState.savedFrom = buffer;
  StrokeState.areaX = x;
  StrokeState.areaY = y;
  StrokeState.areaWidth = w;
  StrokeState.areaHeight = h;
  StrokeDoc = StrokeState.doc;
  return saved;
}

short StrokeStart(POINT image) {
  PAINTWORKBLOCK *wb = PaintWork();
  // The offsets turn image coordinates into target coordinates and must be zero when the stroke
  // paints straight into the image.
  StrokeState.floatX = StrokeState.floatY = 0;
  StrokeState.lifted = FALSE;
  /* The clone tool first stamps a floating image into the image, so that
   * a source in the same image shows what the user sees. */
  if (StrokeState.tool == TOOL_CLONE && DocGetAttr(StrokeState.doc, 23) > 0) {
    FloatCommitAndRepaint(StrokeState.view, FLOAT_NOREPAINT | FLOAT_STAMP);
    if (LPDOCRECORD f = DocLock(StrokeState.doc)) {
      f->floatingLifted = 1;
      DocUnlock(StrokeState.doc);
    }
  }
  LPDOCRECORD d = DocLock(StrokeState.doc);
  if (!d)
    return -52;
  short imageId = d->image, floating = d->floating;
  const RECT sel = {d->selX, d->selY, d->selX + d->selWidth, d->selY + d->selHeight};
  const BOOL selection = d->selKind != 0 && d->selWidth > 0 && d->selHeight > 0;
  // Painting inside a selection goes to a floating image. One made here is stored in the document
  // record, so it stays with the document after the stroke.
  if (selection && floating <= 0) {
    floating = BufShareRect(imageId, 0, d->selX, d->selY, d->selWidth, d->selHeight);
    if (floating > 0)
      d->floating = floating;
  }
  DocUnlock(StrokeState.doc);
  if (selection && floating <= 0) {
    if (floating != kSilent)
      ErrShowCode(AppFrameWindow, floating < 0 ? floating : (short)-1, 0, 0);
    return floating < 0 ? floating : (short)-1;
  }
  if (floating > 0 && !PtInRect(&sel, image)) {
    MessageBeep(0);
    return -1;
  }
  RECT client;
  GetClientRect(StrokeState.paint, &client);
  POINT tl{0, 0}, br{client.right - 1, client.bottom - 1};
  ToolClientToImage(StrokeState.view, tl, &tl);
  ToolClientToImage(StrokeState.view, br, &br);
  short iw = 0, ih = 0;
  BufGetSize(imageId, &iw, &ih, nullptr);
  // Half a dab is added on each side, rounded up, so that a dab centred on the window's edge still
  // fits. If the window shows columns 100 to 299 and the dab is 24 wide, the area runs from 88 up
  // to but not including 312, before it is clipped to the image.
  const long mx = (wb->width + 1) / 2, my = (wb->height + 1) / 2;
  RECT grown = {(int)(tl.x - mx), (int)(tl.y - my), (int)(br.x + 1 + mx), (int)(br.y + 1 + my)};
  const RECT whole = {0, 0, iw, ih};
  IntersectRect(&grown, &grown, &whole);
  short r;
  if (floating > 0) {
    StrokeState.lifted = TRUE;
    StrokeState.floatX = (short)sel.left;
    StrokeState.floatY = (short)sel.top;
    IntersectRect(&StrokeState.selPaint, &grown, &sel);
    StrokeState.target = floating;
    const RECT &p = StrokeState.selPaint;
    // The area is counted from the floating image's corner. With the selection at 50 and the
    // visible part starting at 70, the area starts at 20. If no part of the selection is visible
    // the size is 0 and StrokeSaveArea returns kSilent.
    r = StrokeSaveArea(floating, (short)(p.left - sel.left), (short)(p.top - sel.top), (short)(p.right - p.left),
                       (short)(p.bottom - p.top));
  } else {
    StrokeState.target = imageId;
    r = StrokeSaveArea(imageId, (short)grown.left, (short)grown.top, (short)(grown.right - grown.left),
                       (short)(grown.bottom - grown.top));
  }
  if (r < 0 && r != kSilent)
    ErrShowCode(AppFrameWindow, r, 0, 0);
  return r;
}

void StrokeFreeSwapCopy(void) {
  if (StrokeSwapCopy > 0)
    BufFree(StrokeSwapCopy);
  StrokeSwapCopy = 0;
}

// The undo record may hold the same id as StrokeState.saved, so StrokeUndoProc clears the record's
// id before it calls this.
void StrokeFreeBuffers(void) {
  StrokeUndoTileState = 0;
  StrokeUndoTilesFree();
  StrokeFreeSwapCopy();
  FreeKept(&StrokeState.saved);
  FreeKept(&StrokeState.coverage);
  FreeKept(&StrokeState.altSource);
  StrokeState.savedFrom = 0;
  StrokeState.bandTop = StrokeState.bandEnd = 0;
  StrokeDoc = 0;
}
