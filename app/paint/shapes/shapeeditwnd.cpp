/* The editor window of class "eushape": the shape as a grid of enlarged
 * cells, painted with the pen, with one level of undo (a second undo
 * redoes). The window holds the edit image's strip locked and the undo
 * block while it exists; when either cannot be had its creation fails. */
#include "shapeedit.h"

#include "bufstore.h"

#include <cstring>

// The pen starts black and one pixel wide, and the sizes at 24 x 24. ShapeEditRun resets neither
// pen nor option, so these carry over to the next run.
ShapeEditStateRec ShapeEditState = {0, nullptr, 0, 0, nullptr, 0, 1, FALSE, FALSE, {0, 0}, 0, 24, 24, 24, 24,
                                    SHAPENEW_RESAMPLE};

namespace {

constexpr int kUndoItem = 104;

ShapeEditStateRec &E = ShapeEditState;

short ShapeWidth() {
  short w = 0, h = 0;
  BufGetSize(E.image, &w, &h, nullptr);
  return w;
}
short ShapeHeight() {
  short w = 0, h = 0;
  BufGetSize(E.image, &w, &h, nullptr);
  return h;
}

/* The cell size of the client for the shape. */
void CellSize(HWND window, short w, short h, int *cw, int *ch) {
  // The cell size is worked out from the client each time, not stored. It agrees with
  // ShapeEditGridPlacement because that makes the client a whole number of cells: 120 / 24 = 5.
  RECT client;
  GetClientRect(window, &client);
  *cw = w > 0 ? client.right / w : 1;
  *ch = h > 0 ? client.bottom / h : 1;
  if (*cw < 1)
    *cw = 1;
  if (*ch < 1)
    *ch = 1;
}

void FillCell(HDC dc, int c, int r, int cw, int ch, BYTE value) {
  // Grid lines lie at multiples of the cell size and must not be painted over. With cw = 5, cell 1
  // fills pixels 6 to 9 between the lines at 5 and 10. Cell 0 has no line before it and starts at
  // 0.
  RECT cell = {c == 0 ? 0 : c * cw + 1, r == 0 ? 0 : r * ch + 1, (c + 1) * cw, (r + 1) * ch};
  FillRect(dc, &cell, (HBRUSH)GetStockObject(value == 255 ? WHITE_BRUSH : BLACK_BRUSH));
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  const short w = ShapeWidth(), h = ShapeHeight();
  if (E.pixels && w > 0 && h > 0) {
    int cw, ch;
    CellSize(window, w, h, &cw, &ch);
    RECT client;
    GetClientRect(window, &client);
    for (int k = 1; k < w; k++) {
      MoveTo(dc, k * cw, 0);
      LineTo(dc, k * cw, client.bottom);
    }
    for (int k = 1; k < h; k++) {
      MoveTo(dc, 0, k * ch);
      LineTo(dc, client.right, k * ch);
    }
    // The strip is read as rows of w bytes with no padding, so cell c of row r is byte r * w + c.
    // The pen and undo code rely on the same layout.
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++)
        FillCell(dc, c, r, cw, ch, E.pixels[r * w + c]);
  }
  EndPaint(window, &ps);
}

/* The pen at client point p. */
void ApplyPen(HWND window, POINT p) {
  const short w = ShapeWidth(), h = ShapeHeight();
  if (!E.pixels || w <= 0 || h <= 0)
    return;
  int cw, ch;
  CellSize(window, w, h, &cw, &ch);
  const short side = E.penSize == 3 ? 5 : E.penSize == 2 ? 3 : 1;
  // The pen square is centred on the cell under the pointer. With 5 pixel cells and the largest
  // pen, x = 62 is cell 12, so columns 10 to 14 are painted.
  short column = (short)(p.x / cw - side / 2), row = (short)(p.y / ch - side / 2), pw = side, ph = side;
  // Division rounds toward zero, so x = -3 would land in cell 0. It is put in cell -1 instead: a 3
  // pixel pen then starts at -2, and clipping leaves only column 0.
  if (p.x < 0)
    column = (short)(-1 - side / 2);
  if (p.y < 0)
    row = (short)(-1 - side / 2);
  if (!ShapeEditClipPen(h, w, &column, &row, &pw, &ph))
    return;
  const BYTE value = E.penColor == 1 ? 255 : 0;
  HDC dc = GetDC(window);
  for (int r = row; r < row + ph; r++)
    for (int c = column; c < column + pw; c++) {
      BYTE &px = E.pixels[r * w + c];
      // Cells that already have the colour are skipped, which saves redrawing where the pen
      // squares of a drag overlap.
      if (px == value)
        continue;
      px = value;
      FillCell(dc, c, r, cw, ch, value);
    }
  ReleaseDC(window, dc);
}

