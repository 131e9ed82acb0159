/* Text: extents agree with the pixels TextOut draws, raster and scalable
 * faces enumerate with the right bits, and DrawText lays lines out. */
#include "gditest.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// Measures drawn text by its pixels and compares that with what the metric calls report. A test
// makes a font, selects it into a memory DC, draws, and has the bitmap scanned for one exact
// colour; the result is a box whose right and bottom lie one past the last hit. An empty box keeps
// right at -1 and huge left and top values, so the first hit replaces them all. Fonts are
// deselected before they are deleted. Enumeration is checked apart from drawing, through a
// callback that collects faces into a map.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Any() const { return right >= 0; }
};

// Counts exact matches only; blended edge pixels are passed over. One hit at (3, 4) gives left 3,
// top 4, right 4, bottom 5. The bitmap must be wiped first, or older ink widens the box.
Ink FindInk(HDC dc, int w, int h, COLORREF ink) {
  Ink k;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(dc, x, y) == ink) {
        k.left = std::min(k.left, x);
        k.top = std::min(k.top, y);
        k.right = std::max(k.right, x + 1);
        k.bottom = std::max(k.bottom, y + 1);
      }
  return k;
}

// A positive height asks for the whole character cell, a negative one for the em height without
// internal leading, and 0 for a default size. The caller deletes the font after taking it out of
// its DC.
HFONT Font(int height, const char *face, int weight = FW_NORMAL, BYTE italic = 0,
           BYTE underline = 0) {
  return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, face);
}

TEST(Text, ExtentsAgreeWithWhatTextOutDraws) {
  struct Case {
    int height;
    const char *face;
    int weight;
    BYTE italic;
  } cases[] = {{13, "Helv", FW_NORMAL, 0},   {0, "System", FW_BOLD, 0},
               {-20, "Arial", FW_NORMAL, 0}, {18, "Times New Roman", FW_BOLD, 1},
               {16, "Courier New", FW_NORMAL, 0}, {16, "Courier", FW_NORMAL, 0}};
  // The hex escape ends before "r", which is not a hex digit. The closing "gj" provides the
  // descenders tested below.
  const char *text = "Hello, W\xF6rld gj";
  for (const Case &c : cases) {
    MemDc m(300, 60, 1, 24);
    HFONT f = Font(c.height, c.face, c.weight, c.italic);
    HGDIOBJ old = SelectObject(m.dc, f);
    PatBlt(m.dc, 0, 0, 300, 60, WHITENESS);
    SIZE sz;
    ASSERT_TRUE(GetTextExtentPoint(m.dc, text, (int)strlen(text), &sz));
    // The older call packs the same extent into one value, width in the low word and height in the
    // high word.
    EXPECT_EQ(GetTextExtent(m.dc, text, (int)strlen(text)), MAKELONG(sz.cx, sz.cy));
    TEXTMETRIC tm;
    GetTextMetrics(m.dc, &tm);
    EXPECT_EQ(sz.cy, tm.tmHeight) << c.face;
    /* Opaque: the background box is exactly the extent. */
    SetBkColor(m.dc, RGB(255, 0, 0));
    TextOut(m.dc, 10, 10, text, (int)strlen(text));
    Ink box = FindInk(m.dc, 300, 60, RGB(255, 0, 0));
    EXPECT_EQ(box.left, 10) << c.face;
    EXPECT_EQ(box.top, 10) << c.face;
    EXPECT_EQ(box.bottom, 10 + sz.cy) << c.face;
    /* Transparent: the glyphs lie in the extent and fill most of it. */
    PatBlt(m.dc, 0, 0, 300, 60, WHITENESS);
    SetBkMode(m.dc, TRANSPARENT);
    TextOut(m.dc, 10, 10, text, (int)strlen(text));
    Ink ink = FindInk(m.dc, 300, 60, RGB(0, 0, 0));
    ASSERT_TRUE(ink.Any()) << c.face;
    EXPECT_GE(ink.left, 10 - 1) << c.face;
    // Allows an overhang of a third of the widest character, since slanted glyphs may lean out
    // beyond their advance width. The next check catches text that falls short by a whole
    // character.
    EXPECT_LE(ink.right, 10 + sz.cx + tm.tmMaxCharWidth / 3) << c.face;
    EXPECT_GT(ink.right, 10 + sz.cx - tm.tmMaxCharWidth) << c.face;
    EXPECT_GE(ink.top, 10) << c.face;
    EXPECT_LE(ink.bottom, 10 + sz.cy) << c.face;
    EXPECT_GT(ink.bottom, 10 + tm.tmAscent) << c.face << ": descenders of g and j";
    SelectObject(m.dc, old);
    DeleteObject(f);
  }
}

