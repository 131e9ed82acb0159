/* The drag's feedback: the zoomed bands of the selection's pixels (at 4:1
 * each pixel and row replicated, at 1:3 every third taken, as the row
 * copiers give them), bands below 64 KB, the outline bitmap of a shaped
 * selection moved without its pixels, and the dashed frame where that
 * bitmap would need more than four screens of pixels. */
#include "editfixture.h"

#include "paint.h"
#include "selmove.h"

#include "rowops.h"

#include <lvtest/desktop.h>

#include <cstring>

namespace {

class DragImageTest : public EditTest {
protected:
  void TearDown() override {
    DragImageFree(DragImage.view);
    EditTest::TearDown();
  }
  static void SetZoom(HWND view, short mode, short factor) {
    LPVIEWRECORD v = ViewLock(view);
    v->zoomMode = mode;
    v->zoomFactor = factor;
    ViewUnlock(view);
  }
  /* The bands' image rows one after another. */
  static std::vector<BYTE> Bands(HGLOBAL DRAGBAND::*part, short bytes) {
    std::vector<BYTE> out;
    for (short i = 0; i < DragImage.blocks; i++) {
      const DRAGBAND &b = DragImage.band[i];
      const size_t n = (size_t)b.rows * DragImage.outWidth * bytes;
      EXPECT_LT(n, 65536u) << "band " << i;
      const BYTE *p = (const BYTE *)GlobalLock(b.*part);
      out.insert(out.end(), p, p + n);
      GlobalUnlock(b.*part);
    }
    return out;
  }
};

/* The rows the row copiers make of the selection's rows: at 4:1 each
 * pixel replicated and each row four times, at 1:3 every third pixel of
 * every third row. */
std::vector<BYTE> Zoomed(const std::vector<BYTE> &part, int w, int h, int bytes, short mode, int f) {
  std::vector<BYTE> out;
  const int ow = mode == ZOOM_MAGNIFY ? w * f : w / f;
  std::vector<BYTE> row((size_t)ow * bytes);
  for (int y = 0; y < h; y += mode == ZOOM_REDUCE ? f : 1) {
    const BYTE *src = part.data() + (size_t)y * w * bytes;
    if (mode == ZOOM_MAGNIFY)
      bytes == 3 ? RowReplicate24(row.data(), src, (WORD)w, (WORD)f) : RowReplicate8(row.data(), src, (WORD)w, (WORD)f);
    else
      bytes == 3 ? RowPick24(row.data(), src, (WORD)ow, (WORD)f) : RowPick8(row.data(), src, (WORD)ow, (WORD)f);
    for (int k = 0; k < (mode == ZOOM_MAGNIFY ? f : 1); k++)
      out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

TEST_F(DragImageTest, TheBandsHoldTheZoomedPixels) {
  const struct {
    const char *name;
    short type, mode, factor;
    bool mask;
    short x, y, w, h;
    bool none;
  } cases[] = {
      {"RGB at 4:1", DOC_RGB, ZOOM_MAGNIFY, 4, false, 5, 3, 40, 30, false},
      {"gray at 4:1", DOC_GRAY, ZOOM_MAGNIFY, 4, false, 5, 3, 40, 30, false},
      {"RGB at 1:3", DOC_RGB, ZOOM_REDUCE, 3, false, 6, 9, 90, 60, false},
      {"gray at 1:3", DOC_GRAY, ZOOM_REDUCE, 3, false, 6, 9, 90, 60, false},
      {"RGB mask at 4:1, three bands", DOC_RGB, ZOOM_MAGNIFY, 4, true, 2, 2, 50, 30, false},
      {"RGB mask at 4:1, ten bands of two blocks: the frame", DOC_RGB, ZOOM_MAGNIFY, 4, true, 2, 2, 100, 60, true},
      {"RGB at 1:1, many bands", DOC_RGB, ZOOM_ACTUAL, 1, false, 0, 0, 200, 150, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const short W = 200, H = 150, bytes = Bytes(c.type);
    std::vector<BYTE> px = Picture(W, H, bytes);
    HWND view = Open(c.type, W, H, px);
    SetZoom(view, c.mode, c.factor);
    std::vector<BYTE> mask;
    for (int i = 0; c.mask && i < c.w * c.h; i++)
      mask.push_back((BYTE)((i * 7) % 256));
    Select(view, c.x, c.y, c.w, c.h, mask);
    DragImagePrepare(view, (HWND)ViewGetInfo(view, 7), TRUE);
    if (c.none) {
      EXPECT_EQ(DragImage.blocks, 0);
      DocClose(Doc(view));
      continue;
    }
    ASSERT_GT(DragImage.blocks, 0);
    EXPECT_EQ(DragImage.isMask, c.mask);
    const std::vector<BYTE> part = Crop(px, W, bytes, c.x, c.y, c.w, c.h);
    EXPECT_EQ(Bands(&DRAGBAND::image, bytes), Zoomed(part, c.w, c.h, bytes, c.mode, c.factor));
    if (c.mask) {
      EXPECT_GT(DragImage.blocks, 1);
      EXPECT_EQ(Bands(&DRAGBAND::mask, 1), Zoomed(mask, c.w, c.h, 1, c.mode, c.factor));
    }
    DragImageFree(view);
    EXPECT_EQ(DragImage.blocks, 0);
    DocClose(Doc(view));
  }
}

/* During a drag with the pixels the canvas shows them at the dragged
 * place, a mask's unselected pixels showing the image under that place. */
TEST_F(DragImageTest, TheCanvasShowsThePixelsWhereTheyAreDragged) {
  const short W = 64, H = 48;
  const std::vector<BYTE> px = Picture(W, H, 3);
  HWND view = Open(DOC_RGB, W, H, px);
  std::vector<BYTE> mask;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++)
      mask.push_back((x - 10) * (x - 10) + (y - 10) * (y - 10) < 64 ? 255 : x < 3 ? 100 : 0);
  Select(view, 8, 8, 20, 20, mask);
  const short saved = ToolCurrent.tool;
  ToolCurrent.tool = TOOL_MOVE;
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  auto mouse = [&](UINT message, POINT image, WPARAM keys) {
    POINT c = image;
    SelImageToClient(view, &c, 1);
    SelMoveToolMouse(canvas, message, keys, MAKELONG(c.x, c.y), MAKELONG(image.x, image.y));
  };
  mouse(WM_LBUTTONDOWN, POINT{18, 18}, MK_LBUTTON);
  ASSERT_GT(DragImage.blocks, 0);
  mouse(WM_MOUSEMOVE, POINT{24, 20}, MK_LBUTTON);
  mouse(WM_MOUSEMOVE, POINT{30, 22}, MK_LBUTTON);
  const lvt::Pixels shown = lvt::WindowPixels(canvas);
  int selected = 0, under = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      POINT c = {8 + 12 + x, 8 + 4 + y};
      SelImageToClient(view, &c, 1);
      const bool in = mask[(size_t)y * 20 + x] >= 128;
      const size_t at = in ? ((size_t)(8 + y) * W + 8 + x) * 3 : ((size_t)(12 + y) * W + 20 + x) * 3;
      const uint32_t want = (uint32_t)px[at] << 16 | (uint32_t)px[at + 1] << 8 | px[at + 2];
      EXPECT_EQ(shown.At(c.x, c.y), want) << x << ", " << y;
      (in ? selected : under)++;
    }
  EXPECT_GT(selected, 100);
  EXPECT_GT(under, 100);
  mouse(WM_LBUTTONUP, POINT{30, 22}, 0);
  EXPECT_EQ(DragImage.blocks, 0);
  EXPECT_EQ(Rec(view).selX, 20);
  ToolCurrent.tool = saved;
  ToolDragActive = FALSE;
  SelMove = SELMOVEDRAG{};
  DocClose(Doc(view));
}

/* A lifted floating image is the source and stays off the canvas during
 * the drag; the view gets it back at the end. */
TEST_F(DragImageTest, ALiftedFloatingImageIsHiddenDuringTheDrag) {
  HWND view = Open(DOC_RGB, 32, 24, Picture(32, 24, 3));
  Select(view, 4, 4, 10, 8);
  ASSERT_EQ(FloatMakeFromSelection(view), 1);
  const short floating = Rec(view).floating;
  DragImagePrepare(view, (HWND)ViewGetInfo(view, 7), TRUE);
  EXPECT_EQ(DragImage.source, floating);
  EXPECT_EQ(Rec(view).floating, -1);
  DragImageFree(view);
  EXPECT_EQ(Rec(view).floating, floating);
  DocClose(Doc(view));
}

/* Without its pixels a shaped selection shows its outline from a 1-bit
 * bitmap; a rectangle, or an outline bitmap above four screens of pixels
 * (a 2,000-pixel selection at 16:1), shows the dashed frame. */
TEST_F(DragImageTest, TheOutlineBitmapOrTheFrame) {
  const struct {
    const char *name;
    short mode, factor, w, h;
    bool shaped, bitmap;
  } cases[] = {
      {"ellipse-like mask at 1:1", ZOOM_ACTUAL, 1, 60, 40, true, true},
      {"mask at 4:1", ZOOM_MAGNIFY, 4, 60, 40, true, true},
      {"rectangle", ZOOM_ACTUAL, 1, 60, 40, false, false},
      {"2,000 pixels at 16:1", ZOOM_MAGNIFY, 16, 2000, 2000, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HWND view = Open(DOC_GRAY, 2000, 2000, std::vector<BYTE>((size_t)2000 * 2000, 128));
    SetZoom(view, c.mode, c.factor);
    std::vector<BYTE> mask;
    for (int y = 0; c.shaped && y < c.h; y++)
      for (int x = 0; x < c.w; x++)
        mask.push_back(4LL * (x - c.w / 2) * (x - c.w / 2) * c.h * c.h + 4LL * (y - c.h / 2) * (y - c.h / 2) * c.w * c.w <
                               (long long)c.w * c.w * c.h * c.h
                           ? 255
                           : 0);
    Select(view, 0, 0, c.w, c.h, mask);
    DragImagePrepare(view, (HWND)ViewGetInfo(view, 7), FALSE);
    EXPECT_EQ(DragImage.blocks, 0);
    EXPECT_EQ(DragImage.bitmap != 0, c.bitmap);
    if (c.bitmap) {
      EXPECT_EQ(DragImage.bitmapWidth, c.w * c.factor + 1);
      std::vector<BYTE> bits((size_t)((DragImage.bitmapWidth + 15) / 16 * 2) * DragImage.bitmapHeight);
      GetBitmapBits(DragImage.bitmap, (LONG)bits.size(), bits.data());
      const size_t stride = (DragImage.bitmapWidth + 15) / 16 * 2;
      auto at = [&](int x, int y) { return (bits[y * stride + x / 8] >> (7 - x % 8)) & 1; };
      const int cy = c.h / 2 * c.factor, cx = c.w / 2 * c.factor;
      EXPECT_EQ(at(cx, cy), 0) << "the inside is clear";
      int set = 0;
      for (int x = 0; x < DragImage.bitmapWidth; x++)
        set += at(x, cy);
      EXPECT_EQ(set, 2) << "one edge pixel on each side of the middle row";
    }
    DragImageFree(view);
    DocClose(Doc(view));
  }
}

} // namespace
