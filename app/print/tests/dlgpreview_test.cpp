/* The Print dialog's preview: the reduced copy made at opening (a
 * duplicate for a small image, nearest-neighbour columns for a large one),
 * Negative on an indexed image, Emulsion Down, and the marks and bars
 * where the layout puts them, read back from the dialog's pixels. */
#include "dlgprintfixture.h"

#include "units.h"

#include <cstring>

namespace {

using PrintPreviewTest = PrintDialogTest;

/* The bytes of a buffer's row (one byte a pixel for one-bit rows). */
std::vector<BYTE> Row(short buffer, short y) {
  ROWCURSOR c;
  std::vector<BYTE> out;
  short bits = BufGetInfo(buffer, 0), width = BufGetInfo(buffer, 1);
  // One-bit rows are opened widened, which gives one byte a pixel and lets callers index every
  // depth by pixel. A failed open returns an empty vector, and there is no cursor to close then.
  if (BufOpenRows(buffer, y, BUF_READ | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &c) != 1)
    return out;
  // A null row also leaves the vector empty, but the cursor was opened and is still closed below.
  if (LPBYTE p = BufSeekRow(&c, y))
    out.assign(p, p + width * (bits == 1 ? 1 : bits / 8));
  BufCloseRows(&c);
  return out;
}

TEST_F(PrintPreviewTest, SmallImageIsDuplicatedLargeOneSampled) {
  // In row 7, the one compared below, the values run from 7 at the left to 39 * 6 + 7 = 241 at the
  // right without wrapping, so a shifted or resampled column would show.
  OpenImage(DOC_GRAY, 40, 30, 72, "small.tif (1:1)", [](int x, int y, BYTE *p) { *p = (BYTE)(x * 6 + y); });
  short doc = ViewGetDocId(ViewActiveWindow());
  Run({[&](HWND d) {
    const PrintPreviewState &p = PrintPreviewData;
    EXPECT_EQ(BufGetInfo(p.source, 1), 40) << "not resampled";
    EXPECT_EQ(BufGetInfo(p.source, 2), 30);
    EXPECT_NE(p.source, DocGetAttr(doc, 16)) << "a copy, not the document's own buffer";
    EXPECT_EQ(Row(p.source, 7), Row(DocGetAttr(doc, 16), 7));
    Press(d, IDCANCEL);
  }});

  /* Columns 0..999 numbered in red (low byte) and green (high byte). */
  OpenImage(DOC_RGB, 1000, 120, 72, "wide.tif (1:4)", [](int x, int, BYTE *p) {
    // Two bytes are needed because 1000 columns do not fit in one. Column 999 becomes 231 in red
    // and 3 in green.
    p[0] = (BYTE)x;
    p[1] = (BYTE)(x >> 8);
    p[2] = 0;
  });
  Run({[](HWND d) {
    const PrintPreviewState &p = PrintPreviewData;
    short w = BufGetInfo(p.source, 1);
    LONG fw = p.frame.right - p.frame.left;
    // The width may fall one pixel short of the frame, which leaves room for rounding when the
    // reduced size is worked out.
    EXPECT_TRUE(w >= fw - 1 && w <= fw) << "reduced to the frame's width " << fw << ": " << w;
    std::vector<BYTE> row = Row(p.source, 0);
    // The step is taken from the width the preview really got, not from the frame, since the two
    // may differ by one. With a width of 250 it would be 1024, and column 10 would have to show
    // source column 10 * 1024 >> 8 = 40.
    DWORD step = 1000u * 256u / (DWORD)w;
    for (short i = 0; i < w; i++) {
      int column = row[i * 3] | row[i * 3 + 1] << 8;
      ASSERT_EQ(column, (int)(i * step >> 8)) << "column " << i << " of " << w;
    }
    Press(d, IDCANCEL);
  }});
}

TEST_F(PrintPreviewTest, PreviewButtonFoldsTheDialogAtTheMarker) {
  OpenImage(DOC_GRAY, 40, 30, 72);
  Run({[](HWND d) {
    RECT full, folded, marker, again;
    GetWindowRect(d, &full);
    // The marker is measured before the fold, in screen coordinates like the window itself, so the
    // two right edges can be compared directly.
    GetWindowRect(GetDlgItem(d, PRINT_ID_FOLD), &marker);
    Press(d, PRINT_ID_PREVIEW);
    GetWindowRect(d, &folded);
    EXPECT_FALSE(PrintPreviewData.shown);
    EXPECT_EQ(folded.right, marker.right) << "folded at the marker's right edge";
    EXPECT_LT(folded.right - folded.left, full.right - full.left);
    EXPECT_TRUE(Enabled(d, PRINT_ID_PREVIEW)) << "the button stays usable";
    Press(d, PRINT_ID_PREVIEW);
    GetWindowRect(d, &again);
    EXPECT_EQ(again.right - again.left, full.right - full.left);
    Press(d, IDCANCEL);
  }});
}

TEST_F(PrintPreviewTest, NegativeOnIndexedComplementsThePalette) {
  REQUIRE_PRINTER();
  // Cleared before the dialog opens, so that the first press of Negative below switches it on and
  // the second switches it off.
  PrintLayout.negative = 0;
  HWND view = OpenImage(DOC_INDEXED, 60, 40, 72, "pal.tif (1:1)", [](int x, int, BYTE *p) { *p = (BYTE)(x % 4); });
  // LOGPALETTE declares room for a single entry. This struct has the same leading fields with four
  // entries behind them, so its address can be passed as a LOGPALETTE.
  struct {
    WORD version = 0x300, count = 4;
    PALETTEENTRY e[4] = {{10, 20, 30, 0}, {200, 0, 0, 0}, {0, 255, 0, 0}, {1, 2, 3, 0}};
  } pal;
  HPALETTE palette = CreatePalette((LOGPALETTE *)&pal);
  // The document gets its palette before the dialog runs, because the preview's own palette is
  // already expected in the first step. The pixels are x % 4, so they use the indexes 0 to 3 and
  // no others.
  TestDocs::Edit(ViewGetDocId(view), [&](DOCRECORD &d) { d.palette = palette; });
  Run({[](HWND d) {
    const PrintPreviewState &p = PrintPreviewData;
    ASSERT_NE(p.palette, 0);
    ASSERT_GT(p.image, 0);
    std::vector<BYTE> before = Row(p.image, 0);
    Press(d, PRINT_ID_NEGATIVE);
    PALETTEENTRY e[4];
    // Each channel is expected as 255 less its old value: 10, 20 and 30 become 245, 235 and 225,
    // and the green of 255 in entry 2 becomes 0. The pixels must not change as well, or the two
    // inversions would cancel out in part.
    ASSERT_EQ(GetPaletteEntries(p.palette, 0, 4, e), 4u);
    EXPECT_EQ(e[0].peRed, 245);
    EXPECT_EQ(e[0].peGreen, 235);
    EXPECT_EQ(e[0].peBlue, 225);
    EXPECT_EQ(e[2].peGreen, 0);
    EXPECT_EQ(Row(p.image, 0), before) << "the indexes stay";
    Press(d, PRINT_ID_NEGATIVE);
    GetPaletteEntries(p.palette, 0, 4, e);
    EXPECT_EQ(e[1].peRed, 200) << "switched off, the palette comes back";
    Press(d, IDCANCEL);
  }});
}

TEST_F(PrintPreviewTest, EmulsionDownMirrorsGrayNegativeComplements) {
  REQUIRE_PRINTER();
  PrintLayout.negative = PrintLayout.emulsionDown = 0;
  // The ramp runs from 0 at column 0 to 255 at column 399. It has no left-right symmetry, so a
  // mirrored row cannot be mistaken for the plain one.
  OpenImage(DOC_GRAY, 400, 100, 100, "ramp.tif (1:1)", [](int x, int, BYTE *p) { *p = (BYTE)(x * 255 / 399); });
  Run({[](HWND d) {
    const PrintPreviewState &p = PrintPreviewData;
    ASSERT_GT(p.image, 0);
    std::vector<BYTE> plain = Row(p.image, 0);
    ASSERT_GT(plain.size(), 4u);
    EXPECT_LT(plain.front(), plain.back()) << "the ramp rises to the right";
    Press(d, PRINT_ID_EMULSION);
    std::vector<BYTE> mirrored = Row(p.image, 0);
    EXPECT_EQ(mirrored, std::vector<BYTE>(plain.rbegin(), plain.rend()));
    // Emulsion Down is still on when Negative is pressed, so the result is compared with the
    // mirrored row and not with the plain one.
    Press(d, PRINT_ID_NEGATIVE);
    std::vector<BYTE> negative = Row(p.image, 0);
    for (size_t i = 0; i < negative.size(); i++)
      ASSERT_EQ(negative[i], (BYTE)~mirrored[i]) << i;
    Press(d, IDCANCEL);
  }});
}

TEST_F(PrintPreviewTest, MarksAndBarsWhereTheLayoutPutsThem) {
  REQUIRE_PRINTER();
  PrintLayout.marks = 0;
  OpenImage(DOC_RGB, 900, 600, 300, "marks.tif (1:1)", [](int x, int y, BYTE *p) {
    p[0] = (BYTE)(x / 4);
    p[1] = (BYTE)(y / 3);
    p[2] = 128;
  });
  Run({[](HWND d) {
    Press(d, PRINT_ID_MARKS);
    UpdateWindow(d);
    // The pixels are read back from the window, so the whole dialog is marked for repainting and
    // painted at once by UpdateWindow. Otherwise the new marks could still be waiting for a paint
    // message when the picture is taken.
    InvalidateRect(d, nullptr, TRUE);
    UpdateWindow(d);
    lvt::SaveWindowPng(d, "print_preview_marks.png", false);
    const PrintPreviewGeometry &g = PrintPreviewData.geo;
    lvt::Pixels px = lvt::WindowPixels(d);
    // The lambda holds px by reference. When px is replaced after the CMYK press, the same lambda
    // reads the new picture.
    auto at = [&](LONG x, LONG y) { return px.At((int)x, (int)y); };
    for (const RECT &r : g.reg) {
      // The size is checked first, since an empty rectangle would make the centre pixel below
      // meaningless.
      ASSERT_GT(r.right - r.left, 2) << "registration marks are shown";
      EXPECT_EQ(at((r.left + r.right) / 2, (r.top + r.bottom) / 2), 0x000000u) << "a black disc";
    }
    /* The top-left crop mark: its vertical line at the right edge. */
    const RECT &tl = g.crop[PRINT_CROP_TL];
    EXPECT_EQ(at(tl.right, tl.top), 0x000000u);
    /* The gray bar runs from black at the left to light at the right. */
    const RECT &bar = g.grayBar;
    ASSERT_GT(bar.right - bar.left, 10);
    // The right edge of a RECT lies just outside it, so right - 2 is the last column but one. Both
    // samples stay clear of the bar's outermost columns.
    uint32_t left = at(bar.left + 1, (bar.top + bar.bottom) / 2), right = at(bar.right - 2, (bar.top + bar.bottom) / 2);
    // The three channels of a gray are equal, so the low byte alone serves as its level.
    EXPECT_LT(left & 0xFF, right & 0xFF) << std::hex << left << " " << right;
    /* The paper outside the block is the window colour. */
    EXPECT_EQ(at(g.paper.left + 2, g.paper.bottom - 3), 0xFFFFFFu);

    /* CMYK four pages adds the colour bars: the patch bar's first patch is
     * yellow, the step bar rises from black at its top. */
    Press(d, PRINT_ID_CMYK);
    InvalidateRect(d, nullptr, TRUE);
    UpdateWindow(d);
    lvt::SaveWindowPng(d, "print_preview_bars.png", false);
    px = lvt::WindowPixels(d);
    // The rectangles are fetched after the CMYK press, when the colour bars have their place in
    // the layout.
    const RECT &patch = PrintPreviewData.geo.patchBar, &step = PrintPreviewData.geo.stepBar;
    ASSERT_GE(patch.bottom - patch.top, 11) << "the patch bar is shown";
    ASSERT_GE(step.bottom - step.top, 10);
    EXPECT_EQ(at((patch.left + patch.right) / 2, patch.top), 0xFFFF00u);
    EXPECT_EQ(at((step.left + step.right) / 2, step.top), 0x000000u);
    // The bottom row of the step bar is bottom - 1. It is asked to be light, above 200, rather
    // than exactly white.
    EXPECT_GT(at((step.left + step.right) / 2, step.bottom - 1) & 0xFF, 200u);
    Press(d, IDCANCEL);
  }});
}

} // namespace
