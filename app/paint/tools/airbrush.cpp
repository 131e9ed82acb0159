/* The airbrush and the spray can share one handler: the engine's common
 * protocol with a dab added at the resting point every 22 - rate / 5
 * timer ticks, and a fade that lowers the dab tip by the same step at
 * each dab until it is empty after Stroke Length dabs. The airbrush takes
 * a harder tip when Shift is held at button-down, holds still while Shift
 * is held during the drag, and gives a click without a move a second dab
 * with the harder tip. */
#include "airbrush.h"

#include "appstate.h"
#include "bufstore.h"
#include "ribbon.h"
#include "stroke.h"
#include "toolopts.h"
#include "zoomcmd.h"

AirStrokeRec AirStroke;

namespace {

constexpr short kSoftKind = 0, kHardKind = 5;
constexpr short kRowOpacity = 0, kRowSoftEdge = 2, kRowLength = 4;

WORD LastKey[2];

AirbrushOptions &Options(short tool) { return ToolOptionsOf(tool)->air; }

POINT ImagePoint(LONG image) { return POINT{(short)LOWORD(image), (short)HIWORD(image)}; }

/* The two value rows are checked by the attribute each shows: 1..100
 * for Opacity and Soft Edge, 0..100 for Rate of Flow and Spacing, none
 * for Stroke Length. */
BOOL FieldsValid(const AirbrushOptions &o) {
  RibbonFieldRange fields[4];
  short n = 0;
  const short rows[2] = {o.row1, o.row2};
  for (short r = 0; r < 2; r++) {
    if (rows[r] == kRowLength || rows[r] < 0 || rows[r] > kRowLength)
      continue;
    const short min = rows[r] == kRowOpacity || rows[r] == kRowSoftEdge ? 1 : 0;
    fields[n++] = RibbonFieldRange{71 + r, min, 100};
  }
  fields[n++] = RibbonFieldRange{75, 1, BRUSH_SIZE_MAX};
  fields[n++] = RibbonFieldRange{76, 1, BRUSH_SIZE_MAX};
  return RibbonStrokeFieldsValid(fields, n);
}

void EndAtOnce(void) {
  ReleaseCapture();
  ToolDragActive = FALSE;
}

short OnDown(short tool, HWND paint, BOOL right, WPARAM keys, POINT at) {
  AirbrushOptions &o = Options(tool);
  if (!FieldsValid(o))
    return 1;
  if (o.opacity < 1 || ToolDragActive)
    return 0;
  StrokeState.rightButton = right;
  StrokeState.tool = tool;
  StrokeState.handler = tool == TOOL_AIRBRUSH ? AirbrushToolMouse : SprayCanToolMouse;
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  StrokeBegin(paint);
  if (!StrokeCheckImageType(StrokeState.type))
    return 1;
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  w->mode = LOBYTE(o.mode);
  const short strength =
      tool == TOOL_AIRBRUSH ? AirbrushSetTip((keys & MK_SHIFT) ? kHardKind : kSoftKind) : SprayCanSetTip();
  StrokeState.strength = (BYTE)strength;
  StrokePaintColour();
  StrokeJoinCheck((WORD)o.continuous, &LastKey[tool == TOOL_AIRBRUSH ? 0 : 1]);
  StrokeFreeSwapCopy();
  if (StrokeStart(at) <= 0) {
    EndAtOnce();
    return 1;
  }
  StrokeOpenUndo();
  UpdateWindow(paint);
  if (!StrokeTilesBegin(PaintComposite)) {
    EndAtOnce();
    return 1;
  }
  StrokeFirstDab(at, w->width, w->height, o.spacing);
  AirStroke.ticks = 0;
  AirStroke.period = o.flow > 0 ? (short)(22 - o.flow / 5) : (short)0;
  AirStroke.length = o.strokeLength > 0 ? o.strokeLength : (short)0;
  AirStroke.fade = AirStroke.length;
  AirStroke.largest = 0;
  for (WORD i = 0; i < w->count; i++)
    if (w->dab[i] > AirStroke.largest)
      AirStroke.largest = w->dab[i];
  AirStroke.level = AirStroke.largest;
  AirStroke.noMoveYet = tool == TOOL_AIRBRUSH;
  return 1;
}

/* Before a dab of a fading stroke: FALSE when no dab is to be made. */
BOOL FadeStep(void) {
  AirStrokeRec &r = AirStroke;
  if (r.length == 0)
    return TRUE;
  if (r.fade == 0)
    return FALSE;
  r.fade--;
  const short level = (short)(((long)r.largest * r.fade + r.length - 1) / r.length);
  if (level == r.level)
    return FALSE;
  const short drop = (short)(r.level - level);
  r.level = level;
  PAINTWORKBLOCK *w = PaintWork();
  for (WORD i = 0; i < w->count; i++)
    if (w->dab[i])
      w->dab[i] = w->dab[i] > drop ? (BYTE)(w->dab[i] - drop) : (BYTE)0;
  return TRUE;
}

void FadingDab(POINT at) {
  if (FadeStep() && StrokeDab(at))
    StrokeState.last = at;
}

short OnMove(short tool, HWND paint, POINT at) {
  if (StrokeState.lifted && !PtInRect(&StrokeState.selPaint, at))
    return 1;
  if (!StrokeState.interpolating && Options(tool).spacing != 0) {
    StrokeFlush(8);
    StrokeInterpolate(paint, (short)StrokeState.last.y, (short)StrokeState.last.x, (short)at.y, (short)at.x,
                      StrokeState.spacing);
    if (!StrokeState.timer)
      StrokeFlush(0);
  } else {
    FadingDab(at);
  }
  return 1;
}

void OnTimer(void) {
  AirStrokeRec &r = AirStroke;
  if (StrokeState.interpolating || (r.length != 0 && r.fade == 0))
    return;
  if (r.period != 0 && ++r.ticks >= r.period) {
    r.ticks = 0;
    FadingDab(StrokeState.last);
    return;
  }
  StrokeFlush(8);
}

void OnUp(short tool, POINT at) {
  if (tool == TOOL_AIRBRUSH && AirStroke.noMoveYet) {
    AirbrushSetTip(kHardKind);
    if (StrokeDab(at))
      StrokeState.last = at;
  }
  StrokeFinish();
}

} // namespace

