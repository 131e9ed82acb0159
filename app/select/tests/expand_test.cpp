/* Select Expand through the Select menu's dialogs: on a gray plasma a
 * selection of pixels of 100 grows by similarity 10 to every pixel of
 * 90..110, or connected to the flood reference of the wand's tests; HSB
 * widens the hue by its share of 360 degrees, the wand's by 359; a
 * second preview with unchanged values is not recomputed and OK keeps it;
 * Cancel after previews puts the selection back exactly; black and white
 * grows through white only and keeps the pixels selected before; indexed
 * bytes past the palette read black; CMYK compares each ink in percent. */
#include "appinstance.h"
#include "appmodule.h"
#include "docfixture.h"
#include "maskfixture.h"
#include "select.h"
#include "selexpand.h"
#include "undo.h"
#include "viewwnd.h"
#include "wandint.h"

#include "color.h"
#include "dlgfixture.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

// Runs Select Expand on small documents and compares the resulting selection with one worked out
// separately. Apart from the hue test, each test builds a document, view and mask with Selected,
// plays dialog steps through Run, and reads the selection back with Record or Placed. The hue test
// calls the table builders of Expand and the wand directly, because it compares single table
// entries. Settings, wand tables, the active view and the frame are global state, so SetUp saves
// or sets them and TearDown puts them back or clears them.
class Expand : public MaskEngineTest {
protected:
  // The base fixture comes first, and the documents are created only after it. The frame must
  // exist before Run, which passes it to the menu command. Both settings records are copied here
  // because the tests and the dialogs overwrite them.
  void SetUp() override {
    MaskEngineTest::SetUp();
    AppInstance = TestAppInstance();
    docs_.emplace();
    UndoRec.state = UNDO_DISABLED;
    WNDCLASS wc{};
    wc.lpfnWndProc = DialogFrameProc;
    wc.lpszClassName = "ExpandTestFrame";
    RegisterClass(&wc);
    frame_ = CreateWindow("ExpandTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0,
                          nullptr);
    AppSetFrameWindow(frame_);
    saved_ = ExpandSettings;
    savedWand_ = WandSettings;
    // The process number in the name keeps test processes running at the same time out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("expand" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  // Undoes SetUp roughly in reverse. The active view is cleared before its window and document go,
  // the documents go before the base fixture ends, and the queued steps are dropped so that no
  // later test plays them.
  void TearDown() override {
    ExpandSettings = saved_;
    WandSettings = savedWand_;
    WandFreeTables();
    ViewWnd.active = 0;
    DestroyWindow(frame_);
    AppSetFrameWindow(0);
    DialogSteps().clear();
    std::filesystem::remove_all(dir_);
    docs_.reset();
    MaskEngineTest::TearDown();
  }

  /* A view of a document of the type with the pixels (bytes of its rows;
   * black and white: one byte 0 or 1 a pixel, packed here) and a
   * rectangle of 255 selected. */
  HWND Selected(short type, int w, int h, const std::vector<BYTE> &px, RECT sel) {
    // The depth has to agree with the type, since the row copy below takes its byte count from the
    // type alone.
    const int bits = type == DOC_RGB ? 24 : type == DOC_CMYK ? 32 : type == DOC_BW ? 1 : 8;
    short doc = DocCreateWithBuffer((short)bits, (short)w, (short)h, 1, 4, 0, 72, 72, 0, type);
    EXPECT_GT(doc, 0);
    LPDOCRECORD d = DocLock(doc);
    const short image = d->image;
    DocUnlock(doc);
    ROWCURSOR c;
    BufOpenRows(image, 0, BUF_READWRITE, -1, &c);
    const int stride = type == DOC_RGB ? 3 * w : type == DOC_CMYK ? 4 * w : w;
    for (int y = 0; y < h; y++) {
      LPBYTE row = BufNextRow(&c);
      if (type != DOC_BW) {
        memcpy(row, &px[(size_t)y * stride], (size_t)stride);
        continue;
      }
      // The row is cleared first because the loop only sets bits. The leftmost pixel is the
      // highest bit: x = 10 sets 0x20 in byte 1.
      memset(row, 0, (size_t)(w + 7) / 8);
      for (int x = 0; x < w; x++)
        if (px[(size_t)y * w + x])
          row[x / 8] |= (BYTE)(0x80 >> (x % 8));
    }
    BufCloseRows(&c);
    // The rectangle includes its right and bottom pixels, hence the + 1: {100, 75, 102, 77} is 3 x
    // 3.
    const short sw = (short)(sel.right - sel.left + 1), sh = (short)(sel.bottom - sel.top + 1);
    const short mask = MakeMask(sw, sh, std::vector<BYTE>((size_t)sw * sh, 255));
    TestDocs::Edit(doc, [&](DOCRECORD &r) {
      r.mask = mask, r.selX = (short)sel.left, r.selY = (short)sel.top, r.selWidth = sw, r.selHeight = sh;
      r.selKind = SEL_KIND_RECT;
    });
    // Editing the record does not set the global rectangle, so it is set here to agree with the
    // mask.
    SelectionRect = sel;
    HWND view = docs_->Window(doc);
    ViewWnd.active = view;
    return view;
  }
  // Returns a copy taken under the lock, so a record read before a run can be compared with one
  // read after it. Its mask is only a buffer number, and the pixels are not copied.
  static DOCRECORD Record(HWND view) {
    LPDOCRECORD d = DocLock(ViewGetInfo(view, 3));
    DOCRECORD copy = *d;
    DocUnlock(ViewGetInfo(view, 3));
    return copy;
  }
  /* The selection placed in a table of the image's size. */
  static std::vector<BYTE> Placed(HWND view, int w, int h) {
    // Masks with different bounds become comparable this way: every pixel outside the selection is
    // 0, and mask pixels that fall outside the image are skipped.
    const DOCRECORD r = Record(view);
    std::vector<BYTE> full((size_t)w * h, 0);
    const auto m = Read(r.mask);
    for (int y = 0; y < r.selHeight; y++)
      for (int x = 0; x < r.selWidth; x++) {
        const int ix = x + r.selX, iy = y + r.selY;
        if (ix >= 0 && iy >= 0 && ix < w && iy < h)
          full[(size_t)iy * w + ix] = m[(size_t)y * r.selWidth + x];
      }
    return full;
  }
  // Queues the steps, rewinds the counter and sends the menu command. The final check also catches
  // a dialog that never opened, as its steps would then be left over.
  void Run(std::vector<DialogStep> steps) {
    DialogSteps() = std::move(steps);
    DialogNext() = 0;
    SelOnCommand(frame_, 12368);
    EXPECT_EQ(DialogNext(), DialogSteps().size()) << "every step ran";
  }
  static std::vector<BYTE> ReadPgm(const std::string &path, int &w, int &h) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int max;
    f >> magic >> w >> h >> max;
    // Exactly one whitespace byte separates the header from the pixels. Without this read every
    // pixel would be shifted by one. Header comments are not handled.
    f.get();
    std::vector<BYTE> px((size_t)w * h);
    f.read(reinterpret_cast<char *>(px.data()), (std::streamsize)px.size());
    return px;
  }
  static void WritePgm(const std::string &path, int w, int h, const std::vector<BYTE> &px) {
    std::ofstream f(path, std::ios::binary);
    f << "P5\n" << w << " " << h << "\n255\n";
    f.write((const char *)px.data(), (std::streamsize)px.size());
  }

