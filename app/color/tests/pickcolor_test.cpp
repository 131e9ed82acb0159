/* Pick a Color (dialog 499) over real views: a click on the preview puts
 * the pixel into the selected well and OK returns it, the wells are kept
 * for the next run only on OK, another well's colour is picked by
 * clicking the well, an indexed image gives its nearest palette entry,
 * and the two other sources: the floating selection on the background
 * colour, and the image without it. */
#include "editfixture.h"

#include "color.h"
#include "pick.h"
#include "storefixture.h"

#include <climits>

namespace {

class PickColorTest : public EditDialogTest {
protected:
  void SetUp() override {
    EditDialogTest::SetUp();
    caption = "Pick a Color";
  }
  /* The preview's canvas in the dialog. */
  static HWND Canvas(HWND dialog) { return GetDlgItem(GetDlgItem(dialog, 1), 131); }
  static void ClickPixel(HWND dialog, short x, short y) {
    SendMessage(dialog, WM_COMMAND, 33, 0);
    SendMessage(Canvas(dialog), WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, y));
    SendMessage(Canvas(dialog), WM_LBUTTONUP, 0, MAKELONG(x, y));
  }
  static DWORD Well(HWND dialog, int id) {
    DWORD c = 0;
    ColorWellGet(GetDlgItem(dialog, id), nullptr, &c);
    return c;
  }
  static DWORD Rgb(const std::vector<BYTE> &px, int w, int x, int y) {
    const BYTE *p = &px[((size_t)y * w + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

TEST_F(PickColorTest, AClickPicksThePixelAndOkKeepsTheWells) {
  const std::vector<BYTE> px = Picture(40, 30, 3);
  HWND view = Open(DOC_RGB, 40, 30, px);
  const DWORD first = Rgb(px, 40, 7, 5), second = Rgb(px, 40, 20, 11);
  DWORD got = 0;

  answer = [&](HWND dialog) {
    ASSERT_NE(Canvas(dialog), (HWND)0) << "the preview";
    ClickPixel(dialog, 7, 5);
    EXPECT_EQ(Well(dialog, 111), first) << "the selected well takes the pick";
    SendMessage(dialog, WM_COMMAND, 113, 0);
    ClickPixel(dialog, 20, 11);
    EXPECT_EQ(Well(dialog, 113), second);
    SendMessage(dialog, WM_COMMAND, 111, 0);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(PickColorFromSource(Doc(view), &got), 1);
  EXPECT_FALSE(answer) << "the dialog ran";
  EXPECT_EQ(got, first) << "clicking a well picks its colour";

  /* The next run shows what OK kept; a pick then Cancel keeps nothing. */
  answer = [&](HWND dialog) {
    EXPECT_EQ(Well(dialog, 111), first);
    EXPECT_EQ(Well(dialog, 113), second);
    ClickPixel(dialog, 0, 0);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  got = 0xABCDEF;
  EXPECT_EQ(PickColorFromSource(Doc(view), &got), 0);
  EXPECT_EQ(got, 0xABCDEFu) << "Cancel leaves the colour alone";
  answer = [&](HWND dialog) {
    EXPECT_EQ(Well(dialog, 111), first) << "the cancelled pick was not kept";
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(PickColorFromSource(Doc(view), &got), 1);
  EXPECT_EQ(got, first);
  Close(view);
}

/* The nearest entry by the sum of squared differences, the first of
 * equals. */
DWORD Nearest(const std::vector<PALETTEENTRY> &p, DWORD c) {
  long best = LONG_MAX;
  DWORD out = 0;
  for (const PALETTEENTRY &e : p) {
    long dr = e.peRed - GetRValue(c), dg = e.peGreen - GetGValue(c), db = e.peBlue - GetBValue(c);
    long d = dr * dr + dg * dg + db * db;
    if (d < best)
      best = d, out = RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return out;
}

TEST_F(PickColorTest, AnIndexedImageGivesItsNearestPaletteEntry) {
  struct {
    WORD version, count;
    PALETTEENTRY e[16];
  } log{0x300, 16, {}};
  for (int i = 0; i < 16; i++)
    log.e[i] = PALETTEENTRY{(BYTE)(i * 17), (BYTE)(200 - i * 11), (BYTE)((i * 53) & 0xFF), 0};
  const std::vector<PALETTEENTRY> entries(log.e, log.e + 16);
  std::vector<BYTE> px(24 * 16);
  for (size_t i = 0; i < px.size(); i++)
    px[i] = (BYTE)(i % 16);
  HWND view = Open(DOC_INDEXED16, 24, 16, px, CreatePalette((LOGPALETTE *)&log));
  const struct {
    int well;          /* a well whose remembered colour is not in the palette */
    bool click;        /* or a click on pixel 5 (entry 5) */
  } cases[] = {{111, false}, {112, false}, {115, false}, {114, true}};
  for (auto c : cases) {
    DWORD shown = 0, got = 0;
    answer = [&](HWND dialog) {
      SendMessage(dialog, WM_COMMAND, (WPARAM)c.well, 0);
      if (c.click)
        ClickPixel(dialog, 5, 0);
      shown = Well(dialog, c.well);
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(PickColorFromSource(Doc(view), &got), 1);
    EXPECT_EQ(got, Nearest(entries, shown)) << c.well << " " << std::hex << shown;
    if (c.click) {
      EXPECT_EQ(got, (DWORD)RGB(5 * 17, 200 - 55, (5 * 53) & 0xFF));
    }
  }
  Close(view);
}

/* A floating selection of 8 x 6 at (10, 5) whose mask takes its left
 * four columns: source kind 1 shows it alone on the background colour,
 * kind 2 the image under it, kind 0 the two together. The source's
 * buffers outlive the stand-in document. */
TEST_F(PickColorTest, TheFloatOnTheBackgroundOrTheImageAlone) {
  const std::vector<BYTE> px = Picture(40, 30, 3);
  HWND view = Open(DOC_RGB, 40, 30, px);
  std::vector<BYTE> mask(8 * 6, 0);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 4; x++)
      mask[y * 8 + x] = 255;
  Select(view, 10, 5, 8, 6, mask);
  const DWORD floatColour = RGB(200, 10, 90), background = RGB(30, 160, 70);
  short floating = BufCreate(24, 8, 6, 1, 4, 0);
  const BYTE fill[3] = {200, 10, 90};
  BufFill(floating, fill);
  TestDocs::Edit(Doc(view), [&](DOCRECORD &d) { d.floating = floating; });
  const DOCRECORD before = Rec(view);
  const size_t docs = DocIds().size();
  const struct {
    short kind;
    short x, y; /* in the preview */
    DWORD want;
  } cases[] = {
      {1, 1, 1, floatColour}, {1, 6, 4, background}, {2, 11, 6, Rgb(px, 40, 11, 6)},
      {2, 16, 9, Rgb(px, 40, 16, 9)}, {0, 11, 6, floatColour}, {0, 16, 9, Rgb(px, 40, 16, 9)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.x << ", " << c.y);
    DWORD got = 0;
    answer = [&](HWND dialog) {
      ClickPixel(dialog, c.x, c.y);
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    PickSourceKind = c.kind;
    EXPECT_EQ(PickColorFromSource(Doc(view), &got), 1);
    PickSourceKind = 0;
    EXPECT_EQ(got, c.want);
    const DOCRECORD after = Rec(view);
    EXPECT_EQ(after.image, before.image);
    EXPECT_EQ(after.floating, before.floating);
    EXPECT_EQ(after.mask, before.mask);
    EXPECT_EQ(DocIds().size(), docs) << "the stand-in document went";
    EXPECT_GT(BufGetInfo(floating, 1), 0) << "the floating image stays the source's";
  }
  EXPECT_EQ(Image(view), px);
  Close(view);
}

} // namespace
