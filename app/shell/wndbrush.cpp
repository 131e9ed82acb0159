/* The MDI background brushes of [UI] MDIBackgnd: stock brushes, the
 * "18% Gray" solid brush and the "Diagonal Pattern" brush of bitmap 200.
 * The two brushes of the program's own are made once and kept, since the
 * image windows paint with whichever is current. */
#include "uihelpers.h"

#include "appinstance.h"
#include "prefsettings.h"

HBRUSH WndBackgroundBrush;

namespace {

const WORD kPatternBitmap = 200;
const COLORREF kGray18 = RGB(99, 99, 99);

HBRUSH gGray18;
HBRUSH gPattern;

HBRUSH Stock(int which) { return (HBRUSH)GetStockObject(which); }

HBRUSH Gray18() {
  if (!gGray18)
    gGray18 = CreateSolidBrush(kGray18);
  return gGray18 ? gGray18 : Stock(DKGRAY_BRUSH);
}

} // namespace

HBRUSH WndPatternBrush(void) {
  if (gPattern)
    return gPattern;
  HBITMAP bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(kPatternBitmap));
  if (!bitmap)
    return 0;
  gPattern = CreatePatternBrush(bitmap);
  DeleteObject(bitmap);
  return gPattern;
}

HBRUSH WndMdiBackgroundBrush(void) {
  HBRUSH brush;
  switch (PrefsBlock.mdiBackground) {
  case 0: brush = Stock(WHITE_BRUSH); break;
  case 1: brush = Stock(LTGRAY_BRUSH); break;
  case 2: brush = Stock(GRAY_BRUSH); break;
  case 3: brush = Gray18(); break;
  case 4: brush = Stock(DKGRAY_BRUSH); break;
  case 5: brush = Stock(BLACK_BRUSH); break;
  default:
    brush = WndPatternBrush();
    if (!brush)
      brush = Stock(GRAY_BRUSH);
    break;
  }
  WndBackgroundBrush = brush;
  return brush;
}