  std::optional<TestDocs> docs_;
  HWND frame_ = 0;
  EXPANDSETTINGS saved_{};
  WANDSETTINGS savedWand_{};
  std::filesystem::path dir_;
};

TEST_F(Expand, GrayGrowsToTheSimilarPixelsOrTheirConnectedRegion) {
  const std::string plasma = (dir_ / "plasma.pgm").string(), marked = (dir_ / "marked.pgm").string();
  // The fixed seed makes the plasma repeatable, and the narrow grey range puts many pixels near
  // the selected value.
  const std::string make = "/usr/bin/convert -seed 11 -size 200x150 plasma:grey40-grey60 -colorspace gray -depth 8 " + plasma;
  ASSERT_EQ(system(make.c_str()), 0) << "ImageMagick is needed: " << make;
  int w, h;
  auto px = ReadPgm(plasma, w, h);
  // A 3 x 3 block of exactly 100 is stamped in where the selection will lie, so the range of
  // similarity 10 is 90 to 110 whatever the plasma had there.
  for (int y = 75; y < 78; y++)
    for (int x = 100; x < 103; x++)
      px[(size_t)y * w + x] = 100;
  WritePgm(marked, w, h, px);
  const std::string flood = (dir_ / "flood.pgm").string();
  // The script floods from (100, 75), the block's corner, with tolerance 10, giving a reference
  // that does not come from the code under test.
  const std::string cmd = "/usr/bin/python3 " LV_SELECT_SCRIPTS "/wandflood.py " + marked + " 100 75 gray 10 " + flood;
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  int fw, fh;
  const auto connected = ReadPgm(flood, fw, fh);
  std::vector<BYTE> similar(px.size());
  for (size_t i = 0; i < px.size(); i++)
    similar[i] = px[i] >= 90 && px[i] <= 110 ? 255 : 0;
  // If both regions were equal, the loop below could not tell whether the connected setting had
  // any effect.
  ASSERT_LT(std::count(connected.begin(), connected.end(), 255), std::count(similar.begin(), similar.end(), 255))
      << "the plasma has similar pixels outside the connected region";

  for (short link : {0, 1}) {
    HWND view = Selected(DOC_GRAY, w, h, px, RECT{100, 75, 102, 77});
    // The setting is given before the dialog opens, and the steps leave it as it is. Item 71 takes
    // the similarity, which is read back as 10 after OK.
    ExpandSettings.connected = link;
    Run({[](HWND d) {
      SetDlgItemText(d, 71, "10");
      SetDlgItemText(d, 73, "0");
      PressItem(d, IDOK);
    }});
    const DOCRECORD r = Record(view);
    EXPECT_EQ(r.selKind, SEL_KIND_MASK) << link;
    EXPECT_EQ(r.selAux, 0) << link;
    EXPECT_EQ(Placed(view, w, h), link ? connected : similar) << (link ? "connected" : "anywhere");
    EXPECT_EQ(ExpandSettings.similarity, 10);
  }
}

