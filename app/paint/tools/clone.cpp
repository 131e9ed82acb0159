/* The clone tool's handler: Shift + click defines the source; a stroke
 * takes its anchor (the click without alignment, kept across strokes
 * when aligned by point, the image origin when aligned by image), checks
 * the pair of image types and paints through the engine with the source
 * as the tile call-back and the Copy mode's blend. The right button
 * paints back the image as it was before the stroke. */
#include "clone.h"

#include "appstate.h"
#include "bufstore.h"
#include "clip.h"
#include "doc.h"
#include "msgbox.h"
#include "paint.h"
#include "ribbon.h"
#include "stroke.h"
#include "toolopts.h"
#include "zoomcmd.h"

#include <cstring>

namespace {

/* Refusals. */
constexpr UINT kMsgBlackWhite = 145, kMsgNoSource = 148, kMsgTargetNotCmyk = 734, kMsgTargetIndexed = 735,
               kMsgSourceNotCmyk = 736, kMsgPatternIndexed = 5578, kMsgSameImage = 5579;
constexpr short kNonAligned = 0, kByPoint = 1, kByImage = 2;

WORD LastKey;

const RibbonFieldRange kFields[] = {
    {71, 1, 100}, {72, 0, 100}, {73, 0, 100}, {75, 1, BRUSH_SIZE_MAX}, {76, 1, BRUSH_SIZE_MAX}};

CloneOptions &Options(void) { return ToolOptionsOf(TOOL_CLONE)->clone; }

POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

BOOL Indexed(short type) { return type == DOC_INDEXED || type == DOC_INDEXED16; }

/* The message that refuses the pair of images, 0 when they may be used. */
UINT Refusal(const CloneOptions &o) {
  const CloneSourceRec &c = CloneSource;
  const short target = StrokeState.type;
  if (target == DOC_CMYK && c.type != DOC_CMYK)
    return kMsgSourceNotCmyk;
  if (c.type == DOC_CMYK && target != DOC_CMYK)
    return kMsgTargetNotCmyk;
  if (o.align == kByImage && !c.pattern && c.doc == StrokeState.doc)
    return kMsgSameImage;
  if (Indexed(target) && (c.pattern || c.doc != StrokeState.doc))
    return c.pattern ? kMsgPatternIndexed : kMsgTargetIndexed;
  return 0;
}

void Refuse(UINT message) {
  ToolDragActive = FALSE;
  if (message)
    MsgBoxById(AppFrameWindow, message, 0, 0);
}

void EndAtOnce(void) {
  ReleaseCapture();
  ToolDragActive = FALSE;
  CloneStartTimer();
}

short OnDown(HWND paint, BOOL right, WPARAM keys, POINT at) {
  CloneOptions &o = Options();
  if (!RibbonStrokeFieldsValid(kFields, 5))
    return 1;
  if (CloneSource.image && !CloneSource.pattern && DocGetAttr(CloneSource.doc, 16) != CloneSource.image)
    CloneStopForImage(CloneSource.doc);
  if (o.opacity < 1 || ToolDragActive)
    return 1;
  StrokeState.rightButton = right;
  StrokeState.tool = TOOL_CLONE;
  StrokeState.handler = CloneToolMouse;
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  StrokeBindView(paint);
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  w->mode = LOBYTE(o.copyMode);
  const short s = StrokeSpacing(o.width, o.height);
  StrokeState.spacing = o.spacing > s ? o.spacing : s;
  if (StrokeState.type == DOC_BW) {
    Refuse(kMsgBlackWhite);
    return 1;
  }
  CloneSourceRec &c = CloneSource;
  if (c.image != c.previousImage)
    c.newSource = TRUE;
  if (o.align == kNonAligned)
    c.anchor = at;
  else if (o.align == kByImage)
    c.anchor = POINT{0, 0};
  else if (o.align == kByPoint && c.newSource)
    c.anchor = at;
  c.newSource = FALSE;
  c.previousImage = c.image;
  const BOOL pattern = o.source == 1;
  if ((keys & MK_SHIFT) ||
      (pattern && (!c.pattern || c.image != ClipPattern.image || o.align == kNonAligned))) {
    if (pattern && ClipPattern.image <= 0)
      return 1;
    CloneDefineSource(GetParent(paint), StrokeState.doc, StrokeState.type, StrokeState.target,
                      (HPALETTE)DocGetAttr(StrokeState.doc, 15), at);
    c.newSource = TRUE;
    if (!pattern)
      return 1;
  }
  if (!c.image) {
    Refuse(kMsgNoSource);
    return 1;
  }
  if (const UINT refusal = Refusal(o)) {
    Refuse(refusal);
    return 1;
  }
  ToolDragActive = TRUE;
  SetCapture(paint);
  StrokeState.strength = (BYTE)CloneSetBrush();
  StrokeState.altSourceMode = TRUE;
  /* The colour tile holds source pixels, not a paint colour: they must
   * not end the chain (a right-button stroke paints back its saved
   * pixels). */
  memcpy(w->color, StrokeJoin.color, sizeof StrokeJoin.color);
  StrokeJoinCheck((WORD)o.continuous, &LastKey);
  StrokeFreeSwapCopy();
  c.noneDrawn = TRUE;
  if (StrokeStart(at) <= 0) {
    EndAtOnce();
    return 1;
  }
  StrokeOpenUndo();
  if (!StrokeTilesBegin(PaintBlendSourceTile)) {
    EndAtOnce();
    return 1;
  }
  StrokeFeedbackBegin();
  StrokeState.tileProc = CloneSourceTile;
  CloneStopTimer();
  if (StrokeDab(at)) {
    StrokeState.last = at;
    CloneMoveSourceRect(at);
  }
  StrokeStartTimer();
  return 1;
}

short OnMove(HWND paint, POINT at) {
  if (at.x < 0 || at.y < 0)
    return 1;
  const POINT before = StrokeState.last;
  StrokeFollow(paint, at, Options().spacing);
  if (before.x != StrokeState.last.x || before.y != StrokeState.last.y)
    CloneMoveSourceRect(StrokeState.last);
  return 1;
}

void OnUp(void) {
  StrokeFinish();
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  CloneStartTimer();
  CloneEraseSourceRect();
}

} // namespace

short CALLBACK CloneToolMouse(HWND paint, UINT message, WPARAM wParam, short, short, LONG image) {
  const POINT at = ImagePoint(image);
  const BOOL mine = ToolDragActive && StrokeState.tool == TOOL_CLONE;
  switch (message) {
  case WM_MOUSEMOVE:
    if (mine)
      return OnMove(paint, at);
    StrokeShowPointer(paint, at);
    return 1;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: return OnDown(paint, message == WM_RBUTTONDOWN, wParam, at);
  case WM_TIMER:
    if (mine && !StrokeState.interpolating)
      StrokeFlush(8);
    return 1;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    if (!mine)
      return 0;
    OnUp();
    return 1;
  case WM_MBUTTONDOWN:
    if (ToolDragActive)
      return 0;
    ZoomResetView(GetParent(paint));
    return 1;
  default: return 0;
  }
}