LRESULT Create(HWND window) {
  E.undo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SHAPEEDIT_UNDO_BYTES);
  LPBYTE strip = E.image > 0 ? BufLockStrip(E.image, 0, BUF_READWRITE) : nullptr;
  // Either both resources are held or neither: whichever was obtained is released again. The -1
  // makes CreateWindow return null, which ends the dialog.
  if (!E.undo || !strip || BufLockError(strip)) {
    if (strip && !BufLockError(strip))
      BufUnlockStrip(E.image, 0);
    if (E.undo)
      GlobalFree(E.undo);
    E.undo = 0;
    return -1;
  }
  E.pixels = strip;
  E.undoBytes = (LPBYTE)GlobalLock(E.undo);
  E.window = window;
  return 0;
}

void ReleaseStrip(void) {
  // Clearing E.pixels makes a second call harmless: WM_CLOSE releases the strip, and the
  // WM_DESTROY that follows must not unlock it again.
  if (E.pixels)
    BufUnlockStrip(E.image, 0);
  E.pixels = nullptr;
}

void Destroy(void) {
  // The lock and the undo block go, but the image itself stays, because ShapeEditRun decides after
  // the dialog whether to keep or free it.
  ReleaseStrip();
  if (E.undo) {
    GlobalUnlock(E.undo);
    GlobalFree(E.undo);
  }
  E.undo = 0;
  E.undoBytes = nullptr;
  E.window = 0;
  E.drawing = FALSE;
}

void Undo(HWND window) {
  if (!E.undoBytes || !E.pixels)
    return;
  const size_t n = (size_t)ShapeWidth() * ShapeHeight();
  // The block holds the undo copy in its first n bytes and the swap area in the next n, so 2n must
  // fit in SHAPEEDIT_UNDO_BYTES. A 24 x 24 shape uses 576 + 576. Exchanging the two states is what
  // makes a second undo redo.
  LPBYTE copy = E.undoBytes, swap = E.undoBytes + n;
  std::memcpy(swap, E.pixels, n);
  std::memcpy(E.pixels, copy, n);
  std::memcpy(copy, swap, n);
  InvalidateRect(window, nullptr, FALSE);
  ShapeEditRefreshPreview(window);
}

void ButtonDown(HWND window, POINT p, BOOL right) {
  // The right button paints white for this stroke only; ButtonUp puts the saved colour back.
  if (right) {
    E.savedColor = E.penColor;
    E.penColor = 1;
  }
  E.last = p;
  RECT screen;
  GetWindowRect(window, &screen);
  // Confining the cursor and capturing the mouse keep the drag in this window, so that it also
  // receives the button release.
  ClipCursor(&screen);
  SetCapture(window);
  E.drawing = TRUE;
  if (E.undoBytes && E.pixels) {
    // The copy is taken before the first cell changes, so one undo takes back the whole stroke.
    std::memcpy(E.undoBytes, E.pixels, (size_t)ShapeWidth() * ShapeHeight());
    EnableWindow(GetDlgItem(GetParent(window), kUndoItem), TRUE);
  }
  ApplyPen(window, p);
  ShapeEditRefreshPreview(window);
}

void MouseMove(HWND window, POINT p) {
  if (!E.drawing)
    return;
  // ShapeEditInterpolate sends WM_MOUSEMOVE to this same window. The flag makes those nested calls
  // just paint their point, without interpolating again, and the preview is redrawn once for the
  // batch.
  if (!E.between) {
    E.between = TRUE;
    ShapeEditInterpolate(window, E.last, p, 1);
    E.between = FALSE;
    ShapeEditRefreshPreview(window);
  }
  E.last = p;
  ApplyPen(window, p);
}

