/* Dialog 801, Color Balance: a colour wheel whose point the user drags or
 * moves with nine direction buttons, the Highlights, Midtones and Shadows
 * boxes, the In colour (picked or the foreground) and its corrected Out
 * colour; on the adjustment dialog framework with Test views and Preview.
 * The command follows the table-based calling order without histogram. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "appinstance.h"
#include "color.h"
#include "doc.h"
#include "mergedlg.h"
#include "msgbox.h"
#include "pick.h"
#include "render.h"
#include "rowhsb.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include "kvui.h"

#include <cmath>
#include <cstddef>

namespace {

// The swatch ids run parallel to the box ids, white to highlights, gray to midtones and black to
// shadows; Mouse converts one to the other by subtraction, so both runs must stay consecutive and
// in this order.
enum : WORD {
  DLG_CBAL = 801, ID_HIGHLIGHTS = 51, ID_MIDTONES = 52, ID_SHADOWS = 53, ID_IN = 116, ID_OUT = 117, ID_STEP = 151,
  ID_WHEEL = 402, ID_BUTTONS = 403, ID_WHITE = 431, ID_GRAY = 432, ID_BLACK = 433, ID_PICK = 901,
  IDS_CBAL = 1252
};
constexpr DWORD kBlockLimit = 65535UL;

// Shared by the dialog procedure and TuneColorWheelDraw. The point is in dialog coordinates;
// ReadWheel turns it into the colour in wheel, and the tables are built from that colour.
struct WheelState {
  RECT area;          /* the wheel's pixels in dialog coordinates */
  POINT centre;
  short radius;
  short side;
  HGLOBAL block;      /* RGB rows of the area */
  BOOL compute;
  POINT point;
  BOOL dragging;
  BYTE wheel[3];      /* the colour under the point */
  BOOL ready;
  BOOL syncing;
} Cb;

BOOL Single(void) { return TuneContext.type == DOC_GRAY; }

void Geometry(HWND dialog) {
  RECT r;
  TuneGetItemClientRect(dialog, ID_WHEEL, &r);
  InflateRect(&r, -1, -1);
  short side = (short)((r.right - r.left) < (r.bottom - r.top) ? r.right - r.left : r.bottom - r.top);
  // An odd side gives the wheel a true centre pixel. A shorter side of 98 becomes 99: the centre
  // lies 49 from the edge, the area runs from 2 to 97, and the radius is 95 / 2 = 47.
  if (side % 2 == 0)
    side++;
  const POINT old = Cb.centre;
  Cb.side = side;
  Cb.centre = POINT{r.left + side / 2, r.top + side / 2};
  Cb.area = RECT{r.left + 2, r.top + 2, r.left + side - 2, r.top + side - 2};
  Cb.radius = (short)((Cb.area.right - Cb.area.left) / 2);
  // When the wheel has moved, the point moves along and keeps its place on it. The centre is still
  // 0,0 on the first call after Init clears the state, so nothing is shifted then.
  if (old.x || old.y) {
    Cb.point.x += Cb.centre.x - old.x;
    Cb.point.y += Cb.centre.y - old.y;
  }
}

short AreaW(void) { return (short)(Cb.area.right - Cb.area.left > 256 ? 256 : Cb.area.right - Cb.area.left); }
short AreaH(void) { return (short)(Cb.area.bottom - Cb.area.top > 256 ? 256 : Cb.area.bottom - Cb.area.top); }

void ReadWheel(void) {
  const short w = AreaW(), h = AreaH();
  long x = Cb.point.x - Cb.area.left, y = Cb.point.y - Cb.area.top;
  // A point restored from stored settings need not lie within the current area, so it is clamped
  // before it indexes the block.
  x = x < 0 ? 0 : x >= w ? w - 1 : x;
  y = y < 0 ? 0 : y >= h ? h - 1 : y;
  const BYTE *p = Cb.block ? (const BYTE *)GlobalLock(Cb.block) : nullptr;
  if (!p)
    return;
  const BYTE *px = p + (DWORD)y * 3 * w + 3 * x;
  Cb.wheel[0] = px[0], Cb.wheel[1] = px[1], Cb.wheel[2] = px[2];
  GlobalUnlock(Cb.block);
}

