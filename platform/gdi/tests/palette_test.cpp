/* Palette realisation on the 8-bit screen, foreground and background,
 * palette animation and colour matching. */
#include "gditest.h"

#include "internal/screen.h"

#include <vector>

namespace {

// Exercises logical palettes on an emulated 8-bit screen. The fixture gives each test a 64 x 16
// screen and a display DC; a test builds a palette, selects it, realises it and then reads colours
// back through GetPixel, the system palette or raw RGB rows. Selecting has to come before
// realising, and the default palette goes back into a DC before the test deletes its own. Much of
// the arithmetic rests on 256 system entries less 20 static ones, which leaves 236 to share out.
// The last test checks palette objects without a screen.
class Palette8 : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(lv::ScreenSetFormat(64, 16, 8));
    screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  }
  void TearDown() override { DeleteDC(screen); }
  // Entry i gets red base + i, green 7 and blue 200 - i, so a colour read back tells which entry
  // it came from: with base 20, entry 57 is (77, 7, 143). The byte casts wrap, so blue at entry
  // 229 is 227. The caller deletes the palette.
  static HPALETTE MakePalette(int n, BYTE base, BYTE flags) {
    // LOGPALETTE already contains one entry, so the buffer has room for one more than needed.
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto *lp = (LOGPALETTE *)buf.data();
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)n;
    for (int i = 0; i < n; ++i)
      lp->palPalEntry[i] = PALETTEENTRY{(BYTE)(base + i), 7, (BYTE)(200 - i), flags};
    return CreatePalette(lp);
  }
  HDC screen = 0;
};

// The hook below captures nothing and reports through these two globals instead.
HDC g_changedBy = 0;
int g_changes = 0;

