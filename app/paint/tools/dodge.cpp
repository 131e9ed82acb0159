/* Dodge and burn (tool 23, slot 16) on the stroke engine's common
 * protocol: for one stroke a tone table is built from Highlight, Midtone
 * and Shadow; each flushed tile's saved pixels are mapped through it into
 * the colour tile, which is mixed into the image by coverage. A change of
 * the tone settings or the soft edge since the last stroke never joins. */
#include "dodge.h"

#include "appstate.h"
#include "bufstore.h"
#include "ribbon.h"
#include "stroke.h"
#include "toolopts.h"
#include "tunedlgs.h"
#include "zoomcmd.h"

#include <cstring>

namespace {

constexpr short kSoftKind = 4;
constexpr DWORD kTableBlock = 264;
constexpr WORD kToneFields[3] = {71, 72, 73};

WORD LastKey;
/* The tone settings of the last stroke, which a join must share. */
short LastTone[4];
HGLOBAL TableBlock;
LPBYTE Table;

DodgeOptions &Options(void) { return ToolOptionsOf(TOOL_DODGE_BURN)->dodge; }

void Abort(void) {
  ReleaseCapture();
  ToolDragActive = FALSE;
}

/* The page's fields; a lone "-" in a tone field counts as 0. */
BOOL FieldsValid(void) {
  RibbonFieldRange fields[7];
  short n = 0;
  for (WORD id : kToneFields) {
    char text[4] = "";
    if (RibbonPageWindow)
      GetDlgItemText(RibbonPageWindow, id, text, sizeof text);
    if (strcmp(text, "-") != 0)
      fields[n++] = RibbonFieldRange{id, -100, 100};
  }
  fields[n++] = RibbonFieldRange{74, 0, 100};
  fields[n++] = RibbonFieldRange{75, 1, BRUSH_SIZE_MAX};
  fields[n++] = RibbonFieldRange{76, 1, BRUSH_SIZE_MAX};
  return RibbonStrokeFieldsValid(fields, n);
}

/* Forgets the last key when a tone setting changed, so the stroke starts
 * afresh. */
void BreakJoinOnChange(const DodgeOptions &o) {
  const short tone[4] = {o.highlight, o.midtone, o.shadow, o.softEdge};
  if (memcmp(tone, LastTone, sizeof tone) != 0)
    LastKey = (WORD)~o.continuous;
  memcpy(LastTone, tone, sizeof tone);
}

short OnDown(HWND paint, BOOL right, POINT at) {
  if (!FieldsValid())
    return 1;
  if (ToolDragActive)
    return 0;
  DodgeOptions &o = Options();
  StrokeState.rightButton = right;
  StrokeState.tool = TOOL_DODGE_BURN;
  StrokeState.handler = DodgeBurnToolMouse;
  StrokeState.tileProc = nullptr;
  StrokeState.altSourceMode = FALSE;
  StrokeBegin(paint);
  if (!StrokeCheckImageType(StrokeState.type))
    return 1;
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(StrokeState.target, nullptr, nullptr, &bpp);
  w->bytesPerPixel = bpp < 1 ? (short)1 : bpp;
  w->mode = PAINT_ALWAYS;
  StrokeState.strength = (BYTE)DodgeBurnSetBrush();
  /* The colour tile holds mapped pixels, not a paint colour: it must not
   * end the chain. */
  memcpy(w->color, StrokeJoin.color, sizeof StrokeJoin.color);
  BreakJoinOnChange(o);
  StrokeJoinCheck((WORD)o.continuous, &LastKey);
  StrokeFreeSwapCopy();
  if (!DodgeBurnBuildTable()) {
    Abort();
    return 1;
  }
  if (StrokeStart(at) <= 0) {
    DodgeBurnFreeTable();
    Abort();
    return 1;
  }
  StrokeOpenUndo();
  UpdateWindow(paint);
  if (!StrokeTilesBegin(DodgeBurnBlendTile)) {
    DodgeBurnFreeTable();
    Abort();
    return 1;
  }
  StrokeState.tileProc = DodgeBurnSourceTile;
  StrokeFirstDab(at, w->width, w->height, o.spacing);
  return 1;
}

short OnMove(HWND paint, POINT at) {
  DodgeOptions &o = Options();
  if (o.spacing != 0)
    o.spacing = 1;
  StrokeFollow(paint, at, o.spacing);
  return 1;
}

void OnUp(void) {
  StrokeFinish();
  StrokeState.tileProc = nullptr;
  DodgeBurnFreeTable();
}

} // namespace

short DodgeBurnSetBrush(void) {
  const DodgeOptions &o = Options();
  if (o.softEdge > 0)
    return BrushTipSet(o.width, o.height, kSoftKind, (WORD)o.shape, 100, o.softEdge);
  return BrushTipSetHard(o.width, o.height, (WORD)o.shape, 100);
}

BOOL DodgeBurnBuildTable(void) {
  DodgeBurnFreeTable();
  TableBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTableBlock);
  Table = TableBlock ? (LPBYTE)GlobalLock(TableBlock) : nullptr;
  if (!Table) {
    DodgeBurnFreeTable();
    return FALSE;
  }
  const DodgeOptions &o = Options();
  LutBuildHms(o.highlight, o.midtone, o.shadow, Table);
  return TRUE;
}

void DodgeBurnFreeTable(void) {
  if (!TableBlock)
    return;
  if (Table)
    GlobalUnlock(TableBlock);
  GlobalFree(TableBlock);
  TableBlock = 0;
  Table = nullptr;
}

short DodgeBurnSourceTile(short, short, LONG size) {
  PAINTWORKBLOCK *w = PaintWork();
  const short height = (short)LOWORD(size), width = (short)HIWORD(size);
  if (!Table || width < 1 || height < 1)
    return 0;
  const WORD bytes = (WORD)(width * height * w->bytesPerPixel);
  memcpy(w->color, w->image, bytes);
  RowLookup(w->color, Table, bytes);
  return 1;
}

void DodgeBurnBlendTile(void) {
  PaintWork()->mode = PAINT_ALWAYS;
  PaintBlendSourceTile();
}

short CALLBACK DodgeBurnToolMouse(HWND paint, UINT message, WPARAM, short, short, LONG image) {
  static const STROKETOOLOPS ops = {OnDown, OnMove, OnUp};
  return StrokeToolMessage(paint, message, image, DodgeBurnToolMouse, ops);
}
