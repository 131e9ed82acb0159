/* Rotating a document's whole image in its view: the quarter and half
 * turns exchange or keep the size, another angle gives the turned frame's
 * size with the background round the image, and the document takes the
 * result. */
#include "resample.h"
#include "xform.h"

#include "color.h"

#include "viewfixture.h"

#include <cstring>

namespace {

class RotateImageTest : public ViewFrameTest {};

TEST_F(RotateImageTest, TheDocumentTakesTheTurnedImage) {
  struct Case {
    short angle;
    short width, height;
  };
  for (const Case &c : {Case{90, 20, 30}, Case{-90, 20, 30}, Case{180, 30, 20}, Case{17, 0, 0}}) {
    HWND view = Open(30, 20, "cat.tif", DOC_GRAY);
    short doc = ViewGetDocId(view);
    short image = DocGetAttr(doc, 16);
    /* The corners take the background colour. */
    ColorState.bg = RGB(255, 255, 255);
    ColorState.bgGray = 255;
    ROWCURSOR wc;
    BufOpenRows(image, 0, BUF_WRITEONLY, -1, &wc);
    for (short y = 0; y < 20; y++)
      std::memset(BufSeekRow(&wc, y), 100, 30);
    BufCloseRows(&wc);
    XFRECT r = {0, 0, 30, 20};
    XFPOINT p[4];
    XformRotateCorners(&r, p, 15, MAKELONG(c.angle, 10));
    short x0 = 32767, y0 = 32767, x1 = -32767, y1 = -32767;
    for (const XFPOINT &q : p) {
      x0 = std::min(x0, q.x);
      y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x);
      y1 = std::max(y1, q.y);
    }
    ASSERT_EQ(XformRotateImage(view, MAKELONG(x1, y1), MAKELONG(x0, y0), c.angle), 1) << c.angle;
    short now = DocGetAttr(doc, 16);
    EXPECT_NE(now, image);
    short w = c.width ? c.width : (short)(x1 - x0 + 1), h = c.height ? c.height : (short)(y1 - y0 + 1);
    EXPECT_EQ(BufGetInfo(now, 1), w) << c.angle;
    EXPECT_EQ(BufGetInfo(now, 2), h) << c.angle;
    if (c.angle == 17) {
      /* The background at a corner, the image at the centre. */
      ROWCURSOR rc;
      BufOpenRows(now, 0, BUF_READ, -1, &rc);
      EXPECT_EQ(BufSeekRow(&rc, 0)[0], 255);
      EXPECT_EQ(BufSeekRow(&rc, (short)(h / 2))[w / 2], 100);
      BufCloseRows(&rc);
    }
    SendMessage(view, WM_CLOSE, 0, 0);
  }
}

} // namespace