void ButtonUp(BOOL right) {
  if (right)
    E.penColor = E.savedColor;
  if (E.drawing) {
    ClipCursor(nullptr);
    ReleaseCapture();
    E.drawing = FALSE;
  }
}

// The casts to short keep the sign, since a point on the border or outside has negative client
// coordinates.
POINT PointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

} // namespace

LRESULT CALLBACK WNDPROCSHAPEEDIT(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    if (Create(window) < 0)
      return -1;
    break;
  // Control goes on to DefWindowProc, which destroys the window on WM_CLOSE.
  case WM_CLOSE: ReleaseStrip(); break;
  case WM_DESTROY: Destroy(); break;
  case WM_PAINT: Paint(window); return 0;
  case WM_COMMAND:
    if (wParam == SHAPEEDIT_CMD_UNDO)
      Undo(window);
    return 0;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN: ButtonDown(window, PointOf(lParam), message == WM_RBUTTONDOWN); return 0;
  case WM_MOUSEMOVE: MouseMove(window, PointOf(lParam)); return 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP: ButtonUp(message == WM_RBUTTONUP); return 0;
  default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

short ShapeEditClipPen(short height, short width, short FAR *column, short FAR *row, short FAR *penWidth,
                       short FAR *penHeight) {
  // Cells before the edge are cut by moving the start and shrinking the size together: row -2 with
  // height 5 becomes row 0 with height 3. At the far edge only the size shrinks: column 22 of 24
  // with width 5 keeps 2. The caller's values change only when 1 is returned.
  short c = *column, r = *row, pw = *penWidth, ph = *penHeight;
  while (r < 0) {
    r++;
    ph--;
  }
  if (ph <= 0 || r >= height)
    return 0;
  if (ph > height - r)
    ph = (short)(height - r);
  while (c < 0) {
    c++;
    pw--;
  }
  if (pw <= 0 || c >= width)
    return 0;
  if (pw > width - c)
    pw = (short)(width - c);
  *column = c, *row = r, *penWidth = pw, *penHeight = ph;
  return 1;
}

short ShapeEditInterpolate(HWND window, POINT from, POINT to, short step) {
  if (step < 1)
    step = 1;
  const int ax = to.x > from.x ? to.x - from.x : from.x - to.x;
  const int ay = to.y > from.y ? to.y - from.y : from.y - to.y;
  const int sx = to.x < from.x ? -1 : 1, sy = to.y < from.y ? -1 : 1;
  const BOOL alongX = ay < ax;
  const int major = alongX ? ax : ay, minor = alongX ? ay : ax;
  if (major < step)
    return 0;
  // The longer axis advances every pass, and the error sum e decides when the shorter one follows.
  // From 0, 0 to 4, 2 with step 1 the points sent are 1, 1 then 2, 1 then 3, 2. Neither end is
  // sent: the start was painted earlier, and MouseMove paints the end.
  int x = from.x, y = from.y, e = major / 2;
  for (int i = 0; i < major; i++) {
    if (i >= step && i % step == 0)
      SendMessage(window, WM_MOUSEMOVE, 0, MAKELONG((WORD)x, (WORD)y));
    e += minor;
    if (e >= major) {
      e -= major;
      if (alongX)
        y += sy;
      else
        x += sx;
    }
    if (alongX)
      x += sx;
    else
      y += sy;
  }
  return 1;
}

void ShapeEditRefreshPreview(HWND window) {
  HWND dialog = GetParent(window);
  if (!dialog || E.image <= 0)
    return;
  RECT area;
  // Item 122 shrunk by one pixel is the same area the dialog's own paint uses, so drawing here
  // directly, without invalidating, lands exactly on it.
  GetWindowRect(GetDlgItem(dialog, 122), &area);
  MapWindowPoints(0, dialog, (LPPOINT)&area, 2);
  InflateRect(&area, -1, -1);
  HDC dc = GetDC(dialog);
  ShapeDrawImage(FALSE, dc, E.image, &area);
  ReleaseDC(dialog, dc);
}
