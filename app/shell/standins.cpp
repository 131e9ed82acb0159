/* Least stand-ins; see standins.h. */
#include "standins.h"

#include "resample.h"
#include "progstandins.h"

#include "bufstore.h"
#include "undo.h"
#include "viewwnd.h"

#include "appstate.h"
#include "docstandins.h"
#include "fopen.h"
#include "inihelpers.h"
#include "select.h"

#include "msgbox.h"
#include "render.h"
#include "tooldisp.h"
#include "view.h"
#include "color.h"
#include "docrows.h"
#include "prefsettings.h"
#include "status.h"
#include "../res/resource.h"

#include <cstring>

// Answers a few small services from global records that other code can read or set and that the
// reset functions put back to fixed values. It also tests whether a file can be written, and draws
// the colour window's four icons into a bitmap that is built on first use and then kept for each
// icon size.
StandinRecord Standins = {0};

void DbgTrace(short code) { Standins.lastTrace = code; }

short VmCheckFileWritable(LPCSTR path) {
  // _lopen opens an existing file and creates none, so a path without a file fails as well. The
  // path is set as message context before the box and cleared after it.
  HFILE f = _lopen(path, WRITE | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) {
    MsgSetFileContext(path);
    MsgBoxById(0, IDS_CANNOTCREATE, 0, 0);
    MsgClearFileContext();
    return 0;
  }
  _lclose(f);
  return 1;
}

BOOL AppWindowsIsDebug(void) { return FALSE; }

void StandinReset(void) {
  Standins = StandinRecord{};
  VmFreeResourcesOverride = -1;
}

/* The menu state's stand-ins; see standins.h. */
StandinMenuRecord StandinMenu;

BOOL SelMarqueeShown(void) { return StandinMenu.marqueeShown; }


void StandinMenuReset(void) {
  StandinMenu = StandinMenuRecord{};
  // Clearing the record leaves this FALSE, so it has to be set after the line above.
  StandinMenu.marqueeShown = TRUE;
}

/* The status bar's neighbours (see standins.h). */
short SelFixedSizeReadout;
SelFixedReadoutRec SelFixedReadout;
void StatusStandinReset(void) {
  SelFixedSizeReadout = 0;
  SelFixedReadout = SelFixedReadoutRec{};
}

/* The tool palette's icons (see standins.h): black, white and restore at
 * the size of the colour window's icon rectangles (16 x 13 large, 12 x 10
 * small icons), then the swap icon, on row 0 of a bitmap of their own. */
namespace {

// Rectangle leaves out its right and bottom edges, so the box with its black border covers exactly
// w by h pixels. The brush is deselected before it is deleted.
void IconBox(HDC dc, int x, int y, int w, int h, COLORREF fill) {
  HBRUSH b = CreateSolidBrush(fill);
  HGDIOBJ oldBrush = SelectObject(dc, b);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, x, y, x + w, y + h);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(b);
}

HBITMAP DrawIcons(int w, int h) {
  HDC screen = GetDC(0), dc = CreateCompatibleDC(screen);
  // Made from the screen DC, because a new memory DC is monochrome and would give a bitmap without
  // colours.
  HBITMAP icons = CreateCompatibleBitmap(screen, 4 * w, h);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, icons);
  RECT all{0, 0, 4 * w, h};
  FillRect(dc, &all, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  const int bw = w * 5 / 8, bh = h * 2 / 3, bx = (w - bw) / 2, by = (h - bh) / 2;
  IconBox(dc, bx, by, bw, bh, RGB(0, 0, 0));
  IconBox(dc, w + bx, by, bw, bh, RGB(255, 255, 255));
  IconBox(dc, 2 * w + w / 3, h / 3, w / 2, h / 2 + 1, RGB(255, 255, 255));
  // The black box is drawn last so that it overlaps the white one: at 16 x 13 they start at (34,
  // 1) and (37, 4), both 8 x 7.
  IconBox(dc, 2 * w + 2, 1, w / 2, h / 2 + 1, RGB(0, 0, 0));
  const int l = 3 * w + 2, r = 4 * w - 3, t = 2, b = h * 3 / 4;
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // LineTo leaves out its end point, hence b + 1 to reach row b.
  MoveTo(dc, l, t), LineTo(dc, r, t), LineTo(dc, r, b + 1);
  MoveTo(dc, l, t), LineTo(dc, l + 3, t - 2), MoveTo(dc, l, t), LineTo(dc, l + 3, t + 3);
  MoveTo(dc, r, b), LineTo(dc, r - 3, b - 3), MoveTo(dc, r, b), LineTo(dc, r + 3, b - 3);
  SelectObject(dc, pen);
  SelectObject(dc, old);
  DeleteDC(dc);
  return icons;
}

} // namespace

HBITMAP ToolPaletteIconBitmap(short *row) {
  static HBITMAP icons[2];
  const int small = PrefsBlock.icon ? 1 : 0;
  *row = 0;
  // The bitmaps stay cached here and later calls return the same handle, so a caller must not
  // delete it. A failed creation is tried again on the next call.
  if (!icons[small])
    icons[small] = small ? DrawIcons(12, 10) : DrawIcons(16, 13);
  return icons[small];
}

/* The brush tools' pointer read-out (see standins.h). */




