/* The true-colour picker's variations, dialog 114 "Pick a Color": a 9 x 9
 * grid of colours around the working colour at the chosen step; a click
 * on another cell makes it the working colour. */
#include "picktrueint.h"

#include "doc.h"
#include "dlgutil.h"
#include "msgbox.h"

namespace {

// Nine cells of 16 pixels with eight lines of 1 pixel between them take 152 pixels; 2 for the
// border and 8 of margin on both sides make 170.
const short kClient = 170, kAt = 8, kPitch = 17, kCell = 16;
const short kSteps[5] = {1, 2, 4, 8, 16};

struct VarRec {
  HWND outer, inner;
  POINT marked;   /* the marked cell's top-left pixel */
  short step;
};
// State of the one open grid: Init resets it, and painting and clicks, which arrive through the
// window class, read it.
VarRec Var;

// An index outside 0..4 falls back to entry 3, a step of 8.
short Step(void) { return kSteps[PickStepIndex >= 0 && PickStepIndex < 5 ? PickStepIndex : 3]; }

void VarRow(LPBYTE row, short y, const void *) {
  PickMakeVariationRow(row, y, PickTrue.radio, &PickTrue.color, Var.step);
}

// Weighted brightness of the working colour from 0 to 255: pure green gives 149 and is light, pure
// red gives 76 and is dark.
BOOL Light(void) {
  const BYTE *c = PickTrue.color.rgb;
  return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000 >= 128;
}

void DrawMarker(HDC dc, POINT at) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(Light() ? WHITE_PEN : BLACK_PEN));
  Rectangle(dc, at.x + 1, at.y + 1, at.x + kCell - 1, at.y + kCell - 1);
  SelectObject(dc, GetStockObject(Light() ? BLACK_PEN : WHITE_PEN));
  Rectangle(dc, at.x + 2, at.y + 2, at.x + kCell - 2, at.y + kCell - 2);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

BOOL Init(HWND dialog) {
  Var = VarRec{};
  // The step must be set before the grid is built, because VarRow reads it for each row.
  Var.step = Step();
  Var.marked = POINT{4 * kPitch, 4 * kPitch};
  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // Frame and caption keep their size and only the client area changes: a window 206 wide with a
  // client of 200 becomes 176.
  MoveWindow(dialog, window.left, window.top, window.right - window.left - client.right + kClient,
             window.bottom - window.top - client.bottom + kClient, FALSE);
  WndCenterPopup(dialog, POPUP_CLIENTTL);
  short r = PickMakeRgbDoc(&PickVariationDoc, PICK_VAR_SIDE, PICK_VAR_SIDE, VarRow, nullptr);
  if (r < 0) {
    ErrShowCode(dialog, r, 0, 0);
    return FALSE;
  }
  Var.outer = PickCreateViewWindow(dialog, PICK_WND_VARIATION, kAt, kAt, PICK_VAR_SIDE, PICK_VAR_SIDE, PickVariationDoc, 0);
  if (!Var.outer)
    return FALSE;
  Var.inner = GetWindow(Var.outer, GW_CHILD);
  return TRUE;
}

// Clearing the handles makes PickVariationClick ignore clicks that still arrive. After a failed
// Init the outer handle may be 0, which PickDestroyViewWindow accepts.
void End(HWND dialog, int result) {
  PickDestroyViewWindow(Var.outer);
  Var.outer = Var.inner = 0;
  EndDialog(dialog, result);
}

} // namespace

void PickVariationDrawMarker(HDC dc) { DrawMarker(dc, Var.marked); }

void PickVariationClick(POINT at) {
  HWND dialog = Var.outer ? GetParent(Var.outer) : 0;
  if (!dialog || at.x < 0 || at.y < 0 || at.x >= PICK_VAR_SIDE || at.y >= PICK_VAR_SIDE)
    return;
  // Clicks on the lines are ignored: x = 33 leaves 16 and is a line, x = 34 is the first pixel of
  // column 2.
  if (at.x % kPitch >= kCell || at.y % kPitch >= kCell)
    return;
  const short i = (short)(at.y / kPitch), j = (short)(at.x / kPitch);
  const POINT cell = {j * kPitch, i * kPitch};
  if (cell.x == Var.marked.x && cell.y == Var.marked.y) {
    End(dialog, 0);
    return;
  }
  HDC dc = GetDC(Var.inner);
  RECT r = {cell.x, cell.y, cell.x + kCell, cell.y + kCell};
  // An even number of inversions leaves the cell as it was.
  for (short blink = 0; blink < 6; blink++)
    InvertRect(dc, &r);
  ReleaseDC(Var.inner, dc);
  RECT old = {Var.marked.x, Var.marked.y, Var.marked.x + kCell, Var.marked.y + kCell};
  InvalidateRect(Var.inner, &old, FALSE);
  Var.marked = cell;
  InvalidateRect(Var.inner, &r, FALSE);
  BYTE rgb[3];
  // The grid is relative to the working colour, so the cell's colour is computed before
  // PickTakeColor replaces that colour.
  PickVariationColor(PickTrue.radio, &PickTrue.color, i, j, Var.step, rgb);
  PickTakeColor(rgb);
  End(dialog, 1);
}

BOOL CALLBACK PickVariationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    if (!Init(dialog))
      End(dialog, 0);
    return TRUE;
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
      End(dialog, 0);
      return TRUE;
    }
    return FALSE;
  default: return FALSE;
  }
}
