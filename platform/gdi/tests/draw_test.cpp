/* Regions, clipping and the drawing primitives. */
#include "gditest.h"

#include "internal/icon.h"

#include <string>

namespace {

/* The pixels of a small bitmap as a picture: '#' black, '.' white. */
std::string Picture(HDC dc, int w, int h) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    // Only pure black becomes '#'; every other colour, and a pixel that can't be read, becomes
    // '.'. Comparing two pictures therefore shows changes to or from black and no others. With its
    // newline a row takes w + 1 characters.
    for (int x = 0; x < w; ++x)
      s += GetPixel(dc, x, y) == RGB(0, 0, 0) ? '#' : '.';
    s += '\n';
  }
  return s;
}

TEST(Region, CombineModes) {
  // CombineRgn writes into an existing region, so d starts out as an empty one.
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), d = CreateRectRgn(0, 0, 0, 0);
  // in must lie inside the result and out outside it. Right and bottom edges are excluded: a copy
  // of a does not contain (4, 4), although b does. The overlap is the square from 2 to 4, so (3,
  // 3) is in the AND but missing from the XOR and the difference.
  struct Case {
    int mode, kind;
    POINT in, out;
  } cases[] = {{RGN_AND, SIMPLEREGION, {3, 3}, {1, 1}},
               {RGN_OR, COMPLEXREGION, {5, 5}, {5, 0}},
               {RGN_XOR, COMPLEXREGION, {1, 1}, {3, 3}},
               {RGN_DIFF, COMPLEXREGION, {1, 3}, {3, 3}},
               {RGN_COPY, SIMPLEREGION, {0, 0}, {4, 4}}};
  for (const Case &c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y)) << c.mode;
  }
  /* The union less the other part is the first again, by equality. */
  CombineRgn(d, a, b, RGN_OR);
  HRGN bOnly = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(bOnly, b, a, RGN_DIFF);
  // d is source and destination at once, so the result must not overwrite the operand while it is
  // still being read.
  CombineRgn(d, d, bOnly, RGN_DIFF);
  EXPECT_TRUE(EqualRgn(d, a));
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, 0, RGN_OR), ERROR);
  RECT box;
  // Moving (2, 2, 6, 6) by (-2, 1) gives (0, 3, 4, 7), still a single rectangle.
  EXPECT_EQ(OffsetRgn(b, -2, 1), SIMPLEREGION);
  GetRgnBox(b, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 7);
  RECT probe{5, 5, 9, 9};
  EXPECT_FALSE(RectInRegion(a, &probe));
  for (HRGN r : {a, b, d, bOnly})
    DeleteObject(r);
}

/* Cutting by one rectangle (the clip of every drawing call) gives what
 * the general algebra gives: a less what of a lies outside the rectangle;
 * bands the cut makes equal merge, so an L cut to its stem is simple. */
TEST(Region, AndWithARectangleMatchesTheGeneralCombine) {
  // el is an L: a bar 10 wide and 5 high with a stem 4 wide below its left end. The ellipse and
  // its XOR with the L add shapes with many uneven bands.
  HRGN ell = CreateEllipticRgn(0, 0, 40, 30), ell2 = CreateRectRgn(0, 0, 0, 0);
  HRGN el = CreateRectRgn(0, 0, 10, 5), stem = CreateRectRgn(0, 5, 4, 10);
  CombineRgn(el, el, stem, RGN_OR);
  CombineRgn(ell2, ell, el, RGN_XOR);
  // elKind is the expected kind for the L. A cut 4 wide leaves bar and stem equally wide, which
  // merges them into one rectangle; from row 5 down only the stem remains. A cut that misses the
  // L, or has no width, leaves nothing.
  struct Case {
    RECT cut;
    int elKind;
  } cases[] = {{{0, 0, 4, 10}, SIMPLEREGION}, {{-5, -5, 60, 60}, COMPLEXREGION}, {{2, 3, 8, 7}, COMPLEXREGION},
               {{11, 0, 20, 20}, NULLREGION},  {{3, 4, 3, 9}, NULLREGION},        {{0, 5, 10, 10}, SIMPLEREGION}};
  HRGN got = CreateRectRgn(0, 0, 0, 0), outside = CreateRectRgn(0, 0, 0, 0), want = CreateRectRgn(0, 0, 0, 0);
  for (const Case &c : cases) {
    HRGN cut = CreateRectRgnIndirect(&c.cut);
    for (HRGN shape : {el, ell, ell2}) {
      // Two differences build the expected result without RGN_AND: outside is the shape less the
      // cut, and the shape less outside is the intersection. The operation under test is thus
      // checked against different code.
      CombineRgn(outside, shape, cut, RGN_DIFF);
      CombineRgn(want, shape, outside, RGN_DIFF);
      // Intersection does not depend on the order of its operands, so the rectangle is tried as
      // the first and as the second source.
      for (bool cutFirst : {false, true}) {
        int kind = cutFirst ? CombineRgn(got, cut, shape, RGN_AND) : CombineRgn(got, shape, cut, RGN_AND);
        EXPECT_TRUE(EqualRgn(got, want)) << c.cut.left << "," << c.cut.top << " first " << cutFirst;
        // Only the L has a known kind for each cut; for the curved shapes equality with want is
        // enough.
        if (shape == el) {
          EXPECT_EQ(kind, c.elKind) << c.cut.left << "," << c.cut.top;
        }
      }
    }
    DeleteObject(cut);
  }
  for (HRGN r : {ell, ell2, el, stem, got, outside, want})
    DeleteObject(r);
}