short AirbrushSetTip(short kind) {
  const AirbrushOptions &o = Options(TOOL_AIRBRUSH);
  return BrushTipSet(o.width, o.height, kind, (WORD)o.shape, o.opacity, o.softEdge);
}

short AirbrushSharedMouse(short tool, HWND paint, UINT message, WPARAM wParam, LONG image) {
  const POINT at = ImagePoint(image);
  const BOOL mine = ToolDragActive && StrokeState.tool == tool;
  switch (message) {
  case WM_MOUSEMOVE:
    if (tool == TOOL_AIRBRUSH) {
      if (mine)
        AirStroke.noMoveYet = FALSE;
      if (wParam & MK_SHIFT)
        return 1;
    }
    if (mine)
      return OnMove(tool, paint, at);
    StrokeShowPointer(paint, at);
    return 1;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: return OnDown(tool, paint, message == WM_RBUTTONDOWN, wParam, at);
  case WM_TIMER:
    if (mine)
      OnTimer();
    return 1;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    if (!mine)
      return 0;
    OnUp(tool, at);
    return 1;
  case WM_MBUTTONDOWN:
    if (ToolDragActive)
      return 0;
    ZoomResetView(GetParent(paint));
    return 1;
  default: return 0;
  }
}

short CALLBACK AirbrushToolMouse(HWND paint, UINT message, WPARAM wParam, short, short, LONG image) {
  return AirbrushSharedMouse(TOOL_AIRBRUSH, paint, message, wParam, image);
}
