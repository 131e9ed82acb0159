/* The level settings: the table builders, ink per cent, the gamma and per
 * cent texts, the field checks with their messages, the settings record,
 * and the Test exchange in both modes and when a Test view's settings are
 * brought back. */
#include "tuneengfixture.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Checks how tune settings become tables and texts, and how they move between the live globals,
// the settings record and a Test record. A bare popup with three edit fields takes the place of a
// real dialog: the display functions write into it and the field checks read from it. The exchange
// tests run on real documents and use the program-wide MapLutSet, WorkLut and TuneContext.
// TearDown therefore destroys the window and frees the Test blocks and MapLutSet.
class TuneSet : public TuneEngTest {
protected:
  void SetUp() override {
    TuneEngTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TuneSetDialog";
    RegisterClass(&wc);
    dialog_ = CreateWindow("TuneSetDialog", "", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
    // 122 and 125 are the fields the midtone display fills, and 125 also receives the gamma text.
    // kItem serves the functions that are told which item to use.
    for (int id : {kItem, 122, 125})
      CreateWindow("EDIT", "", WS_CHILD, 0, 0, 50, 12, dialog_, (HMENU)id, 0, nullptr);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    TuneFreeTestBlocks();
    if (MapLutSet)
      GlobalFree(MapLutSet);
    // The handle outlives the test, so without the zero the next TearDown would free it again.
    MapLutSet = 0;
    TuneEngTest::TearDown();
  }
  std::string Text(int id) const {
    char s[32];
    GetDlgItemText(dialog_, id, s, sizeof s);
    return s;
  }
  static std::vector<BYTE> Identity() {
    std::vector<BYTE> t(256);
    for (int i = 0; i < 256; i++)
      t[i] = (BYTE)i;
    return t;
  }
  static constexpr int kItem = 300;
  HWND dialog_ = 0;
};

TEST_F(TuneSet, LevelTablesStretchTheSourceOverTheInputRange) {
  const std::vector<BYTE> id = Identity();
  BYTE out[256];
  LutBuildLevels(0, 255, 0, 255, id.data(), out);
  EXPECT_EQ(std::vector<BYTE>(out, out + 256), id);
  // With equal limits the input range has no width: values below 100 take the low output and
  // values above it the high one, with no division by zero.
  LutBuildLevels(100, 100, 30, 200, id.data(), out);
  EXPECT_EQ(out[99], 30);
  // 170 is the output span 200 - 30, and adding 127 before dividing by 255 rounds to nearest. A
  // source value of 0 adds nothing, so the result is 30.
  EXPECT_EQ(out[100], 30 + (0 * 170 + 127) / 255);
  EXPECT_EQ(out[101], 200);
  LutBuildLevels(50, 200, 20, 235, id.data(), out);
  EXPECT_EQ(out[49], 20);
  EXPECT_EQ(out[50], 20);
  EXPECT_EQ(out[200], 235);
  EXPECT_EQ(out[201], 235);
  for (int i = 51; i <= 200; i++)
    EXPECT_GE(out[i], out[i - 1]) << i;
  BYTE gamma[256];
  LutBuildGamma(2.0, gamma);
  EXPECT_EQ(gamma[128], 64) << "(128/255)^2 x 255 = 64.25, truncated";
  EXPECT_EQ(gamma[255], 255);
  // The gamma table alone holds 225 at 240. Expecting 255 there shows that the source's whole span
  // is laid over 10..240.
  LutBuildLevels(10, 240, 0, 255, gamma, out);
  EXPECT_EQ(out[240], 255);
  EXPECT_EQ(out[10], 0);
  LutBuildGamma(1.0, gamma);
  EXPECT_EQ(std::vector<BYTE>(gamma, gamma + 256), id);
}

TEST_F(TuneSet, MidtoneAndExponentBothWays) {
  double e = 0;
  MidtoneToGamma(128, &e);
  EXPECT_EQ(e, 1.0);
  MidtoneToGamma(64, &e);
  // The midtone is measured from the white end: 255 - 64 = 191, and the exponent is the one that
  // takes 191/255 to one half.
  EXPECT_NEAR(e, std::log(0.5) / std::log(191.0 / 255.0), 1e-12);
  EXPECT_NEAR(e, 2.3985, 1e-4);
  char text[16];
  // The text shows the reciprocal of the exponent, 1 / 2.3985 = 0.42. With a buffer given, the
  // text comes back there and no dialog is needed.
  TuneFormatGamma(0, e, text);
  EXPECT_STREQ(text, "0.42");
  // The way back: the square root of 0.5 is 0.7071, and 255 - 0.7071 x 255 = 74.7, of which 74 is
  // kept.
  EXPECT_EQ(GammaToMidtone(2.0), 74);
  EXPECT_EQ(GammaToMidtone(1.0), 128);
  struct {
    double exponent;
    const char *text;
  } shown[] = {{1.0, "1.00"}, {0.5, "2.00"}, {1 / 7.99, "7.99"}, {100.0, "0.01"}, {3.0, "0.33"}};
  for (auto s : shown) {
    // Without a buffer the text goes into item 125 of the dialog.
    TuneFormatGamma(dialog_, s.exponent, nullptr);
    EXPECT_EQ(Text(125), s.text) << s.exponent;
  }
  lstrcpy(LocaleSettings.decimal, ",");
  TuneFormatGamma(0, 0.5, text);
  EXPECT_STREQ(text, "2,00") << "the locale's decimal character";
}

TEST_F(TuneSet, InkAndPerCent) {
  struct {
    // Ink runs against the value and is rounded up: 128 leaves 49.8 per cent and shows 50, 254
    // leaves 0.39 and shows 1.
    short v, ink;
  } inks[] = {{0, 100}, {255, 0}, {128, 50}, {1, 100}, {254, 1}};
  for (auto k : inks)
    EXPECT_EQ(TuneInkPercent(k.v), k.ink) << k.v;
  struct {
    // Large counts guard against overflow: 50000000 x 100 no longer fits 32 bits, while 42949670 x
    // 100 just does. A total of 0 must show 0 instead of dividing.
    DWORD part, total, shown;
  } shares[] = {{1, 3, 33}, {50000000, 100000000, 50}, {0, 0, 0}, {5, 0, 0}, {42949670, 42949670, 100},
                {4000000000u, 4000000000u, 100}};
  for (auto s : shares) {
    TuneShowPercent(dialog_, kItem, s.part, s.total);
    EXPECT_EQ(Text(kItem), std::to_string(s.shown)) << s.part << " of " << s.total;
  }
}

TEST_F(TuneSet, TheMidtoneShowsItsInputAndTheTablesOutput) {
  MapLutSet = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1028);
  LPBYTE m = (LPBYTE)GlobalLock(MapLutSet);
  // MapLutSet holds the master first, so channel 2 starts at byte 512. The entry is 100 because
  // the midtone input lies halfway between the levels 50 and 151, 100.5 cut to 100.
  m[256 * 2 + 100] = 42;
  GlobalUnlock(MapLutSet);
  TuneChannel = 2;
  TuneLevels[2][0] = 50;
  TuneLevels[2][1] = 151;
  TuneContext.type = DOC_RGB;
  TuneShowMidtoneInOut(dialog_);
  EXPECT_EQ(Text(122), "100");
  EXPECT_EQ(Text(125), "42");
  TuneContext.type = DOC_CMYK;
  TuneShowMidtoneInOut(dialog_);
  // The same two values as ink: 155/255 is 60.8 per cent and 213/255 is 83.5, both rounded up.
  EXPECT_EQ(Text(122), "61") << "ink per cent";
  EXPECT_EQ(Text(125), "84");
  TuneChannel = 0;
}