TEST(Text, RasterFacesKeepTheirSizesScalableFacesScale) {
  MemDc m(4, 4, 1, 24);
  // wantHeight 0 means that the em height is checked instead. Helv has fixed sizes, so asking for
  // 100 stops at 37, while Arial reaches 100. An unknown face falls back to Arial, and MS Sans
  // Serif is reported as Helv.
  struct Case {
    int height;
    const char *face;
    int wantHeight, wantEm;
    const char *reported;
  } cases[] = {{100, "Helv", 37, 0, "Helv"},      {14, "Tms Rmn", 13, 0, "Tms Rmn"},
               {100, "Arial", 100, 0, "Arial"},   {-20, "Arial", 0, 20, "Arial"},
               {20, "No Such Face", 20, 0, "Arial"}, {-30, "MS Sans Serif", 29, 0, "Helv"}};
  for (const Case &c : cases) {
    HFONT f = Font(c.height, c.face);
    HGDIOBJ old = SelectObject(m.dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(m.dc, &tm);
    if (c.wantHeight) {
      EXPECT_EQ(tm.tmHeight, c.wantHeight) << c.face << " " << c.height;
    } else {
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.wantEm) << c.face;
    }
    char name[LF_FACESIZE];
    // The count leaves out the terminating zero: 4 for "Helv".
    EXPECT_EQ(GetTextFace(m.dc, sizeof name, name), (int)strlen(c.reported));
    EXPECT_STREQ(name, c.reported);
    SelectObject(m.dc, old);
    DeleteObject(f);
  }
  /* Courier New is fixed pitch: every width is the same. */
  HFONT cn = Font(16, "Courier New");
  SelectObject(m.dc, cn);
  int w[3];
  // Fills three widths, for i, j and k. A narrow i as wide as a k shows the fixed pitch.
  GetCharWidth(m.dc, 'i', 'k', w);
  EXPECT_EQ(w[0], w[2]);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  // The flag's sense is the reverse of its name: a set bit means variable pitch, so a fixed-pitch
  // face must have it clear.
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(cn);
}

// The data parameter carries the caller's multimap. A face with several sizes arrives under one
// name, and a plain map would keep just one of them. Returning 1 goes on to the next font; 0 would
// end the enumeration.
int CALLBACK Collect(const LOGFONT *lf, const TEXTMETRIC *tm, int type, LPARAM data) {
  auto *seen = (std::multimap<std::string, std::pair<int, int>> *)data;
  seen->emplace(lf->lfFaceName, std::make_pair(type, tm->tmHeight));
  return 1;
}

TEST(Text, RasterAndScalableFacesEnumerateWithTheirBits) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  std::multimap<std::string, std::pair<int, int>> seen;
  // Without a face name each face is reported once, and the call returns the callback's last
  // value, here 1.
  EXPECT_EQ(EnumFonts(ic, nullptr, Collect, (LPARAM)&seen), 1);
  for (const char *raster : {"System", "Helv", "Tms Rmn", "Courier", "Terminal", "Fixedsys"}) {
    ASSERT_EQ(seen.count(raster), 1u) << raster;
    EXPECT_EQ(seen.find(raster)->second.first, RASTER_FONTTYPE) << raster;
  }
  for (const char *tt : {"Arial", "Times New Roman", "Courier New", "Symbol"}) {
    ASSERT_EQ(seen.count(tt), 1u) << tt;
    EXPECT_EQ(seen.find(tt)->second.first, TRUETYPE_FONTTYPE) << tt;
  }
  /* One face by name: each size of a raster face, at its own height. */
  seen.clear();
  EnumFontFamilies(ic, "Helv", Collect, (LPARAM)&seen);
  EXPECT_EQ(seen.size(), 6u);
  int prev = 0;
  // A multimap keeps equal keys in the order of insertion, so this loop sees the sizes as they
  // were enumerated. Strictly growing heights also rule out duplicates.
  for (auto &[name, v] : seen) {
    EXPECT_GT(v.second, prev);
    prev = v.second;
  }
  seen.clear();
  EnumFontFamilies(ic, "Courier New", Collect, (LPARAM)&seen);
  EXPECT_EQ(seen.size(), 1u);
  DeleteDC(ic);
}

