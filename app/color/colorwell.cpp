/* The colour well control (class "KVDBOneColor"): a row of one to eight
 * colour cells that dialogs use to show and pick colours. Each well is
 * registered while it exists, so that a change of the current colours
 * reaches every open dialog (ColorNotifyControls). */
#include "color.h"
#include "palwin.h"

#include "doc.h"
#include "pick.h"
#include "standins.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"

namespace {

/* Window words: count, style, then the eight packed colours. */
const int kCount = 0, kStyle = 2, kColors = 4;
// With eight cells this comes to 4 + 4 * 8 = 36 bytes, the room each window of the class gets
// through cbWndExtra.
const int kExtraBytes = kColors + 4 * COLOR_WELL_MAX;
const WORD kCursor = 16;
const WORD kDividers = 0xFF03, kNoFrame = 0xFF04, kDividersChooser = 0xFF05;

// A style with 0xFF in the high byte marks a well that reports clicks to its parent instead of
// opening the chooser; 0xFF03, 0xFF04 and 0xFF05 all pass this test.
BOOL IsDisplay(WORD style) { return (style & 0xFF00) == 0xFF00; }

short Count(HWND well) { return (short)GetWindowWord(well, kCount); }
WORD Style(HWND well) { return (WORD)GetWindowWord(well, kStyle); }
DWORD Cell(HWND well, short i) { return (DWORD)GetWindowLong(well, kColors + 4 * i); }

void Register(HWND well) {
  for (HWND &slot : ColorState.wells)
    if (!slot) {
      slot = well;
      return;
    }
}

// A cleared slot is what Register looks for, so the place can be taken by the next well created.
void Unregister(HWND well) {
  for (HWND &slot : ColorState.wells)
    if (slot == well)
      slot = 0;
}

void DrawDividers(HDC dc, short count, int w) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  RECT client{0, 0, w, 0};
  for (short i = 1; i < count; i++) {
    // The same division as the cell edges in Paint, so a line falls on the left edge of cell i:
    // four cells in 100 pixels give lines at 25, 50 and 75. The overlong line is clipped to the
    // window.
    int x = i * w / count;
    MoveTo(dc, x, 0);
    LineTo(dc, x, 32767);
  }
  MoveTo(dc, client.left, 0);
  LineTo(dc, client.right, 0);
  SelectObject(dc, old);
}

void Paint(HWND well) {
  UpdateWindow(ViewActivePaintWindow());
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(well, &ps);
  RECT client;
  GetClientRect(well, &client);
  short count = Count(well);
  int w = client.right, left = 0;
  for (short i = 0; i < count && i < COLOR_WELL_MAX; i++) {
    // Starting each cell at the previous right edge leaves no gaps from rounding: three cells in
    // 100 pixels cover 0 to 33, 33 to 66 and 66 to 100.
    int right = i == count - 1 ? w : (i + 1) * w / count;
    RECT cell{left, 0, right, client.bottom};
    ColorDrawWellCell(well, dc, &cell, Cell(well, i), FALSE);
    left = right;
  }
  WORD style = Style(well);
  if (style == kDividers || style == kDividersChooser)
    DrawDividers(dc, count, w);
  else if (style != kNoFrame)
    ColorDrawSunkenFrame(&client, dc);
  if (style == kDividersChooser && GetParent(well) == PalState.window && CustomColorSet.current < count) {
    /* The Color Palette's current custom colour. */
    const short k = CustomColorSet.current;
    RECT cell{k * w / count, 2, k == count - 1 ? w : (k + 1) * w / count, client.bottom};
    ColorDrawSunkenFrame(&cell, dc);
  }
  EndPaint(well, &ps);
}

short CellUnder(HWND well, short x) {
  RECT client;
  GetClientRect(well, &client);
  return ColorWellCellAt(Count(well), x, (short)client.right);
}

void MouseMove(HWND well, short x) {
  short count = Count(well);
  // A well whose colours were never set has a count of 0, because Windows zeroes the extra bytes;
  // it has no cell to report.
  if (!UiSettings.showStatus || count < 1 || count > COLOR_WELL_MAX)
    return;
  short cell = CellUnder(well, x);
  if (cell >= 0)
    ColorShowHover(well, Cell(well, cell));
}

// The change kind is set first because SendMessage runs the parent's handler before it returns.
// The parent gets the cell index in lParam, or -1 after a chooser opened by a double click.
void Notify(HWND well, short cell) {
  ColorState.changeKind = COLOR_CHANGE_WELL;
  SendMessage(GetParent(well), WM_COMMAND, (WPARAM)GetDlgCtrlID(well), (LPARAM)(long)cell);
}