void DrawMark(HWND dialog) {
  HDC dc = GetDC(dialog);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  // Inverting the pixels makes a second drawing at the same point erase the first, so calls must
  // come in pairs around a move.
  const int rop = SetROP2(dc, R2_NOTXORPEN);
  const int x = Cb.point.x, y = Cb.point.y;
  const int arms[4][4] = {{x - 6, y, x - 1, y}, {x + 1, y, x + 6, y}, {x, y - 6, x, y - 1}, {x, y + 1, x, y + 6}};
  for (const auto &a : arms) {
    MoveTo(dc, a[0], a[1]);
    LineTo(dc, a[2], a[3]);
  }
  SetROP2(dc, rop);
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(dialog, dc);
}

// Uses the colour already in Cb.wheel, so ReadWheel has to run after a move and before this. The
// work table must be synchronised before the Out colour is looked up in it.
void RebuildStep(HWND dialog) {
  TuneColorBalanceTables(Cb.wheel);
  SyncWorkLut(Single());
  const BYTE in[3] = {GetRValue(TunePickedColor), GetGValue(TunePickedColor), GetBValue(TunePickedColor)};
  BYTE out[3];
  TuneColorBalanceOutColor(in, out);
  ColorWellSet(GetDlgItem(dialog, ID_OUT), 0, RGB(out[0], out[1], out[2]));
}

void Changed(void) {
  AnimateTunePalette();
  SaveTuneSettings();
  TuneDlgLiveSettingsChanged();
}

// TuneParamsB carries the point into Rebuild and Show, so callers store it before Changed saves
// the settings.
void SavePoint(void) {
  TuneParamsB[1] = (short)Cb.point.x;
  TuneParamsB[2] = (short)Cb.point.y;
}

void MovePoint(HWND dialog, POINT p) {
  // Erases the mark at the old point; Cb.point must not change before this.
  DrawMark(dialog);
  Cb.point = p;
  ReadWheel();
  DrawMark(dialog);
}

void ShowBoxes(HWND dialog) {
  Cb.syncing = TRUE;
  for (int k = 0; k < 3; k++)
    SendDlgItemMessage(dialog, ID_HIGHLIGHTS + k, WM_USER + 1, TuneParamsA[1 + k] ? 1 : 0, 0);
  Cb.syncing = FALSE;
}

/* The Test exchange's tables: the wheel colour at the point in force. */
void Rebuild(HWND) {
  const POINT live = Cb.point;
  // The record's point is borrowed just long enough to build its tables. The second ReadWheel
  // restores the live colour as well as the live point, but the tables stay those of the record.
  Cb.point = POINT{TuneParamsB[1], TuneParamsB[2]};
  ReadWheel();
  TuneColorBalanceTables(Cb.wheel);
  SyncWorkLut(Single());
  Cb.point = live;
  ReadWheel();
}

// RebuildStep comes last because it needs the colour at the restored point, the box settings and
// the In colour together.
void Show(HWND dialog) {
  MovePoint(dialog, POINT{TuneParamsB[1], TuneParamsB[2]});
  ShowBoxes(dialog);
  ColorWellSet(GetDlgItem(dialog, ID_IN), 0, TunePickedColor);
  RebuildStep(dialog);
}

const TUNEFIELD kFields[] = {{offsetof(TUNESETTINGS, pickedColor), sizeof(TUNESETTINGS)}};
const TUNEEXCHANGE kExchange = {kFields, 1, IDS_CBAL, TUNE_CMD_COLORBAL, Rebuild, Show};