TEST(Text, GlyphsOnMonochromeBitmapsAreBlackAndWhite) {
  MemDc m(80, 20, 1, 1);
  PatBlt(m.dc, 0, 0, 80, 20, WHITENESS);
  HFONT f = Font(-14, "Arial");
  SelectObject(m.dc, f);
  // A 1-bit bitmap has no shades between, so glyph pixels must come out as full black for the
  // search below to find them.
  TextOut(m.dc, 2, 2, "Mono", 4);
  EXPECT_TRUE(FindInk(m.dc, 80, 20, RGB(0, 0, 0)).Any());
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, AlignmentUpdatesAndUnderlines) {
  MemDc m(200, 40, 1, 24);
  PatBlt(m.dc, 0, 0, 200, 40, WHITENESS);
  SetBkMode(m.dc, TRANSPARENT);
  SIZE sz;
  GetTextExtentPoint(m.dc, "Ab", 2, &sz);
  // With this flag TextOut ignores its own coordinates, starts at the current position and moves
  // it on by the width of the text: from 5 to 5 + cx.
  SetTextAlign(m.dc, TA_UPDATECP);
  MoveTo(m.dc, 5, 0);
  TextOut(m.dc, 0, 0, "Ab", 2);
  EXPECT_EQ(LOWORD(GetCurrentPosition(m.dc)), 5 + sz.cx);
  // Replaces the whole alignment, so updating the current position is switched off again too.
  SetTextAlign(m.dc, TA_RIGHT | TA_BASELINE);
  EXPECT_EQ(GetTextAlign(m.dc), (UINT)(TA_RIGHT | TA_BASELINE));
  PatBlt(m.dc, 0, 0, 200, 40, WHITENESS);
  TextOut(m.dc, 100, 30, "Ab", 2);
  Ink ink = FindInk(m.dc, 200, 40, RGB(0, 0, 0));
  // Right alignment ends the text at x = 100. "Ab" has no descenders, so its ink should stop at
  // the baseline, with one row of tolerance.
  EXPECT_LE(ink.right, 100);
  EXPECT_LE(ink.bottom, 31);
  /* Character extra widens the extent. */
  SetTextCharacterExtra(m.dc, 3);
  SIZE wide;
  GetTextExtentPoint(m.dc, "Ab", 2, &wide);
  // The extra is added after each character, the last one included: 2 * 3 = 6.
  EXPECT_EQ(wide.cx, sz.cx + 6);
  SetTextCharacterExtra(m.dc, 0);
  /* An underlined font inks below the baseline across the whole run. */
  SetTextAlign(m.dc, TA_TOP);
  HFONT u = Font(-16, "Arial", FW_NORMAL, 0, 1);
  SelectObject(m.dc, u);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  PatBlt(m.dc, 0, 0, 200, 40, WHITENESS);
  TextOut(m.dc, 0, 0, "oo", 2);
  GetTextExtentPoint(m.dc, "oo", 2, &sz);
  // The exact row of the underline may differ by one, so either of two rows will do in each
  // column. "oo" has no descenders, so ink there belongs to the line.
  int y = tm.tmAscent + 1;
  bool line = true;
  for (int x = 0; x < sz.cx; ++x)
    line = line && (GetPixel(m.dc, x, y) == 0 || GetPixel(m.dc, x, y + 1) == 0);
  EXPECT_TRUE(line);
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(u);
}