TEST_F(Expand, HsbWidensTheHueByItsShareOfTheCircle) {
  /* Expand widens by t x 360 / 100 degrees, the wand by (t x 359 + 50) /
   * 100: 10 and 11 at 3, and 180 both at 50. */
  const BYTE colour[3] = {0, 255, 170}; /* hue 160 */
  HSBPIXEL hsb;
  ColorRgbToHsbScaled(colour, &hsb, 100);
  // The expected tables below are centred on 160, so a different conversion result would make
  // every later comparison meaningless.
  ASSERT_EQ(hsb.hue, 160);
  std::vector<BYTE> px;
  for (int i = 0; i < 4; i++)
    px.insert(px.end(), colour, colour + 3);
  Selected(DOC_RGB, 2, 2, px, RECT{0, 0, 0, 0});
  // No dialog runs in this test, so the selection is saved by hand, and the state the histogram
  // needs is filled in for each case.
  ExpandSaveSelection();
  struct Case {
    short t, expand, wand;
  } cases[] = {{3, 10, 11}, {50, 180, 180}};
  for (const Case &c : cases) {
    ExpandState.imageClass = DOC_RGB;
    ExpandState.channel = 0;
    ExpandState.bytesPerPixel = 3;
    ExpandState.dialog = EXPANDSETTINGS{c.t, 0, EXPAND_CMP_HSB, 0, 1};
    ASSERT_EQ(ExpandBuildHistogram(), 1);
    ExpandBuildMembership(DOC_RGB);
    // The entries are copied out before the histogram is freed, because Expand and the wand both
    // use WandState.membership and the wand's tables replace it next.
    std::vector<BYTE> expand(WandState.membership + WAND_T_HUE, WandState.membership + WAND_T_HUE + 360);
    ExpandFreeHistogram();

    WandState.imageClass = DOC_RGB;
    WandState.tableSize = 1586;
    WandFreeTables();
    // One block holds both tables: presence in the first 1586 bytes and membership directly after
    // it. The old tables are freed first, since the handle is overwritten here.
    WandState.tables = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * 1586 + 8);
    WandState.presence = (LPBYTE)GlobalLock(WandState.tables);
    WandState.membership = WandState.presence + 1586;
    // Marking hue 160 alone stands for a sample of that one colour, the counterpart of Expand's
    // single selected pixel.
    WandState.presence[WAND_T_HUE + 160] = 1;
    WandSettings.colorComparedBy = WAND_CMP_HSB;
    WandSettings.hsbTolerance = c.t;
    WandBuildMembership(FALSE, 0);
    std::vector<BYTE> wand(WandState.membership + WAND_T_HUE, WandState.membership + WAND_T_HUE + 360);
    for (int h = 0; h < 360; h++) {
      // The distance is the shorter way round the circle: hue 350 is 190 away one way and 170 the
      // other, so d = 170. At t = 3, hue 171 has d = 11 and belongs to the wand's range but not to
      // Expand's.
      const int a = h > 160 ? h - 160 : 160 - h, d = a < 360 - a ? a : 360 - a;
      EXPECT_EQ(expand[h], d <= c.expand ? 1 : 0) << "Expand, t " << c.t << ", hue " << h;
      EXPECT_EQ(wand[h], d <= c.wand ? 1 : 0) << "wand, t " << c.t << ", hue " << h;
    }
  }
}