BOOL Init(HWND dialog) {
  Cb = WheelState{};
  // Makes the first TuneColorWheelDraw call fill the block; later calls reuse the pixels.
  Cb.compute = TRUE;
  DWORD fg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  TunePickedColor = fg & 0x00FFFFFFUL;
  ColorWellSet(GetDlgItem(dialog, ID_IN), 0, TunePickedColor);
  ColorWellSet(GetDlgItem(dialog, ID_OUT), 0, TunePickedColor);
  if (!TuneAllocTestBlocks(Single())) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  TuneChannel = 0;
  if (!Single())
    MapUpdateChangedFlags();
  for (short k = 0; k < TUNE_CHANNELS; k++) {
    BYTE *l = TuneLevels[k];
    l[0] = 0, l[1] = 255, l[2] = 0, l[3] = 255;
    TuneMidtone[k] = 128;
    TuneGamma[k] = 1.0;
    TuneGammaBuilt[k] = -1.0;
    // Switches all three boxes on, which gives the midtone weight 60 in TuneColorBalanceTables.
    TuneParamsA[k] = 1;
    TuneParamsB[k] = TuneParamsC[k] = 0;
  }
  // In this dialog the variable holds the step of the direction buttons, 1 to 30, kept in line
  // with the slider.
  TuneHistZoom = 1;
  SETSLIDERRANGE(GetDlgItem(dialog, ID_STEP), 1, 30);
  SETSLIDERPOS(GetDlgItem(dialog, ID_STEP), 0, 1, 0);
  ShowBoxes(dialog);
  Geometry(dialog);
  // The centre changes nothing: its gray 127 gives v = 200 * 127 / 255 = 99, so the shadow is 99 -
  // 99 = 0, the highlight stays 255 and the midtone is 128 + (-1 * 60 / 100) = 128.
  Cb.point = Cb.centre;
  SavePoint();
  const DWORD bytes = 3UL * (DWORD)(Cb.side - 4) * (DWORD)(Cb.side - 4);
  // Area sides are odd: 147 pixels need 64827 bytes and fit, while 149 need 66603 and end the
  // dialog with an error.
  if (bytes > kBlockLimit) {
    ErrShowCode(dialog, TUNE_ERR_TOOBIG, 0, 0);
    EndDialog(dialog, 0);
    return TRUE;
  }
  Cb.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes + 16);
  if (!Cb.block) {
    ErrShowCode(dialog, TUNE_ERR_NOMEM, 0, 0);
    EndDialog(dialog, 0);
    return TRUE;
  }
  TuneLog05 = std::log(0.5);
  // Without a device context this only fills the block, which ReadWheel needs on the next line.
  TuneColorWheelDraw(0, &Cb.area, Cb.block);
  ReadWheel();
  RebuildStep(dialog);
  Changed();
  Cb.ready = TRUE;
  return TRUE;
}

/* The framework validates the dialog in its own WM_PAINT first, so the
 * pictures are drawn through the window's device context. */
void Paint(HWND dialog) {
  HDC dc = GetDC(dialog);
  MergeDrawColorSwatch(dc, dialog, ID_WHITE, RGB(255, 255, 255), TRUE);
  MergeDrawColorSwatch(dc, dialog, ID_GRAY, RGB(0x7F, 0x7F, 0x7F), TRUE);
  MergeDrawColorSwatch(dc, dialog, ID_BLACK, RGB(0, 0, 0), TRUE);
  Geometry(dialog);
  // Rebuilt from the centre; the + 1 is there because the right and bottom edges of a RECT are
  // exclusive.
  RECT square{Cb.centre.x - Cb.side / 2, Cb.centre.y - Cb.side / 2, Cb.centre.x + Cb.side / 2 + 1,
              Cb.centre.y + Cb.side / 2 + 1};
  ColorDrawSunkenFrame(&square, dc);
  TuneColorWheelDraw(dc, &Cb.area, Cb.block);
  RECT r;
  TuneGetItemClientRect(dialog, ID_BUTTONS, &r);
  ColorDrawSunkenFrame(&r, dc);
  RECT in, out;
  TuneGetItemClientRect(dialog, ID_IN, &in);
  TuneGetItemClientRect(dialog, ID_OUT, &out);
  UnionRect(&r, &in, &out);
  InflateRect(&r, 3, 3);
  ColorDrawSunkenFrame(&r, dc);
  ReleaseDC(dialog, dc);
  ReadWheel();
  // The fresh picture has just covered the old mark, so it is drawn once here, not as a pair.
  DrawMark(dialog);
}

void Direction(HWND dialog, WORD button) {
  POINT p = Cb.point;
  // The step may stop at the rim: with radius 47, a point 40 right of the centre and a step of 10,
  // the distance 50 is too far and the point lands at 47.
  TuneWheelMove(button, TuneHistZoom, Cb.centre, Cb.radius, &p);
  MovePoint(dialog, p);
  SavePoint();
  RebuildStep(dialog);
  Changed();
}