/* The chooser for the cell; on OK the cell takes the chosen colour. */
BOOL Choose(HWND well, short cell) {
  HWND view = ViewActiveWindow();
  short display = view ? ViewGetDisplayType(view) : DOC_RGB;
  HPALETTE palette = view ? (HPALETTE)ViewGetInfo(view, 17) : 0;
  DWORD color = Cell(well, cell);
  PickRunChooser(well, display, palette, color, color, 1, 1);
  if (!PickState.result)
    return FALSE;
  // ColorWellGetAll fills COLOR_WELL_MAX colours whatever the count is, so the array must have
  // that full size.
  DWORD cells[COLOR_WELL_MAX];
  short count;
  WORD style;
  ColorWellGetAll(well, &count, &style, cells);
  cells[cell] = PickState.chosenFg;
  ColorWellSetList(well, count, style, cells);
  return TRUE;
}

// Display styles report the cell at once; other styles open the chooser and report after OK. With
// kDividersChooser the first press reports the cell, and the second press of a double click opens
// the chooser.
void Click(HWND well, short x, BOOL twice) {
  short count = Count(well);
  if (count < 1 || count > COLOR_WELL_MAX)
    return;
  short cell = CellUnder(well, x);
  if (cell < 0)
    return;
  WORD style = Style(well);
  BOOL chooserTwice = twice && style == kDividersChooser;
  if (IsDisplay(style) && !chooserTwice) {
    Notify(well, cell);
    return;
  }
  if (Choose(well, cell))
    Notify(well, chooserTwice ? -1 : cell);
}

// A well with one cell shows the arrow. With two or more cells the message goes on to
// DefWindowProc, which can apply the class cursor.
BOOL SetCursorFor(HWND well) {
  if (Count(well) >= 2)
    return FALSE;
  SetCursor(LoadCursor(0, IDC_ARROW));
  return TRUE;
}

}  // namespace

// Returns -1 when there is no width or no cell, else an index clamped to 0..count - 1. With 4
// cells in 100 pixels, x = 60 gives 240 / 100 = 2, and x = 100 gives 4, clamped to 3. The product
// is formed as a long so that it does not overflow a short.
short ColorWellCellAt(short count, short x, short w) {
  if (w <= 0 || count < 1)
    return -1;
  long cell = (long)count * x / w;
  return (short)(cell < 0 ? 0 : cell > count - 1 ? count - 1 : cell);
}

short ColorRegisterWellClass(HINSTANCE instance) {
  WNDCLASS wc{};
  // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive. The redraw styles repaint the whole well
  // on a resize, as the cell edges depend on its width.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WNDPROCDBONECOLOR;
  wc.cbWndExtra = kExtraBytes;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(instance, MAKEINTRESOURCE(kCursor));
  wc.lpszClassName = COLOR_WELL_CLASS;
  return RegisterClass(&wc) ? 1 : 0;
}

void ColorUnregisterWellClass(HINSTANCE instance) { UnregisterClass(COLOR_WELL_CLASS, instance); }

short ColorWellSet(HWND well, WORD style, DWORD color) { return ColorWellSetList(well, 1, style, &color); }

// Bad input returns 0 and leaves the well as it was. Colours past count keep their old values in
// the window words; they are not painted.
short ColorWellSetList(HWND well, short count, WORD style, const DWORD FAR *colors) {
  if (!IsWindow(well) || !colors || count < 1 || count > COLOR_WELL_MAX)
    return 0;
  SetWindowWord(well, kCount, (WORD)count);
  SetWindowWord(well, kStyle, style);
  for (short i = 0; i < count; i++)
    SetWindowLong(well, kColors + 4 * i, (LONG)colors[i]);
  InvalidateRect(well, nullptr, FALSE);
  return 1;
}

short ColorWellGet(HWND well, WORD FAR *style, DWORD FAR *color) {
  if (!IsWindow(well))
    return 0;
  if (style)
    *style = Style(well);
  if (color)
    *color = Cell(well, 0);
  return 1;
}

// Null output pointers are skipped, so a caller can ask for just some of the values.
short ColorWellGetAll(HWND well, short FAR *count, WORD FAR *style, DWORD FAR *colors) {
  if (!IsWindow(well))
    return 0;
  if (count)
    *count = Count(well);
  if (style)
    *style = Style(well);
  if (colors)
    for (short i = 0; i < COLOR_WELL_MAX; i++)
      colors[i] = Cell(well, i);
  return 1;
}

LRESULT CALLBACK WNDPROCDBONECOLOR(HWND well, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE: Register(well); return 0;
  case WM_DESTROY: Unregister(well); return 0;
  case WM_PAINT: Paint(well); return 0;
  case WM_SETCURSOR: return SetCursorFor(well) ? TRUE : DefWindowProc(well, message, wParam, lParam);
  case WM_MOUSEMOVE: MouseMove(well, (short)LOWORD(lParam)); return 0;
  case WM_LBUTTONDOWN: Click(well, (short)LOWORD(lParam), FALSE); return 0;
  case WM_LBUTTONDBLCLK: Click(well, (short)LOWORD(lParam), TRUE); return 0;
  default: return DefWindowProc(well, message, wParam, lParam);
  }
}