TEST_F(TuneSet, FieldChecksSayWhatIsWrong) {
  struct {
    const char *text;
    short ok;
    const char *box;
  } percent[] = {{"-100", 1, ""},
                 {"100", 1, ""},
                 {"0", 1, ""},
                 {"101", 0, "The value must be within range (-100..100). [M004]"},
                 {"-101", 0, "The value must be within range (-100..100). [M004]"},
                 {"x1", 0, "Invalid number. [I003]"},
                 {"", 0, "Invalid number. [I003]"}};
  for (auto c : percent) {
    // Earlier messages are dropped so that an empty LastBoxText means this very case showed none.
    Shown().clear();
    SetDlgItemText(dialog_, kItem, c.text);
    EXPECT_EQ(TuneCheckPercentItem(dialog_, kItem), c.ok) << c.text;
    EXPECT_EQ(LastBoxText(), c.box) << c.text;
  }
  struct {
    const char *text;
    short ok;
    const char *box;
  } gamma[] = {{"0.01", 1, ""},
               {"7.99", 1, ""},
               {"1", 1, ""},
               {"0.00", 0, "The value must be within range (0.01..7.99). [F013]"},
               {"8", 0, "The value must be within range (0.01..7.99). [F013]"},
               {"abc", 0, "Invalid number. [I003]"}};
  for (auto c : gamma) {
    Shown().clear();
    SetDlgItemText(dialog_, kItem, c.text);
    EXPECT_EQ(TuneCheckGammaItem(dialog_, kItem), c.ok) << c.text;
    EXPECT_EQ(LastBoxText(), c.box) << c.text;
  }
}