TEST(Text, DrawTextBreaksCentresAndUnderlinesMnemonics) {
  MemDc m(200, 100, 1, 24);
  HFONT f = Font(-12, "Arial");
  SelectObject(m.dc, f);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  RECT rc{0, 0, 60, 0};
  const char *words = "one two three four five six";
  // DT_CALCRECT measures without drawing and writes the height into rc. The words do not fit into
  // 60 pixels, so several lines are expected, a whole multiple of the line height.
  int h = DrawText(m.dc, words, -1, &rc, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h, tm.tmHeight);
  EXPECT_EQ(h % tm.tmHeight, 0);
  EXPECT_EQ(rc.bottom, h);
  RECT one{0, 0, 0, 0};
  // The ampersand marks a mnemonic and takes no room, so the width must equal that of "File".
  EXPECT_EQ(DrawText(m.dc, "&File", -1, &one, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  SIZE sz;
  GetTextExtentPoint(m.dc, "File", 4, &sz);
  EXPECT_EQ(one.right, sz.cx);

  PatBlt(m.dc, 0, 0, 200, 100, WHITENESS);
  RECT box{0, 0, 200, 100};
  SetBkMode(m.dc, TRANSPARENT);
  DrawText(m.dc, "Mid", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  Ink ink = FindInk(m.dc, 200, 100, RGB(0, 0, 0));
  EXPECT_NEAR((ink.left + ink.right) / 2, 100, 3);
  // The ink of "Mid" leaves out the space for descenders, so its middle lies off the centre of the
  // line; half a line is allowed.
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, tm.tmHeight / 2);

  /* "&F" underlines F only; DT_NOPREFIX shows the ampersand. */
  PatBlt(m.dc, 0, 0, 200, 100, WHITENESS);
  DrawText(m.dc, "&F", -1, &box, DT_SINGLELINE);
  int uy = tm.tmAscent + 1;
  bool under = false;
  // Searches four rows from the ascent down for two neighbouring black pixels near the left edge,
  // as F itself ends at the baseline.
  for (int y = uy - 1; y <= uy + 2; ++y)
    under = under || (GetPixel(m.dc, 1, y) == 0 && GetPixel(m.dc, 2, y) == 0);
  EXPECT_TRUE(under);
  RECT np{0, 0, 0, 0};
  DrawText(m.dc, "&F", -1, &np, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  GetTextExtentPoint(m.dc, "&F", 2, &sz);
  EXPECT_EQ(np.right, sz.cx);
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(Text, ClippedOpaqueExtTextOutAndGrayString) {
  MemDc m(100, 30, 1, 24);
  PatBlt(m.dc, 0, 0, 100, 30, WHITENESS);
  RECT rc{5, 5, 20, 25};
  SetBkColor(m.dc, RGB(0, 0, 255));
  // The text starts outside the rectangle at (0, 0) and runs past its right edge. The rectangle is
  // filled with the background colour, and glyph parts beyond it must be cut off.
  ExtTextOut(m.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &rc, "WWWWWW", 6, nullptr);
  EXPECT_EQ(GetPixel(m.dc, 6, 24), RGB(0, 0, 255));
  Ink ink = FindInk(m.dc, 100, 30, RGB(0, 0, 0));
  EXPECT_GE(ink.left, 5);
  EXPECT_LE(ink.right, 20);
  EXPECT_EQ(GetPixel(m.dc, 30, 10), RGB(255, 255, 255));

  PatBlt(m.dc, 0, 0, 100, 30, WHITENESS);
  // With no output function the data parameter is the string itself, and a count of 0 has its
  // length worked out.
  EXPECT_TRUE(GrayString(m.dc, 0, nullptr, (LPARAM) "Gray", 0, 0, 0, 0, 0));
  Ink gray = FindInk(m.dc, 100, 30, RGB(0, 0, 0));
  ASSERT_TRUE(gray.Any());
  int odd = 0;
  for (int y = gray.top; y < gray.bottom; ++y)
    for (int x = gray.left; x < gray.right; ++x)
      odd += GetPixel(m.dc, x, y) == 0 && ((x + y) & 1);
  EXPECT_EQ(odd, 0) << "gray text inks every other pixel only";
}

} // namespace