TEST_F(Palette8, ForegroundRealisationCountsChangesAndIsStable) {
  HPALETTE pal = MakePalette(100, 20, 0);
  lv::ScreenSetPaletteHook([](HDC dc) {
    g_changedBy = dc;
    ++g_changes;
  });
  // SelectPalette returns the palette selected before, which in a new DC is the stock one.
  EXPECT_EQ(SelectPalette(screen, pal, FALSE), (HPALETTE)GetStockObject(DEFAULT_PALETTE));
  // The result is the number of system entries changed: all 100 the first time, and none when the
  // same palette is realised again.
  EXPECT_EQ(RealizePalette(screen), 100u);
  EXPECT_EQ(RealizePalette(screen), 0u);
  EXPECT_EQ(g_changes, 1) << "only a change is announced";
  EXPECT_EQ(g_changedBy, screen);
  lv::ScreenSetPaletteHook(nullptr);
  /* The colours reach the screen exactly. */
  for (int i : {0, 57, 99}) {
    SetPixel(screen, 0, 0, PALETTEINDEX(i));
    EXPECT_EQ(GetPixel(screen, 0, 0), RGB(20 + i, 7, 200 - i));
  }
  PALETTEENTRY sys[256];
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
  // System entries 0 to 9 hold static colours, so the palette's first entry, with red 20, lands in
  // entry 10.
  EXPECT_EQ(sys[10].peRed, 20);
  EXPECT_EQ(GetSystemPaletteUse(screen), (UINT)SYSPAL_STATIC);
  SelectPalette(screen, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteObject(pal);
}

/* Realising a palette again answers at once while nothing changed, and
 * follows every change in between: its own entries rewritten, another
 * palette realised in the foreground over its entries, the palette
 * unrealised. */
TEST_F(Palette8, RealisingAgainFollowsEveryChange) {
  struct Case {
    const char *name;
    int change; /* 0 none, 1 SetPaletteEntries, 2 another foreground palette, 3 UnrealizeObject */
    UINT again; /* what realising again answers */
  } cases[] = {{"nothing", 0, 0}, {"own entries", 1, 1}, {"another foreground palette", 2, 100}, {"unrealised", 3, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the format anew starts each round afresh; the 100 changes asserted below would not
    // be counted if the last round's colours were still in place.
    ASSERT_TRUE(lv::ScreenSetFormat(64, 16, 8));
    // PC_NOCOLLAPSE gives each entry a slot of its own instead of matching it to an equal colour,
    // which keeps the counts exact.
    HPALETTE pal = MakePalette(100, 20, PC_NOCOLLAPSE), other = MakePalette(150, 0, PC_NOCOLLAPSE);
    HDC second = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    SelectPalette(screen, pal, FALSE);
    ASSERT_EQ(RealizePalette(screen), 100u);
    PALETTEENTRY changed{1, 2, 3, PC_NOCOLLAPSE};
    if (c.change == 1)
      SetPaletteEntries(pal, 57, 1, &changed);
    // 100 + 150 entries do not fit into 236, so the second foreground palette overwrites slots of
    // the first, and realising the first again has to set all its 100 entries.
    if (c.change == 2) {
      SelectPalette(second, other, FALSE);
      RealizePalette(second);
    }
    // Unrealising forces a new mapping, but it puts the same colours into the same places, hence 0
    // changes.
    if (c.change == 3)
      UnrealizeObject(pal);
    EXPECT_EQ(RealizePalette(screen), c.again);
    for (int i : {0, 57, 99}) {
      SetPixel(screen, 0, 0, PALETTEINDEX(i));
      EXPECT_EQ(GetPixel(screen, 0, 0), c.change == 1 && i == 57 ? RGB(1, 2, 3) : RGB(20 + i, 7, 200 - i)) << i;
    }
    SelectPalette(screen, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    SelectPalette(second, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    DeleteDC(second);
    DeleteObject(pal);
    DeleteObject(other);
  }
}

TEST_F(Palette8, IdentityPaletteMapsIndexToIndex) {
  /* Statics at both ends, 236 distinct colours between. */
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto *lp = (LOGPALETTE *)buf.data();
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  // Copies the system palette first, so that the static entries at both ends match their own
  // positions exactly. Entries 10 to 245 are then replaced with colours whose red equals the
  // index.
  GetSystemPaletteEntries(screen, 0, 256, lp->palPalEntry);
  for (int i = 10; i < 246; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)(i / 2), 1, 0};
  HPALETTE pal = CreatePalette(lp);
  SelectPalette(screen, pal, FALSE);
  RealizePalette(screen);
  /* An 8-bit DIB through the palette's indexes lands as the same indexes. */
  struct {
    BITMAPINFOHEADER h;
    // With DIB_PAL_COLORS the colour table holds 16-bit indexes into the DC's palette rather than
    // RGB values. Index i in slot i makes the table an identity.
    WORD idx[256];
  } bi{};
  bi.h = {40, 256, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i)
    bi.idx[i] = (WORD)i;
  BYTE row[256];
  for (int i = 0; i < 256; ++i)
    row[i] = (BYTE)i;
  // One row of 256 pixels shows each index once. The palette is selected and realised again
  // because the screen has been set up anew.
  ASSERT_TRUE(lv::ScreenSetFormat(256, 1, 8));
  SelectPalette(screen, pal, FALSE);
  RealizePalette(screen);
  EXPECT_EQ(SetDIBitsToDevice(screen, 0, 0, 256, 1, 0, 0, 0, 1, row, (BITMAPINFO *)&bi,
                              DIB_PAL_COLORS),
            1);
  std::vector<BYTE> rgb(256 * 3);
  // Writes three bytes per pixel, red first. Pixel 100 fills bytes 300 to 302 with 100, 50, 1, so
  // red alone proves which index arrived.
  lv::ScreenRowRgb(0, rgb.data());
  for (int i = 10; i < 246; ++i)
    ASSERT_EQ(rgb[3 * i], i) << "entry " << i;
  SelectPalette(screen, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteObject(pal);
}

TEST_F(Palette8, BackgroundPaletteKeepsOutOfTheForegroundsEntries) {
  HPALETTE fg = MakePalette(200, 0, PC_NOCOLLAPSE), bg = MakePalette(100, 50, PC_NOCOLLAPSE);
  HDC other = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  SelectPalette(screen, fg, FALSE);
  // 200 of the 236 free entries go to the foreground, which leaves the 36 expected for the
  // background below.
  EXPECT_EQ(RealizePalette(screen), 200u);
  SelectPalette(other, bg, TRUE);
  /* 36 free entries are left for the background palette. */
  EXPECT_EQ(RealizePalette(other), 36u);
  SetPixel(screen, 0, 0, PALETTEINDEX(199));
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(199, 7, 1));
  SetPixel(other, 1, 0, PALETTEINDEX(99));
  COLORREF c = GetPixel(other, 1, 0); /* matched to the nearest, not exact */
  EXPECT_NE(c, CLR_INVALID);
  SelectPalette(screen, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  SelectPalette(other, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteDC(other);
  DeleteObject(fg);
  DeleteObject(bg);
}

// The palette is selected with FALSE, as for the foreground, yet the DC is marked inactive. That
// mark must win, so realising may take just the 236 - 230 = 6 entries left over.
TEST_F(Palette8, AnInactiveWindowRealisesInTheBackground) {
  HPALETTE fg = MakePalette(230, 0, PC_NOCOLLAPSE), other = MakePalette(20, 100, PC_NOCOLLAPSE);
  SelectPalette(screen, fg, FALSE);
  EXPECT_EQ(RealizePalette(screen), 230u);
  HDC inactive = lv::ScreenDcNew(POINT{0, 0}, nullptr);
  ASSERT_TRUE(lv::ScreenDcSetForeground(inactive, false));
  SelectPalette(inactive, other, FALSE);
  EXPECT_EQ(RealizePalette(inactive), 6u) << "only the free entries";
  SetPixel(screen, 0, 0, PALETTEINDEX(229));
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(229, 7, 200 - 229 + 256));
  SelectPalette(screen, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  SelectPalette(inactive, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteDC(inactive);
  DeleteObject(fg);
  DeleteObject(other);
}

TEST_F(Palette8, AnimationChangesTheScreenWithoutRedrawing) {
  HPALETTE pal = MakePalette(4, 100, PC_RESERVED);
  SelectPalette(screen, pal, FALSE);
  RealizePalette(screen);
  SetPixel(screen, 5, 0, PALETTEINDEX(2));
  std::vector<BYTE> before(64 * 3), after(64 * 3);
  lv::ScreenRowRgb(0, before.data());
  // Pixel 5 starts at byte 15, and entry 2 has red 100 + 2 = 102.
  EXPECT_EQ(before[15], 102);
  unsigned version = lv::ScreenColorVersion();
  PALETTEENTRY e{9, 8, 7, PC_RESERVED};
  // Rewrites one entry, starting at index 2. Nothing is drawn after this, so the new colour at
  // pixel 5 can only come through the palette.
  AnimatePalette(pal, 2, 1, &e);
  EXPECT_NE(lv::ScreenColorVersion(), version);
  lv::ScreenRowRgb(0, after.data());
  EXPECT_EQ(after[15], 9);
  EXPECT_EQ(after[16], 8);
  EXPECT_EQ(after[17], 7);
  /* Entries without PC_RESERVED do not animate. */
  HPALETTE plain = MakePalette(2, 30, 0);
  PALETTEENTRY got;
  AnimatePalette(plain, 0, 1, &e);
  GetPaletteEntries(plain, 0, 1, &got);
  EXPECT_EQ(got.peRed, 30);
  SelectPalette(screen, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteObject(pal);
  DeleteObject(plain);
}

// No palette is selected here, so an RGB colour is matched to the nearest static one: (250, 2, 3)
// shows as pure red.
TEST_F(Palette8, PlainColoursUseTheStaticColours) {
  SetPixel(screen, 0, 0, RGB(250, 2, 3));
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetNearestColor(screen, RGB(130, 126, 129)), RGB(128, 128, 128));
}

TEST(PaletteObject, EntriesResizeAndNearestIndex) {
  HPALETTE pal;
  {
    // Room for three entries: the one inside LOGPALETTE and two more.
    BYTE buf[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)];
    auto *lp = (LOGPALETTE *)buf;
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[0] = {0, 0, 0, 0};
    lp->palPalEntry[1] = {255, 0, 0, 0};
    lp->palPalEntry[2] = {0, 0, 250, 0};
    pal = CreatePalette(lp);
  }
  WORD n = 0;
  // For a palette, GetObject yields the number of entries as a 2-byte word, not the entries
  // themselves.
  EXPECT_EQ(GetObject(pal, sizeof n, &n), 2);
  EXPECT_EQ(n, 3);
  // The squared distance to entry 2 is 10 * 10 + 10 * 10 = 200, far below that to black or red.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 10, 240)), 2u);
  EXPECT_TRUE(ResizePalette(pal, 5));
  // Asking for zero entries with no buffer returns the size of the palette.
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 5u);
  PALETTEENTRY e{1, 2, 3, 0};
  // Of the three entries asked for from index 4, only one lies inside a palette of 5, so the count
  // is cut to 1 and the single entry e is enough.
  EXPECT_EQ(SetPaletteEntries(pal, 4, 3, &e), 1u);
  EXPECT_TRUE(IsGDIObject(pal));
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_FALSE(IsGDIObject(pal));
  EXPECT_EQ(GetPaletteEntries(pal, 0, 1, &e), 0u);
  // A palVersion other than 0x300 is refused, even with a well-formed entry.
  LOGPALETTE bad{0x200, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(CreatePalette(&bad), 0);
  EXPECT_EQ(CreatePalette(nullptr), 0);
}

} // namespace