TEST_F(TuneSet, TheRecordHoldsEveryLiveValueAtItsOffset) {
  TunePickedColor = 0x00112233;
  TuneChannel = 2;
  TuneParamsA[1] = -7;
  TuneLevels[3][2] = 99;
  TuneGamma[4] = 0.25;
  TuneGammaBuilt[0] = 3.5;
  SaveTuneSettings();
  // The record is read by fixed byte offsets, so moving or padding a field breaks this test. The
  // gammas start at 82, which is not a multiple of 8, so the values are copied out with memcpy
  // instead of being read through a pointer.
  const BYTE *b = (const BYTE *)&TuneSettings;
  DWORD color;
  short ch, pa;
  double g, gb;
  std::memcpy(&color, b + 0, 4);
  std::memcpy(&ch, b + 4, 2);
  std::memcpy(&pa, b + 12 + 2, 2);
  std::memcpy(&g, b + 82 + 4 * 8, 8);
  std::memcpy(&gb, b + 122, 8);
  EXPECT_EQ(color, 0x00112233u);
  EXPECT_EQ(ch, 2);
  EXPECT_EQ(pa, -7);
  // The levels are rows of four bytes from offset 62, so row 3, column 2 is byte 76.
  EXPECT_EQ(b[62 + 3 * 4 + 2], 99);
  EXPECT_EQ(g, 0.25);
  EXPECT_EQ(gb, 3.5);
  // The live values are changed after the copy is taken, so only TuneSettingsToLive can bring 2
  // and 99 back.
  TUNESETTINGS copy = TuneSettings;
  TuneChannel = 0;
  TuneLevels[3][2] = 0;
  TuneSettingsToLive(&copy);
  EXPECT_EQ(TuneChannel, 2);
  EXPECT_EQ(TuneLevels[3][2], 99);
}

/* What the dialog's first rebuild saw, and how often it and the control
 * update ran. */
struct Seen {
  BYTE level = 0;
  BYTE table0 = 0;
  int rebuilds = 0, shows = 0;
} seen;

void Rebuild(HWND) {
  // Only the first call is recorded. Mode 0 rebuilds a second time with the dialog's own values,
  // which would otherwise overwrite what the computation saw.
  if (seen.rebuilds++)
    return;
  seen.level = TuneLevels[1][0];
  if (LPBYTE m = (LPBYTE)GlobalLock(MapLutSet)) {
    seen.table0 = m[256 + 10];
    GlobalUnlock(MapLutSet);
  }
}
void Show(HWND) { seen.shows++; }