TEST_F(Expand, PreviewsAreKeptOrPutBack) {
  // Columns 0 to 19 hold 100 to 102 and the rest 30. Similarity 5 from the selected 3 x 3 block
  // therefore takes the whole left strip, 20 x 40 at (0, 0), and none of the 30s.
  const int w = 60, h = 40;
  std::vector<BYTE> px((size_t)w * h, 30);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < 20; x++)
      px[(size_t)y * w + x] = 100 + (BYTE)(x % 3);
  {
    HWND view = Selected(DOC_GRAY, w, h, px, RECT{5, 5, 7, 7});
    ExpandSettings.connected = 0;
    short first = 0, second = 0;
    Run({[&](HWND d) {
      SetDlgItemText(d, 71, "5");
      PressItem(d, 101);
      // Item 101 makes the preview. The mask's buffer number is noted after each press, since a
      // new computation would put another buffer in the record.
      first = Record(view).mask;
      PressItem(d, 101);
      second = Record(view).mask;
      PressItem(d, IDOK);
    }});
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first) << "the second preview is not recomputed";
    const DOCRECORD r = Record(view);
    EXPECT_EQ(r.mask, first) << "OK keeps the preview";
    EXPECT_EQ(std::vector<short>({r.selX, r.selY, r.selWidth, r.selHeight, r.selKind}),
              std::vector<short>({0, 0, 20, 40, SEL_KIND_MASK}));
  }
  {
    HWND view = Selected(DOC_GRAY, w, h, px, RECT{5, 5, 7, 7});
    const DOCRECORD before = Record(view);
    Run({[](HWND d) {
      SetDlgItemText(d, 71, "5");
      PressItem(d, 101);
      // A similarity of 80 reaches from 100 down to 20 and takes in the 30s too, so the second
      // preview differs from the first. Cancel must go back past both to the selection from before
      // the dialog.
      SetDlgItemText(d, 71, "80");
      PressItem(d, 51);
      PressItem(d, 101);
      PressItem(d, IDCANCEL);
    }});
    const DOCRECORD r = Record(view);
    // The mask number is compared as well, so the original buffer has to stay alive while previews
    // are shown and be put back itself, not as a copy.
    EXPECT_EQ(std::vector<short>({r.selX, r.selY, r.selWidth, r.selHeight, r.selKind, r.mask, r.selAux}),
              std::vector<short>(
                  {before.selX, before.selY, before.selWidth, before.selHeight, before.selKind, before.mask, before.selAux}));
    EXPECT_EQ(Read(r.mask), std::vector<BYTE>(9, 255));
    // The global rectangle must follow the record back, or it would still describe the last
    // preview.
    EXPECT_EQ(SelectionRect.left, 5);
    EXPECT_EQ(SelectionRect.bottom, 7);
  }
}