TEST(Region, EllipseAndPolygonShapes) {
  HRGN e = CreateEllipticRgn(0, 0, 10, 6);
  RECT box;
  GetRgnBox(e, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 6);
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 5, 3));
  /* A pentagram: the centre is outside with ALTERNATE, inside with WINDING. */
  POINT star[5] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
  // The outline winds twice around the centre in the same direction. The even number of crossings
  // puts it outside by the alternate rule, while the non-zero winding number puts it inside by the
  // other. The tip at (50, 10) is enclosed once, so it counts as inside either way.
  EXPECT_FALSE(PtInRegion(alt, 50, 50));
  EXPECT_TRUE(PtInRegion(wind, 50, 50));
  EXPECT_TRUE(PtInRegion(alt, 50, 10));
  EXPECT_EQ(CreatePolygonRgn(star, 1, ALTERNATE), 0);
  for (HRGN r : {e, alt, wind})
    DeleteObject(r);
}

TEST(Clip, RegionsAndRectanglesLimitDrawing) {
  MemDc m(8, 4, 1, 24);
  PatBlt(m.dc, 0, 0, 8, 4, WHITENESS);
  // The clip first becomes columns 1 to 6, then loses a 2 x 2 hole in the middle. What remains is
  // a ring, hence the complex kind, and the black fill shows its exact form.
  EXPECT_EQ(IntersectClipRect(m.dc, 1, 0, 7, 4), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(m.dc, 3, 1, 5, 3), COMPLEXREGION);
  PatBlt(m.dc, 0, 0, 8, 4, BLACKNESS);
  EXPECT_EQ(Picture(m.dc, 8, 4), ".######.\n.##..##.\n.##..##.\n.######.\n");
  EXPECT_TRUE(PtVisible(m.dc, 1, 1));
  EXPECT_FALSE(PtVisible(m.dc, 3, 1));
  RECT r{0, 0, 1, 4};
  EXPECT_FALSE(RectVisible(m.dc, &r));
  // This moves the clip region and not the pixels. Its left edge goes from column 1 to 2, so (1,
  // 1) drops out.
  EXPECT_EQ(OffsetClipRgn(m.dc, 1, 0), COMPLEXREGION);
  EXPECT_FALSE(PtVisible(m.dc, 1, 1));
  // A zero region removes the clip, and the box grows back to the whole bitmap.
  SelectClipRgn(m.dc, 0);
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 8);
}