BOOL Inside(POINT p) {
  const long dx = p.x - Cb.centre.x, dy = p.y - Cb.centre.y;
  RECT square{Cb.centre.x - Cb.side / 2, Cb.centre.y - Cb.side / 2, Cb.centre.x + Cb.side / 2 + 1,
              Cb.centre.y + Cb.side / 2 + 1};
  // The distance is truncated as in TuneWheelMove, so both accept the same rim: an offset of 33,34
  // measures 47.38 and still counts as inside a radius of 47.
  return PtInRect(&square, p) && (long)std::sqrt((double)(dx * dx + dy * dy)) <= Cb.radius;
}

BOOL Mouse(HWND dialog, UINT message, LPARAM lParam) {
  // The casts to short keep the sign, since coordinates turn negative when a captured mouse leaves
  // the window to the left or top.
  const POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (message == WM_LBUTTONDOWN) {
    for (WORD id = ID_WHITE; id <= ID_BLACK; id++) {
      RECT r;
      TuneGetItemClientRect(dialog, id, &r);
      if (!PtInRect(&r, p))
        continue;
      HWND box = GetDlgItem(dialog, ID_HIGHLIGHTS + (id - ID_WHITE));
      if (!IsWindowEnabled(box)) {
        MessageBeep(0);
        return TRUE;
      }
      // The box is flipped first and the click sent afterwards, because Command reads the new
      // state back from the box.
      SendMessage(box, WM_USER + 1, SendMessage(box, WM_USER, 0, 0) ? 0 : 1, 0);
      SendMessage(dialog, WM_COMMAND, ID_HIGHLIGHTS + (id - ID_WHITE), MAKELONG(box, BN_CLICKED));
      return TRUE;
    }
    if (!Inside(p))
      return FALSE;
    Cb.dragging = TRUE;
    SetCapture(dialog);
    MovePoint(dialog, p);
    return TRUE;
  }
  if (!Cb.dragging)
    return FALSE;
  // Positions off the wheel are ignored while dragging, so the mark waits at the last point
  // inside.
  if (message == WM_MOUSEMOVE && Inside(p))
    MovePoint(dialog, p);
  if (message == WM_LBUTTONUP) {
    Cb.dragging = FALSE;
    ReleaseCapture();
    // Dragging updates only the mark and the wheel colour; the tables, the Out colour and the
    // saved settings follow once, on release.
    RebuildStep(dialog);
    SavePoint();
    Changed();
  }
  return TRUE;
}

void Pick(HWND dialog) {
  const BOOL previewing = TunePreviewActive;
  // The preview is suspended during the pick and resumed whatever its outcome, before the new
  // colour is applied.
  if (previewing)
    EndTunePreview();
  DWORD color = 0;
  const short picked = PickColorFromSource(ViewGetDocId(ViewActiveWindow()), &color);
  if (previewing)
    BeginTunePreview();
  SendDlgItemMessage(dialog, ID_PICK, WM_USER + 3, 0, 0);
  if (picked != 1)
    return;
  TunePickedColor = color & 0x00FFFFFFUL;
  ColorWellSet(GetDlgItem(dialog, ID_IN), 0, TunePickedColor);
  RebuildStep(dialog);
  Changed();
}

void End(HWND dialog, int result) {
  if (Cb.block)
    GlobalFree(Cb.block);
  // WM_DESTROY frees the block too; the zero keeps it from being released twice.
  Cb.block = 0;
  EndDialog(dialog, result);
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  if (LPTESTRECORD record = TuneRequestRecord(id, lParam))
    return TuneTestExchange(dialog, id, record, &kExchange);
  switch (id) {
  case IDOK:
    // There are no typed fields to check here, so a validation pass simply leaves the dialog open.
    if (TuneValidating == 1)
      return TRUE;
    // Rebuild writes a record's values into these same tables, so they are made again from the
    // live point before the dialog closes.
    TuneColorBalanceTables(Cb.wheel);
    SyncWorkLut(Single());
    End(dialog, 1);
    return TRUE;
  case IDCANCEL: End(dialog, 0); return TRUE;
  case TUNE_ID_PREVIEW:
    TuneColorBalanceTables(Cb.wheel);
    SyncWorkLut(Single());
    if (GetKeyState(VK_SHIFT) & 0x8000)
      EndTunePreview();
    else
      BeginTunePreview();
    return TRUE;
  case ID_PICK: Pick(dialog); return TRUE;
  case ID_STEP: TuneHistZoom = GETSLIDERPOS(GetDlgItem(dialog, ID_STEP), 0); return TRUE;
  case ID_HIGHLIGHTS:
  case ID_MIDTONES:
  case ID_SHADOWS:
    if (Cb.syncing)
      return TRUE;
    // Ids 51 to 53 map to TuneParamsA[1] to [3], the order in which TuneColorBalanceTables reads
    // highlights, midtones and shadows.
    TuneParamsA[1 + (id - ID_HIGHLIGHTS)] = SendDlgItemMessage(dialog, id, WM_USER, 0, 0) ? 1 : 0;
    RebuildStep(dialog);
    Changed();
    return TRUE;
  case CBAL_UPLEFT:
  case CBAL_UP:
  case CBAL_UPRIGHT:
  case CBAL_LEFT:
  case CBAL_CENTRE:
  case CBAL_RIGHT:
  case CBAL_DOWNLEFT:
  case CBAL_DOWN:
  // The button ids are the direction codes themselves and go to TuneWheelMove unchanged.
  case CBAL_DOWNRIGHT: Direction(dialog, id); return TRUE;
  default: return FALSE;
  }
}

} // namespace