TEST_F(Expand, BlackAndWhiteGrowsThroughWhiteAndKeepsTheSelection) {
  /* White, a black wall at column 20 and a black block at (5, 5)-(6, 6),
   * which is what is selected. */
  const int w = 40, h = 20;
  std::vector<BYTE> px((size_t)w * h, 1);
  for (int y = 0; y < h; y++)
    px[(size_t)y * w + 20] = 0;
  for (int y = 5; y < 7; y++)
    for (int x = 5; x < 7; x++)
      px[(size_t)y * w + x] = 0;
  for (short link : {1, 0}) {
    HWND view = Selected(DOC_BW, w, h, px, RECT{5, 5, 6, 6});
    ExpandSettings.connected = link;
    Run({[](HWND d) {
      // The dialog starts from the colour of the selection, here black. Item 31 then switches the
      // growth to white.
      EXPECT_EQ(IsDlgButtonChecked(d, 32), 1u) << "the first selected pixel is black";
      PressItem(d, 31);
      PressItem(d, IDOK);
    }});
    std::vector<BYTE> want((size_t)w * h, 0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const bool block = x >= 5 && x < 7 && y >= 5 && y < 7;
        // The block stays selected although it is black. Connected growth stops at the wall,
        // leaving x < 20; otherwise the white beyond it is taken too. The wall itself is in
        // neither result.
        want[(size_t)y * w + x] = block || (px[(size_t)y * w + x] && (!link || x < 20)) ? 255 : 0;
      }
    EXPECT_EQ(Placed(view, w, h), want) << (link ? "connected" : "anywhere");
  }
}

TEST_F(Expand, IndexedBytesPastThePaletteReadBlack) {
  /* Four entries, black first; bytes 4 and on read the copy's zeros. */
  const int w = 16, h = 8;
  std::vector<BYTE> px((size_t)w * h);
  // The factor 37 gives 128 different bytes. Once px[0] is 200, only the 3 at i = 7 and the 2 at i
  // = 90 name palette entries, so those two pixels must stay unselected.
  for (size_t i = 0; i < px.size(); i++)
    px[i] = (BYTE)((i * 37) % 256);
  px[0] = 200;
  HWND view = Selected(DOC_INDEXED, w, h, px, RECT{0, 0, 0, 0});
  struct {
    WORD version, count;
    PALETTEENTRY e[4];
  } lp{0x300, 4, {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
  const short doc = ViewGetInfo(view, 3);
  TestDocs::Edit(doc, [&](DOCRECORD &r) { r.palette = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp)); });
  ExpandSettings.connected = 0;
  ExpandSettings.comparedBy = EXPAND_CMP_RGB;
  Run({[](HWND d) {
    // With similarity 0 only the exact colour qualifies. The selected byte 200 lies past the four
    // entries, so what grows is every pixel that reads black.
    SetDlgItemText(d, 71, "0");
    PressItem(d, IDOK);
  }});
  std::vector<BYTE> want(px.size());
  for (size_t i = 0; i < px.size(); i++)
    want[i] = px[i] == 0 || px[i] >= 4 ? 255 : 0;
  EXPECT_EQ(Placed(view, w, h), want);
  // The test made this palette, so it deletes it and clears the field before TearDown closes the
  // document, leaving no dead handle in the record.
  TestDocs::Edit(doc, [&](DOCRECORD &r) {
    DeleteObject(r.palette);
    r.palette = 0;
  });
}

TEST_F(Expand, CmykComparesEachInkInPercent) {
  /* K bytes 128 (50 %) selected; 102 and 153 (40 % and 60 %) are within
   * 10, 100 and 156 (39 % and 61 %) are not; C, M and Y equal, but the
   * last pixel's cyan (63 % against 50 %) is too far. */
  const BYTE k[] = {128, 102, 153, 100, 156, 128};
  std::vector<BYTE> px;
  // The last pixel has the same K as the selected one, so only its cyan, 13 percent away, can
  // exclude it. An average over the inks would let it through.
  for (int i = 0; i < 6; i++)
    px.insert(px.end(), {(BYTE)(i == 5 ? 160 : 128), 200, 30, k[i]});
  HWND view = Selected(DOC_CMYK, 6, 1, px, RECT{0, 0, 0, 0});
  ExpandSettings.connected = 0;
  Run({[](HWND d) {
    SetDlgItemText(d, 71, "10");
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(Placed(view, 6, 1), (std::vector<BYTE>{255, 255, 255, 0, 0, 0}));
}

} // namespace
