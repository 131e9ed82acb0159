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

StandinRecord Standins = {0};

void DbgTrace(short code) { Standins.lastTrace = code; }

short VmCheckFileWritable(LPCSTR path) {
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
  StandinMenu.marqueeShown = TRUE;
}

/* The status bar's neighbours (see standins.h). */
short SelFixedSizeReadout;
SelFixedReadoutRec SelFixedReadout;
short PrintJobActive;
void StatusStandinReset(void) {
  SelFixedSizeReadout = 0;
  SelFixedReadout = SelFixedReadoutRec{};
  PrintJobActive = 0;
}

short PrinterResX(void) { return 300; }


/* Saving's calls into later issues; see standins.h. */

short PrintResampleNearest(short source, short target, short) {
  short sw = 0, sh = 0, sb = 0, tw = 0, th = 0, tb = 0;
  if (BufGetSize(source, &sw, &sh, &sb) != 1 || BufGetSize(target, &tw, &th, &tb) != 1 ||
      BufGetInfo(source, 0) != BufGetInfo(target, 0) || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
    return 0;
  short bits = BufGetInfo(source, 0);
  ROWCURSOR in{}, out{};
  if (BufOpenRows(source, 0, BUF_READ, -1, &in) != 1)
    return 0;
  if (BufOpenRows(target, 0, BUF_WRITEONLY, -1, &out) != 1) {
    BufCloseRows(&in);
    return 0;
  }
  short r = 1;
  for (short y = 0; y < th && r == 1; y++) {
    LPBYTE dst = BufSeekRow(&out, y);
    LPBYTE src = dst ? BufSeekRow(&in, (short)((long)y * sh / th)) : nullptr;
    if (!src) {
      r = 0;
      break;
    }
    for (short x = 0; x < tw; x++) {
      long sx = (long)x * sw / tw;
      if (bits == 1) {
        BYTE bit = (BYTE)((src[sx / 8] >> (7 - sx % 8)) & 1);
        dst[x / 8] = (BYTE)((dst[x / 8] & ~(0x80 >> (x % 8))) | (bit << (7 - x % 8)));
      } else {
        std::memcpy(dst + (long)x * sb, src + sx * sb, (size_t)sb);
      }
    }
  }
  BufCloseRows(&out);
  BufCloseRows(&in);
  return r;
}

/* The tool palette's icons (see standins.h): black, white and restore at
 * the size of the colour window's icon rectangles (16 x 13 large, 12 x 10
 * small icons), then the swap icon, on row 0 of a bitmap of their own. */
namespace {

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
  HBITMAP icons = CreateCompatibleBitmap(screen, 4 * w, h);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, icons);
  RECT all{0, 0, 4 * w, h};
  FillRect(dc, &all, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  const int bw = w * 5 / 8, bh = h * 2 / 3, bx = (w - bw) / 2, by = (h - bh) / 2;
  IconBox(dc, bx, by, bw, bh, RGB(0, 0, 0));
  IconBox(dc, w + bx, by, bw, bh, RGB(255, 255, 255));
  IconBox(dc, 2 * w + w / 3, h / 3, w / 2, h / 2 + 1, RGB(255, 255, 255));
  IconBox(dc, 2 * w + 2, 1, w / 2, h / 2 + 1, RGB(0, 0, 0));
  const int l = 3 * w + 2, r = 4 * w - 3, t = 2, b = h * 3 / 4;
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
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
  if (!icons[small])
    icons[small] = small ? DrawIcons(12, 10) : DrawIcons(16, 13);
  return icons[small];
}

/* Printing (see standins.h). */
short PrintMode;
BOOL PrintCmykFourPages;

/* The brush tools' pointer read-out (see standins.h). */



short HtBuildScreenCell(short, short, short, short) { return 0; }

PrintTransferRec PrintTransfer;

