/* Progressive display: rows drawn into a real view's canvas as they are
 * handed over, read back from the screen. Each row r of the fed image is
 * gray 3 r, so a display row shows which image row it came from. */
#include "openfixture.h"

#include "bufstore.h"
#include "doc.h"
#include "progressive.h"
#include "zoom.h"

#include <memory>
#include <vector>

namespace {

class ProgressiveTest : public OpenViewTest {
protected:
  /* A view of a uniform gray image, painted and idle. */
  HWND View(short width, short height) {
    HoldClient();
    DocCurrent = DocCreateWithBuffer(8, width, height, 1, 4, BUF_CREATE_UNIFORM, 72.0f, 72.0f, 0, DOC_GRAY);
    EXPECT_GT(DocCurrent, 0);
    HWND view = ViewCreateForDoc("rows.tif");
    lvt::RunUntilIdle();
    return view;
  }
  /* Rows r = first, first + step, ... handed over, each an exact heap
   * block of width bytes of gray 3 r. */
  static void Feed(short width, short first, short last, short step) {
    for (short r = first; step > 0 ? r <= last : r >= last; r = (short)(r + step)) {
      std::unique_ptr<BYTE[]> row(new BYTE[width]);
      std::fill(row.get(), row.get() + width, (BYTE)(3 * r));
      FileProgressiveRow(row.get(), r);
    }
  }
  static int GrayAt(HWND canvas, int x, int y) { return GetRValue(lvt::PixelAt(canvas, x, y)); }
};

/* At 1:4 display rows 0, 1, 2 show image rows 0, 4, 8; top-down and
 * bottom-up sources give the same picture, each batch drawn top-down. */
TEST_F(ProgressiveTest, AReducedViewShowsEveryFactorthRowFromEitherEnd) {
  for (short mode : {PROG_TOPDOWN, PROG_BOTTOMUP}) {
    SCOPED_TRACE(mode);
    HWND view = View(64, 80);
    ASSERT_TRUE(IsWindow(view));
    ZoomApplyReduction(view, 4);
    lvt::RunUntilIdle();
    HWND canvas = Canvas(view);
    ASSERT_EQ(FileProgressiveBegin(view, 8, mode), 1);
    ASSERT_TRUE(FileProgressiveRunning());
    if (mode == PROG_TOPDOWN)
      Feed(64, 0, 79, 1);
    else
      Feed(64, 79, 0, -1);
    EXPECT_EQ(FileProgressiveEnd(), 1);
    for (int d = 0; d < 20; d++)
      EXPECT_EQ(GrayAt(canvas, 5, d), 12 * d) << "display row " << d;
    EXPECT_TRUE(FileProgressiveDrewAll);
    ViewWnd.closingAll = TRUE;
    SendMessage(view, WM_CLOSE, 0, 0);
    ViewWnd.closingAll = FALSE;
  }
}

/* A magnifying view takes no rows; the end asks for one full repaint. */
TEST_F(ProgressiveTest, AMagnifiedViewIsRepaintedAtTheEndInstead) {
  HWND view = View(64, 48);
  if (LPVIEWRECORD v = ViewLock(view)) {
    v->zoomMode = ZOOM_MAGNIFY;
    v->zoomFactor = 2;
    ViewUnlock(view);
  }
  ValidateRect(Canvas(view), nullptr);
  EXPECT_EQ(FileProgressiveBegin(view, 8, PROG_TOPDOWN), 0);
  EXPECT_FALSE(FileProgressiveRunning());
  Feed(64, 0, 47, 1);
  EXPECT_EQ(FileProgressiveEnd(), 0);
  EXPECT_TRUE(Unpainted(Canvas(view)));
}

/* A 100-pixel image on a 900-pixel canvas: each row is read to its end and
 * no further, and the canvas right of the image keeps what it showed. */
TEST_F(ProgressiveTest, ACanvasWiderThanTheImageTakesOnlyTheRowsPixels) {
  HWND view = View(100, 40);
  HWND canvas = Canvas(view);
  MoveWindow(canvas, 0, 0, 900, 40, FALSE);
  HDC dc = GetDC(canvas);
  RECT all = {0, 0, 900, 40};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(canvas, dc);
  ValidateRect(canvas, nullptr);
  ASSERT_EQ(FileProgressiveBegin(view, 8, PROG_TOPDOWN), 1);
  Feed(100, 0, 39, 1);
  EXPECT_EQ(FileProgressiveEnd(), 1);
  EXPECT_EQ(GrayAt(canvas, 99, 10), 30);
  EXPECT_EQ(lvt::PixelAt(canvas, 100, 10), RGB(255, 0, 0));
  EXPECT_EQ(lvt::PixelAt(canvas, 101, 39), RGB(255, 0, 0));
  EXPECT_FALSE(FileProgressiveDrewAll) << "the canvas is not covered";
}

/* 1-bit rows scrolled by a pixel count that is no multiple of 8 are read
 * from that pixel on. */
TEST_F(ProgressiveTest, OneBitRowsStartAtTheScrolledPixel) {
  HoldClient();
  DocCurrent = DocCreateWithBuffer(1, 800, 16, 1, 4, BUF_CREATE_UNIFORM, 72.0f, 72.0f, 0, DOC_BW);
  HWND view = ViewCreateForDoc("bits.tif");
  lvt::RunUntilIdle();
  if (LPVIEWRECORD v = ViewLock(view)) {
    v->zoomMode = ZOOM_ACTUAL;
    v->zoomFactor = 1;
    v->scrollX = 3;
    ViewUnlock(view);
  }
  ASSERT_EQ(FileProgressiveBegin(view, 1, PROG_NOBATCH), 1);
  std::vector<BYTE> row(100, 0xFF);
  row[0] = 0xEF; /* pixel 3 black, the rest white */
  FileProgressiveRow(row.data(), 0);
  FileProgressiveEnd();
  HWND canvas = Canvas(view);
  EXPECT_EQ(lvt::PixelAt(canvas, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(lvt::PixelAt(canvas, 1, 0), RGB(255, 255, 255));
}

} // namespace