TEST(Draw, RectanglesFramesAndFills) {
  MemDc m(6, 5, 1, 24);
  PatBlt(m.dc, 0, 0, 6, 5, WHITENESS);
  // The right and bottom coordinates are excluded: 0, 0, 5, 4 draws columns 0 to 4 and rows 0 to
  // 3, outlined by the default black pen and filled by the white brush.
  Rectangle(m.dc, 0, 0, 5, 4);
  EXPECT_EQ(Picture(m.dc, 6, 5), "#####.\n#...#.\n#...#.\n#####.\n......\n");
  /* No pen: the fill stops one short on the right and bottom. */
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  PatBlt(m.dc, 0, 0, 6, 5, WHITENESS);
  Rectangle(m.dc, 1, 1, 4, 4);
  EXPECT_EQ(Picture(m.dc, 6, 5), "......\n.##...\n.##...\n......\n......\n");
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  RECT rc{0, 0, 6, 5};
  // Unlike Rectangle, FillRect and FrameRect take their brush as an argument and ignore the
  // selected pen. The frame is one pixel wide and lies inside the rectangle.
  FillRect(m.dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FrameRect(m.dc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(Picture(m.dc, 6, 5), "######\n#....#\n#....#\n#....#\n######\n");
  // Inverting swaps the black frame and the white inside, which the two pixels below confirm.
  InvertRect(m.dc, &rc);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(0, 0, 0));
  /* A focus rectangle drawn twice leaves nothing. */
  std::string before = Picture(m.dc, 6, 5);
  DrawFocusRect(m.dc, &rc);
  EXPECT_NE(Picture(m.dc, 6, 5), before);
  DrawFocusRect(m.dc, &rc);
  EXPECT_EQ(Picture(m.dc, 6, 5), before);
}

TEST(Draw, LinesExcludeTheirLastPointAndXorTwiceRestores) {
  MemDc m(6, 3, 1, 24);
  PatBlt(m.dc, 0, 0, 6, 3, WHITENESS);
  MoveTo(m.dc, 0, 1);
  // The line stops before (5, 1), yet the current position moves there, so a following LineTo
  // would draw that point once and not twice.
  LineTo(m.dc, 5, 1);
  EXPECT_EQ(Picture(m.dc, 6, 3), "......\n#####.\n......\n");
  EXPECT_EQ(GetCurrentPosition(m.dc), MAKELONG(5, 1));
  // R2_NOT inverts the destination whatever the pen colour. A pixel touched several times in one
  // pass, such as a corner, is touched as often in the second, so the total is even and the
  // picture returns.
  SetROP2(m.dc, R2_NOT);
  POINT tri[3] = {{0, 0}, {5, 2}, {5, 0}};
  std::string before = Picture(m.dc, 6, 3);
  Polyline(m.dc, tri, 3);
  Polyline(m.dc, tri, 3);
  EXPECT_EQ(Picture(m.dc, 6, 3), before);
}

TEST(Draw, EllipsesPiesAndChordsStayInTheirBox) {
  // The numbering is ordered by what gets filled, so the checks at the end can use simple limits:
  // below 2 the whole shape, below 3 the quarter up to the centre, below 4 the part beyond the
  // chord.
  struct Case {
    const char *what;
    int kind;
  } cases[] = {{"ellipse", 0}, {"round rect", 1}, {"pie", 2}, {"chord", 3}, {"arc", 4}};
  for (const Case &c : cases) {
    MemDc m(24, 20, 1, 24);
    PatBlt(m.dc, 0, 0, 24, 20, WHITENESS);
    SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
    switch (c.kind) {
    case 0: Ellipse(m.dc, 2, 2, 22, 18); break;
    case 1: RoundRect(m.dc, 2, 2, 22, 18, 8, 8); break;
    // The radial points lie to the right of and above the centre (12, 10). The arc runs
    // counterclockwise between them, which makes it the upper right quarter.
    case 2: Pie(m.dc, 2, 2, 22, 18, 22, 10, 12, 0); break;
    case 3: Chord(m.dc, 2, 2, 22, 18, 22, 10, 12, 0); break;
    case 4: Arc(m.dc, 2, 2, 22, 18, 22, 10, 12, 0); break;
    }
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x)
        if (x < 2 || x >= 22 || y < 2 || y >= 18) {
          ASSERT_EQ(GetPixel(m.dc, x, y), RGB(255, 255, 255)) << c.what << " at " << x << "," << y;
        }
    /* Inside the quarter but short of the chord; beyond the chord; the
     * opposite quarter. The arc fills none of them. */
    bool quarter = GetPixel(m.dc, 15, 8) == RGB(0, 0, 0);
    bool segment = GetPixel(m.dc, 18, 6) == RGB(0, 0, 0);
    bool opposite = GetPixel(m.dc, 7, 13) == RGB(0, 0, 0);
    EXPECT_EQ(quarter, c.kind < 3) << c.what;
    EXPECT_EQ(segment, c.kind < 4) << c.what;
    EXPECT_EQ(opposite, c.kind < 2) << c.what;
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  }
}