TEST_F(TuneSet, TheTestExchangeInBothModesAndBack) {
  short doc = MakeDoc(DOC_RGB, 3, 5, Noise(45));
  Activate(doc);
  TuneContext = WholeContext(doc);
  MapLutSet = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * 1028);
  ASSERT_TRUE(TuneAllocTestBlocks(FALSE));
  EXPECT_EQ(TuneTestLutWords, 512);
  EXPECT_GE(GlobalSize(TuneTestLut1), 1026u);
  TuneDlg.snapshotSize = TUNE_SETTINGS_COPY;
  // The 10 extra bytes are the 6-byte head of the record and the 4 spare bytes after its settings.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TUNE_SETTINGS_COPY + 10);
  LPTESTRECORD record = (LPTESTRECORD)GlobalLock(block);
  record->doc = doc;
  // Levels are the only field this dialog declares as its own, which decides what 111 brings back.
  const TUNEFIELD fields[] = {{offsetof(TUNESETTINGS, levels), sizeof(TuneSettings.levels)}};
  const TUNEEXCHANGE x = {fields, 1, 1061, 16416, Rebuild, Show};
  auto setMap = [](BYTE v) {
    LPBYTE m = (LPBYTE)GlobalLock(MapLutSet);
    // Byte 266 is entry 10 of the table after the master, the same one Rebuild looks at.
    m[256 + 10] = v;
    GlobalUnlock(MapLutSet);
  };
  auto mapAt = []() {
    LPBYTE m = (LPBYTE)GlobalLock(MapLutSet);
    BYTE v = m[256 + 10];
    GlobalUnlock(MapLutSet);
    return v;
  };

  /* Mode 1: the current settings go into the record and the tables into
   * Test 1's block. */
  TuneLevels[1][0] = 40;
  // TuneParamsB is not among the declared fields, so it tells a copy of the whole record from a
  // copy of the dialog's fields.
  TuneParamsB[0] = 5;
  setMap(77);
  record->mode = 1;
  seen = Seen{};
  EXPECT_TRUE(TuneTestExchange(dialog_, 101, record, &x));
  EXPECT_EQ(seen.level, 40);
  // The flag must be off again, or the context getters would go on using the Test document.
  EXPECT_EQ(TuneTestActive, 0);
  EXPECT_EQ(record->result, 0);
  SaveTuneSettings();
  EXPECT_EQ(std::memcmp(record->settings, &TuneSettings, sizeof(TUNESETTINGS)), 0);

  /* The dialog moves on; mode 0 computes with the record's values and
   * tables and then puts the dialog's own back. */
  TuneLevels[1][0] = 90;
  TuneParamsB[0] = 6;
  setMap(11);
  record->mode = 0;
  seen = Seen{};
  EXPECT_TRUE(TuneTestExchange(dialog_, 101, record, &x));
  EXPECT_EQ(seen.level, 40) << "computed with the record's levels";
  EXPECT_EQ(seen.table0, 77) << "and Test 1's tables";
  EXPECT_EQ(seen.rebuilds, 2) << "and the dialog's tables rebuilt afterwards";
  EXPECT_EQ(TuneLevels[1][0], 90);
  EXPECT_EQ(TuneParamsB[0], 6);
  // Rebuild only reads the tables, so the 11 must have been put back by the exchange itself.
  EXPECT_EQ(mapAt(), 11);

  /* 111 brings Test 1's settings back into the dialog. */
  seen = Seen{};
  EXPECT_TRUE(TuneTestExchange(dialog_, 111, record, &x));
  EXPECT_EQ(TuneLevels[1][0], 40);
  EXPECT_EQ(TuneParamsB[0], 6) << "a field the dialog does not use stays";
  EXPECT_EQ(mapAt(), 77);
  EXPECT_EQ(seen.shows, 1);
  EXPECT_EQ(seen.rebuilds, 1);
  // TuneSettings takes over the whole record, including the 5 of TuneParamsB, although the live
  // value stays 6.
  EXPECT_EQ(std::memcmp(&TuneSettings, record->settings, sizeof(TUNESETTINGS)), 0);
  // An id that is not part of the exchange is reported as not handled.
  EXPECT_FALSE(TuneTestExchange(dialog_, 404, record, &x));
  GlobalUnlock(block);
  GlobalFree(block);
}