/* Gray 127 at the centre, saturated hues at the rim, red to the right and
 * the hues turning counterclockwise; light gray outside. */
void TuneColorWheelDraw(HDC dc, const RECT FAR *area, HGLOBAL block) {
  const short w = (short)(area->right - area->left > 256 ? 256 : area->right - area->left);
  const short h = (short)(area->bottom - area->top > 256 ? 256 : area->bottom - area->top);
  LPBYTE p = block && w > 0 && h > 0 ? (LPBYTE)GlobalLock(block) : nullptr;
  if (!p)
    return;
  if (Cb.compute) {
    Cb.compute = FALSE;
    const short half = (short)(w / 2);
    for (short row = 0; row < h; row++)
      for (short col = 0; col < w; col++) {
        const long dx = col - w / 2, dy = h / 2 - row;
        // The cast to BYTE loses nothing: with sides capped at 256, the farthest corner is about
        // 181 away.
        const short dist = (BYTE)(short)std::sqrt((double)(dx * dx + dy * dy));
        LPBYTE px = p + (DWORD)row * 3 * w + 3 * col;
        if (dist > half) {
          px[0] = px[1] = px[2] = 192;
          continue;
        }
        short hue = (short)(std::atan2((double)dy, (double)dx) * 57.295718481943574);
        // The angle comes out between -180 and 180 degrees; one below the axis is turned round, so
        // offset 1,-2 gives -63 and becomes hue 297.
        if (hue < 0)
          hue = (short)(hue + 360);
        if (hue > 360)
          hue = (short)(hue - 360);
        // Saturation and brightness both grow with the distance. With half = 47, a distance of 20
        // gives 108 and 127 + 54 = 181, and the rim gives 255 and 254. The test on half avoids a
        // division by zero for a one-pixel area.
        const long sat = half ? dist * 255L / half : 0;
        HSBPIXEL hsb{hue, (short)(sat > 255 ? 255 : sat), (short)(127 + (half ? dist * 127L / half : 0))};
        ColorHsbToRgb(&hsb, px);
      }
  }
  if (dc)
    RenderBands(dc, (short)area->left, (short)area->top, w, h, p, 0, w, h, (WORD)(3 * w), 0, FALSE, DOC_RGB);
  GlobalUnlock(block);
}

BOOL CALLBACK TuneColorBalanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (TuneDlgProcOwnPalette(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  // Covers a dialog destroyed without passing through End, such as one that Init gives up on.
  case WM_DESTROY:
    if (Cb.block)
      GlobalFree(Cb.block);
    Cb.block = 0;
    return FALSE;
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  case WM_HSCROLL: TuneHistZoom = GETSLIDERPOS(GetDlgItem(dialog, ID_STEP), 0); return TRUE;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP: return Mouse(dialog, message, lParam);
  default: return FALSE;
  }
}

short TuneColorBalance(void) {
  TUNETABLERUN run{DLG_CBAL, TuneColorBalanceDlgProc, IDS_CBAL, TUNE_CMD_COLORBAL, TRUE, FALSE, FALSE};
  TuneRunTableDialog(&run);
  return 0;
}