TEST(Draw, PolygonFillModesAndBrushes) {
  MemDc m(100, 100, 1, 24);
  POINT star[5] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  for (int mode : {ALTERNATE, WINDING}) {
    PatBlt(m.dc, 0, 0, 100, 100, WHITENESS);
    SetPolyFillMode(m.dc, mode);
    Polygon(m.dc, star, 5);
    EXPECT_EQ(GetPixel(m.dc, 50, 50) == RGB(0, 0, 0), mode == WINDING);
  }
  /* A hatched brush in transparent mode leaves the gaps alone. */
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0));
  SelectObject(m.dc, hatch);
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  // Black differs from the red lines and from the white background colour, so a gap left alone can
  // be told from one that was painted.
  PatBlt(m.dc, 0, 0, 100, 100, BLACKNESS);
  SetBkMode(m.dc, TRANSPARENT);
  Rectangle(m.dc, 0, 0, 9, 9);
  EXPECT_EQ(GetPixel(m.dc, 3, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 3, 1), RGB(0, 0, 0));
  // In opaque mode the gaps are filled with the background colour, white by default. Row 1 is such
  // a gap until the origin moves the line from row 0 onto it.
  SetBkMode(m.dc, OPAQUE);
  Rectangle(m.dc, 0, 0, 9, 9);
  EXPECT_EQ(GetPixel(m.dc, 3, 1), RGB(255, 255, 255));
  /* The brush origin shifts the pattern. */
  SetBrushOrg(m.dc, 0, 1);
  Rectangle(m.dc, 0, 0, 9, 9);
  EXPECT_EQ(GetPixel(m.dc, 3, 1), RGB(255, 0, 0));
  // Stock objects go back into the DC first, because a brush that is still selected can't be
  // deleted.
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  DeleteObject(hatch);
}