/* A sample computed through WorkLut replaces the Test document's image
 * (the old one freed) and, for an indexed image, its palette; the real
 * document stays as it was. */
TEST_F(TuneSet, ASampleReplacesTheTestDocumentsImageOrPalette) {
  const std::vector<BYTE> px = Noise(5 * 3 * 3, 4);
  short real = MakeDoc(DOC_RGB, 5, 3, px);
  short test = MakeDoc(DOC_RGB, 5, 3, px);
  Activate(real);
  TuneContext = WholeContext(real);
  ASSERT_EQ(LutAllocWork(FALSE), 1);
  LPBYTE t = (LPBYTE)GlobalLock(WorkLut);
  for (int v = 0; v < 256; v++)
    t[256 + v] = (BYTE)(255 - v);
  GlobalUnlock(WorkLut);
  TESTRECORD record{};
  record.doc = test;
  // A starting value other than 0 shows that the call really writes its result.
  record.result = -5;
  ApplyTuneToSample(1061, 16416, &record);
  EXPECT_EQ(record.result, 0);
  std::vector<BYTE> want = px;
  for (size_t i = 1; i < want.size(); i += 3)
    want[i] = (BYTE)(255 - want[i]);
  EXPECT_EQ(Pixels(DocGetAttr(test, 16)), want);
  EXPECT_EQ(Pixels(DocGetAttr(real, 16)), px);
  EXPECT_EQ(TuneTestDoc, test);

  struct {
    LOGPALETTE head;
    // LOGPALETTE declares a single entry, and the member behind it supplies the second, so the
    // count of 2 is covered.
    PALETTEENTRY more[1];
  } lp = {{0x300, 2, {{10, 20, 30, 0}}}, {{200, 100, 50, 0}}};
  short indexed = MakeDoc(DOC_INDEXED, 4, 2, std::vector<BYTE>(8, 1));
  short sample = MakeDoc(DOC_INDEXED, 4, 2, std::vector<BYTE>(8, 1));
  TestDocs::Edit(indexed, [&](DOCRECORD &d) { d.palette = CreatePalette(&lp.head); });
  // Each document gets a palette of its own, so replacing the sample's cannot touch the real one.
  TestDocs::Edit(sample, [&](DOCRECORD &d) { d.palette = CreatePalette(&lp.head); });
  Activate(indexed);
  TuneContext = WholeContext(indexed);
  TuneContext.type = DOC_INDEXED;
  record.doc = sample;
  // The tables from the RGB part are still in place and now act on the palette entries: green 20
  // becomes 235 and red 200 stays.
  ApplyTuneToSample(1061, 16416, &record);
  PALETTEENTRY e[2];
  ASSERT_EQ(GetPaletteEntries((HPALETTE)DocGetAttr(sample, 15), 0, 2, e), 2u);
  EXPECT_EQ(e[0].peGreen, 255 - 20);
  EXPECT_EQ(e[1].peRed, 200);
  ASSERT_EQ(GetPaletteEntries((HPALETTE)DocGetAttr(indexed, 15), 0, 2, e), 2u);
  EXPECT_EQ(e[0].peGreen, 20) << "the real document's palette stays";
  // This class's TearDown does not release the work tables, so the test does it.
  LutFreeWork();
}

} // namespace