TEST(Draw, PixelsAndFloodFill) {
  MemDc m(8, 8, 1, 24);
  PatBlt(m.dc, 0, 0, 8, 8, WHITENESS);
  EXPECT_EQ(SetPixel(m.dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(SetPixel(m.dc, 9, 1, RGB(1, 2, 3)), CLR_INVALID);
  EXPECT_EQ(GetPixel(m.dc, -1, 0), CLR_INVALID);
  // The null brush leaves the inside white, so the rectangle is only a black outline for the fill
  // to run into.
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  Rectangle(m.dc, 2, 2, 7, 7);
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  // FloodFill spreads until it meets the given border colour, so it fills columns and rows 3 to 5
  // and leaves the outside white.
  EXPECT_TRUE(FloodFill(m.dc, 4, 4, RGB(0, 0, 0)));
  EXPECT_EQ(GetPixel(m.dc, 4, 4), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 255, 255));
  // With FLOODFILLSURFACE the colour names what to replace and not where to stop. The fill runs
  // round the rectangle to (7, 7) but skips (1, 1), which is not white.
  EXPECT_TRUE(ExtFloodFill(m.dc, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(m.dc, 7, 7), RGB(0, 0, 0));
  // The first fill has made (4, 4) black, so this start lies on the border colour and there is
  // nothing to fill.
  EXPECT_FALSE(FloodFill(m.dc, 4, 4, RGB(0, 0, 0))) << "starting on the border colour";
}

TEST(Draw, ScrollDcMovesPixelsAndReportsTheUncovered) {
  MemDc m(6, 1, 1, 24);
  // The reds are 0, 40, 80, 120, 160 and 200, so each pixel tells where it came from. After a move
  // by 2, pixel 5 must hold 120 from pixel 3. Copying in place from left to right would give 40,
  // since pixel 3 would already hold pixel 1's value.
  for (int x = 0; x < 6; ++x)
    SetPixel(m.dc, x, 0, RGB(x * 40, 0, 0));
  RECT area{0, 0, 6, 1}, upd;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ScrollDC(m.dc, 2, 0, &area, &area, rgn, &upd);
  EXPECT_EQ(GetPixel(m.dc, 2, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 5, 0), RGB(120, 0, 0));
  // Columns 0 and 1 received no pixels, and both the rectangle and the region report them for
  // repainting.
  EXPECT_EQ(upd.left, 0);
  EXPECT_EQ(upd.right, 2);
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  DeleteObject(rgn);
}

} // namespace

namespace {

TEST(Draw, IconsMaskThenColour) {
  /* 2 x 1: pixel 0 opaque red, pixel 1 transparent. */
  const BYTE mask[2] = {0x40, 0};
  HBITMAP andMask = CreateBitmap(2, 1, 1, 1, mask);
  HBITMAP image = CreateBitmap(2, 1, 1, 24, nullptr);
  {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, image);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    // The transparent pixel must be black in the colour image, because XOR with black leaves the
    // destination as it is.
    SetPixel(dc, 1, 0, RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  HICON icon = lv::IconNew(andMask, image);
  ASSERT_NE(icon, 0);
  MemDc m(4, 1, 1, 24);
  PatBlt(m.dc, 0, 0, 4, 1, WHITENESS);
  SetPixel(m.dc, 2, 0, RGB(0, 0, 255));
  // Blits from monochrome to colour use the DC's text and background colours. The green must
  // therefore neither tint the masked pixels nor be lost from the DC afterwards.
  SetTextColor(m.dc, RGB(0, 255, 0));
  EXPECT_TRUE(DrawIcon(m.dc, 1, 0, icon));
  // The opaque pixel is white AND 0, then XOR red, which gives red. The transparent one is blue
  // AND all ones, then XOR black, which stays blue.
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 2, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetTextColor(m.dc), RGB(0, 255, 0));
  EXPECT_TRUE(lv::IconFree(icon));
  EXPECT_FALSE(DrawIcon(m.dc, 1, 0, icon));
  EXPECT_EQ(lv::IconNew(image, image), 0) << "the mask must be monochrome";
}

} // namespace

namespace {

/* Rubber bands and marching ants: an 8 x 8 monochrome pattern brush whose
 * origin moves, drawn with PATCOPY and PATINVERT, and a dotted pen under
 * R2_NOTXORPEN; each XOR drawing twice leaves the picture as it was. */
TEST(Draw, PatternBrushOriginsAndXorFeedbackErase) {
  MemDc m(16, 8, 1, 24);
  // Each monochrome row takes one WORD with the low byte first in memory, so the low byte holds
  // the eight pixels. 0xC3 is 11000011; set bits come out white and clear bits black, which gives
  // "..####..".
  static const WORD rows[8] = {0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH ants = CreatePatternBrush(bits);
  // The bitmap goes away before the brush is first used, so the brush can't depend on it.
  DeleteObject(bits);
  PatBlt(m.dc, 0, 0, 16, 8, WHITENESS);
  HGDIOBJ old = SelectObject(m.dc, ants);
  PatBlt(m.dc, 0, 0, 16, 1, PATCOPY);
  EXPECT_EQ(Picture(m.dc, 16, 1), "..####....####..\n") << "set bits take the background colour";
  UnrealizeObject(ants);
  SetBrushOrg(m.dc, 1, 1);
  SelectObject(m.dc, ants);
  PatBlt(m.dc, 0, 0, 16, 1, PATCOPY);
  // With the origin at (1, 1) row 0 shows pattern row 7, since -1 wraps round. That row is 0xE1,
  // 11100001, and moved one pixel to the right it reads 11110000: four white, then four black.
  EXPECT_EQ(Picture(m.dc, 16, 1), "....####....####\n") << "the origin moved one pixel down and right";
  const std::string before = Picture(m.dc, 16, 8);
  PatBlt(m.dc, 0, 0, 16, 8, PATINVERT);
  EXPECT_NE(Picture(m.dc, 16, 8), before);
  PatBlt(m.dc, 0, 0, 16, 8, PATINVERT);
  EXPECT_EQ(Picture(m.dc, 16, 8), before) << "PATINVERT twice is gone";
  SelectObject(m.dc, old);
  DeleteObject(ants);

  MemDc e(24, 16, 1, 24);
  PatBlt(e.dc, 0, 0, 24, 16, WHITENESS);
  // One half is black and the other white, so the ellipse crosses both and the erase is checked on
  // each.
  PatBlt(e.dc, 0, 0, 12, 16, BLACKNESS);
  const std::string plain = Picture(e.dc, 24, 16);
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(e.dc, dotted), oldBrush = SelectObject(e.dc, GetStockObject(NULL_BRUSH));
  // With a black pen R2_NOTXORPEN inverts the destination, so the dots show on both halves and a
  // second pass undoes them. Transparent mode keeps the gaps between the dots untouched, and the
  // null brush does the same for the inside.
  SetROP2(e.dc, R2_NOTXORPEN);
  SetBkMode(e.dc, TRANSPARENT);
  Ellipse(e.dc, 1, 1, 23, 15);
  const std::string drawn = Picture(e.dc, 24, 16);
  EXPECT_NE(drawn, plain);
  EXPECT_NE(drawn.find('#', 13), std::string::npos) << "black dots on white";
  Ellipse(e.dc, 1, 1, 23, 15);
  EXPECT_EQ(Picture(e.dc, 24, 16), plain) << "R2_NOTXORPEN twice is gone";
  // The old brush and pen go back in before the dotted pen is deleted, as it can't be deleted
  // while selected.
  SelectObject(e.dc, oldBrush);
  SelectObject(e.dc, oldPen);
  DeleteObject(dotted);
}

} // namespace
