/* The Open dialog over the shipped plug-ins, driven on the headless
 * desktop: the filter list from the format table, what a typed name does
 * (an unknown file, a pattern, an image), two names chosen in the list,
 * the crop fields of a 1000 x 600 image and their range message, 40 and
 * 200 names, read-only formats and crop mode, Cancel after a type change;
 * the preview's fit, a thin image's canvas, the crop handles and their
 * drag limits, and a drag in the canvas. Images come from ImageMagick. */
#include "fdlgfixture.h"

#include "fhost.h"
#include "filesettings.h"
#include "files.h"

#include <cstdlib>
#include <filesystem>

namespace {

using fdlg::DialogTest;

// Drives the Open dialog through scripted steps and checks the preview and crop geometry functions
// by calling them directly. The fixture points the plug-in host at the built formats before a
// dialog runs, and each test writes its files into files_ before the dialog lists them. Steps act
// on the controls while the dialog is up and read its state from globals such as FileOpenDlg,
// FilePreviewState and FilterIndex. What outlives the dialog, such as OpenCropRect and
// FileOpenNames, is read after RunOpen returns.
const char kConvert[] = "/usr/bin/convert";

class OpenDialogTest : public DialogTest {
protected:
  // The order matters: FIOPATH must be in KORVA.INI before FioHostInit looks for plug-ins, and the
  // format count is known only after that. More than one format is required because the tests
  // expect a combined entry after the single ones.
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(kConvert)) << "ImageMagick is needed";
    files_ = home_ + "/files";
    std::filesystem::create_directories(files_);
    std::string korva = Dos(WinDir() + "/KORVA.INI");
    // LV_BIN_DIR has to be set in the environment, since the plug-in directory is built from it.
    std::string plugins = Dos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2");
    WritePrivateProfileString("Library", "FIOPATH", plugins.c_str(), korva.c_str());
    ASSERT_EQ(FioHostInit(AppInstance, IniPaths.privateIni, "LUMIVEX", "Lumivex"), 1);
    formats_ = FioFormatCount();
    ASSERT_GT(formats_, 1);
    // Static storage keeps the directory text alive after SetUp returns, when the dialogs run.
    // lstrcpy checks no length, so the DOS form of the path has to fit in 127 characters.
    static char dir[128];
    lstrcpy(dir, Dos(files_).c_str());
    FileSettings.openDir = dir;
    FilterIndex = -1;
    FileOpenDlg.expanded = TRUE;
  }
  // Undoes SetUp in reverse: the host lets go of its cached plug-in library while the base
  // fixture's state still stands.
  void TearDown() override {
    FioFreeCachedLibrary();
    DialogTest::TearDown();
  }
  /* An image made by ImageMagick in the files directory. */
  void Image(const std::string &name, const std::string &spec) {
    // TrueColor at 8 bits without compression forces three bytes a pixel even for gray or
    // one-colour images, which the size checks count on. The path is quoted for the shell, but
    // spec is not, so that it splits into separate options.
    std::string cmd =
        std::string(kConvert) + " " + spec + " -depth 8 -type TrueColor -compress None '" + files_ + "/" + name + "'";
    // A failed assertion returns from Image only; the calling test goes on.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // The last step has to end the dialog. The result is 1 after OK and 0 after Cancel.
  int RunOpen(std::vector<fdlg::Step> steps) { return Run(DLG_FILEOPEN, std::move(steps), FileOpenHook); }
  // Control 1152 holds the typed names, 1136 is the list of types and 1120 the list of files.
  // Setting the text notifies the dialog just as typing does.
  static void Name(HWND d, const std::string &text) { SetDlgItemText(d, 1152, text.c_str()); }
  static void Cancel(HWND d) { ClickItem(d, IDCANCEL); }
  /* The filter list's combo position of an extension. */
  static int TypeOf(HWND d, const char *ext) {
    char text[80];
    int n = (int)SendDlgItemMessage(d, 1136, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      SendDlgItemMessage(d, 1136, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)text);
      // The bracket must follow at once, so that looking for TIF does not stop at an entry such as
      // TIFF(. The result counts from 0, or is -1 when no entry matches.
      if (!strncmp(text, ext, strlen(ext)) && text[strlen(ext)] == '(')
        return i;
    }
    return -1;
  }
  std::string files_;
  short formats_ = 0;
};

// Only arithmetic is tested here, so the lighter base does without plug-ins, images and a dialog.
class FilterBytesTest : public ShellTest {};

TEST_F(FilterBytesTest, TheFilterListIsSizedFromItsTexts) {
  /* Eight formats with 47-letter descriptions outgrow n x 69 + 34. */
  const short ext[8] = {3, 3, 3, 3, 3, 3, 3, 3}, desc[8] = {47, 47, 47, 47, 47, 47, 47, 47};
  // Each format takes 53 bytes for its description (3 + 47, two brackets and the end) and 6 for
  // its pattern, 59 in all. With two formats or more come 12 for All Formats and 6 a format for
  // the joined patterns. Eight formats give 6 * 9 + 8 * 59 + 12 + 48 + 2 = 588; a single format
  // has no combined entry and needs 72.
  const struct {
    short count;
    DWORD bytes;
  } cases[] = {{1, 6 * 2 + 53 + 6 + 1}, {2, 6 * 3 + 2 * 59 + 12 + 12 + 1 + 1}, {8, 588}};
  for (const auto &c : cases)
    EXPECT_EQ(FileFilterListBytes(c.count, ext, desc), c.bytes) << c.count;
  // The simpler estimate gives 586 here, two bytes short of the 588 needed.
  EXPECT_GT(FileFilterListBytes(8, ext, desc), 8u * 69 + 34);
}

TEST_F(OpenDialogTest, TheFilterListFollowsTheFormatTable) {
  short count = 0;
  // Failure is reported as -1 rather than null, so that value is ruled out before the texts are
  // walked.
  LPSTR texts = FileBuildFilterList(&count);
  ASSERT_NE(texts, (LPSTR)-1);
  ASSERT_EQ(count, formats_);
  std::string previous, all;
  for (short n = 1; n <= count; n++) {
    HGLOBAL h = FioGetFormatInfo(n);
    ASSERT_NE(h, 0);
    // The record is copied out while the block is locked, because the block is freed before the
    // fields are compared.
    FORMATINFO info = *(LPFORMATINFO)GlobalLock(h);
    GlobalUnlock(h);
    GlobalFree(h);
    std::string description = texts, pattern = texts + description.size() + 1;
    // Steps over both strings and their two end marks to the next format's description.
    texts += description.size() + pattern.size() + 2;
    EXPECT_EQ(description, std::string(info.Extension) + "(" + info.Description + ")");
    EXPECT_EQ(pattern, std::string("*.") + info.Extension);
    EXPECT_STREQ(FileFilterPattern(n), pattern.c_str());
    // The extension is the pattern without its star, so *.TIF gives .TIF with the dot kept.
    EXPECT_STREQ(FileFilterExt(n), pattern.c_str() + 1);
    // Equal neighbours pass, so two formats may share an extension.
    EXPECT_LE(previous, std::string(info.Extension)) << "sorted by extension";
    previous = info.Extension;
    all += pattern + ";";
  }
  EXPECT_STREQ(texts, "All Formats");
  texts += lstrlen(texts) + 1;
  // The combined pattern keeps a semicolon after its last member too, which is why the loop adds
  // one each time.
  EXPECT_EQ(std::string(texts), all);
  // A second zero right after the last string's own end closes the list.
  EXPECT_EQ(texts[all.size() + 1], '\0') << "the list ends";
  EXPECT_GT(FileTiffFormat, 0);
}

TEST_F(OpenDialogTest, ATypedNameIsIdentifiedAsItIsTyped) {
  Put(files_ + "/notes.txt", "not an image");
  Image("photo.tif", "-size 40x30 gradient:red-blue");
  // A pattern enables OK although it counts as no name, while an unknown file disables it and sets
  // its own message. The message view gives way to the preview only when exactly one name is
  // recognised.
  const struct {
    const char *typed;
    bool ok;
    short count, message;
  } cases[] = {{"notes.txt", false, 0, FOD_MSG_UNKNOWN},
               {"*.tif", true, 0, FOD_MSG_SELECT},
               {"photo.tif", true, 1, FOD_MSG_SELECT},
               {"", false, 0, FOD_MSG_SELECT}};
  RunOpen({[&](HWND d) {
             for (const auto &c : cases) {
               SCOPED_TRACE(c.typed);
               Name(d, c.typed);
               lvt::RunUntilIdle();
               EXPECT_EQ(Enabled(d, IDOK), c.ok);
               EXPECT_EQ(FileOpenDlg.nameCount, c.count);
               EXPECT_EQ(FileOpenDlg.messageState, c.message);
               EXPECT_EQ(FilePreviewState.messageMode, c.count != 1);
             }
             // The last case left the field empty, so the image is named again before its size is
             // read: 40 * 3 = 120 bytes a row, times 30 rows.
             Name(d, "photo.tif");
             EXPECT_EQ(Text(d, FOD_SIZE), "3,600 Bytes") << "40 x 30 RGB, rows of 120 bytes";
           },
           Cancel});
}

TEST_F(OpenDialogTest, TwoNamesChosenInTheListCannotBePreviewed) {
  Image("a.tif", "-size 20x20 xc:red");
  Image("b.tif", "-size 20x20 xc:blue");
  RunOpen({[&](HWND d) {
             // Crop mode is chosen first, so that the later fall back to entry 0 is a real change.
             SelectInCombo(d, FOD_MODE, 1);
             HWND list = GetDlgItem(d, 1120);
             ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
             RECT item;
             SendMessage(list, LB_GETITEMRECT, 0, (LPARAM)&item);
             // The item's rectangle is relative to the list, but the simulated mouse works in
             // screen coordinates; the 2 converts both corners.
             MapWindowPoints(list, 0, (POINT *)&item, 2);
             lvt::Click(item.left + 5, (item.top + item.bottom) / 2);
             lvt::KeyDown(VK_SHIFT);
             // One item height further down is the second file, and with Shift held the click
             // extends the selection to it.
             lvt::Click(item.left + 5, (item.top + item.bottom) / 2 + (item.bottom - item.top));
             lvt::KeyUp(VK_SHIFT);
             EXPECT_EQ(Text(d, 1152), "a.tif b.tif");
             EXPECT_EQ(FileOpenDlg.nameCount, 2);
             EXPECT_EQ(SendDlgItemMessage(d, FOD_MODE, CB_GETCURSEL, 0, 0), 0) << "back to Full Image";
             EXPECT_FALSE(Enabled(d, FOD_MODE));
             EXPECT_EQ(OpenMode, OPEN_MODE_FULL);
             EXPECT_TRUE(FilePreviewState.messageMode);
             EXPECT_TRUE(Enabled(d, IDOK));
           },
           Cancel});
}

TEST_F(OpenDialogTest, CropFieldsOfA1000By600ImageAndTheirRange) {
  Image("wide.tif", "-size 1000x600 xc:gray");
  RunOpen({[&](HWND d) {
             Name(d, "wide.tif");
             SelectInCombo(d, FOD_MODE, 1);
             // The first crop starts a quarter of the way in and covers half of each side: 1000 /
             // 4 = 250, 600 / 4 = 150, then 500 by 300.
             EXPECT_EQ(Text(d, FOD_LEFT), "250");
             EXPECT_EQ(Text(d, FOD_TOP), "150");
             EXPECT_EQ(Text(d, FOD_WIDTH), "500");
             EXPECT_EQ(Text(d, FOD_HEIGHT), "300");
             EXPECT_TRUE(IsDlgButtonChecked(d, FOD_COPY)) << "a crop opens as a copy";
             EXPECT_FALSE(Enabled(d, FOD_COPY));
             Shown().clear();
             // Typed digit by digit, 6 and 60 would be in range on the way. Set at once, 600
             // exceeds 1000 - 500 = 500, so it is refused and the stored left edge stays at 250.
             SetDlgItemText(d, FOD_LEFT, "600"); /* pasted at once */
             EXPECT_EQ(LastBoxText(), "The value must be within range (0..500). [M004]");
             EXPECT_EQ(FileOpenDlg.cropLeft, 250.0f);
             TypeInto(d, FOD_WIDTH, "400");
             EXPECT_EQ(FileOpenDlg.cropWidth, 400.0f);
             // 400 * 300 * 3 = 360,000 bytes, or 351.6 K, shown with the fraction cut off.
             EXPECT_EQ(Text(d, FOD_SIZE), "351 K") << "the crop's working size, 400 x 300 RGB";
           },
           [&](HWND d) { ClickItem(d, IDOK); }});
  // OK has ended the dialog by now, so these globals show what it handed on, including the left
  // edge that survived the refused entry.
  EXPECT_EQ(OpenMode, OPEN_MODE_CROP);
  EXPECT_EQ(OpenCropRect.left, 250.0f);
  EXPECT_EQ(OpenCropRect.width, 400.0f);
  EXPECT_EQ(OpenCropRect.height, 300.0f);
}

TEST_F(OpenDialogTest, ManyNamesGrowTheNamesBufferBeforeTheDialogEnds) {
  // A name and its separator take 10 characters, so 40 names need about 400 bytes and 200 about
  // 2,000; both expected blocks are larger. OK is accepted although the files hold no image data.
  const struct {
    int names;
    DWORD bytes;
  } cases[] = {{40, 7168}, {200, 16380}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.names);
    // Starting each round with an empty directory keeps the list count equal to c.names, whatever
    // an earlier round wrote.
    std::filesystem::remove_all(files_);
    std::filesystem::create_directories(files_);
    for (int i = 0; i < c.names; i++)
      Put(files_ + "/n" + std::to_string(1000 + i) + ".tif", "x");
    EXPECT_EQ(RunOpen({[&](HWND d) {
                        HWND list = GetDlgItem(d, 1120);
                        ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), c.names);
                        SendMessage(list, LB_SELITEMRANGE, TRUE, MAKELONG(0, c.names - 1));
                        // Selecting by message sends the parent no notification, so the test sends
                        // it itself, with the list in the low word and the code in the high word.
                        SendMessage(d, WM_COMMAND, 1120, MAKELONG(list, LBN_SELCHANGE));
                        lvt::RunUntilIdle();
                        EXPECT_EQ(FileOpenDlg.nameCount, c.names);
                        ClickItem(d, IDOK);
                      }}),
              1);
    ASSERT_NE(FileOpenNames, 0);
    EXPECT_EQ(GlobalSize(FileOpenNames), c.bytes);
    std::string chosen = (LPCSTR)GlobalLock(FileOpenNames);
    GlobalUnlock(FileOpenNames);
    // Numbering from 1000 gives names of equal length that sort in numeric order. Finding the last
    // one whole, after a blank, shows that the text was not cut: n1199.tif for 200 names.
    EXPECT_NE(chosen.find(std::string(" n") + std::to_string(1000 + c.names - 1) + ".tif"), std::string::npos);
  }
}

TEST_F(OpenDialogTest, ReadOnlyFormatsAndCropsOpenAsCopiesAndCancelKeepsTheFilter) {
  // TIF sorts after PCT, so its filter number is at least 2 and going back to 1 on Cancel can be
  // told apart from no change.
  FilterIndex = 1;
  int pct = -1, tif = -1;
  EXPECT_EQ(RunOpen({[&](HWND d) {
                      pct = TypeOf(d, "PCT");
                      tif = TypeOf(d, "TIF");
                      ASSERT_GE(pct, 0);
                      ASSERT_GE(tif, 0);
                      SelectInCombo(d, 1136, pct);
                      EXPECT_TRUE(IsDlgButtonChecked(d, FOD_COPY));
                      EXPECT_FALSE(Enabled(d, FOD_COPY));
                      SelectInCombo(d, 1136, tif);
                      EXPECT_TRUE(Enabled(d, FOD_COPY));
                      // The list's positions count from 0 but FilterIndex counts from 1.
                      EXPECT_EQ(FilterIndex, tif + 1);
                      EXPECT_EQ(Text(d, 1152), "*.tif") << "the filter's pattern, lower case";
                    },
                    Cancel}),
            0);
  EXPECT_EQ(FilterIndex, 1) << "Cancel keeps the filter of before the dialog";
}

TEST(FilePreviewFit, FitsAtAScaleCutToOneDecimalAndNeverBelowAPixel) {
  // The fitted image is centred with halves cut: (170 - 153) / 2 gives 8 and (170 - 1) / 2 gives
  // 84. A height of 1, or even 0, still yields one pixel where the reduction alone could leave
  // none.
  const struct {
    short pw, ph, w, h, cw, ch, x, y;
  } cases[] = {{170, 150, 256, 128, 153, 76, 8, 37},
               {170, 150, 256, 1, 153, 1, 8, 74},
               {170, 150, 1, 256, 1, 128, 84, 11},
               {170, 150, 256, 0, 153, 1, 8, 74}};
  for (const auto &c : cases) {
    FilePreviewFit fit;
    FileFitPreview(c.pw, c.ph, c.w, c.h, &fit);
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(fit.width, c.cw);
    EXPECT_EQ(fit.height, c.ch);
    EXPECT_EQ(fit.x, c.x);
    EXPECT_GE(fit.width, 1);
    EXPECT_GE(fit.height, 1);
  }
}

TEST(FileCropHandles, HitTestDragLimitsAndMoves) {
  const RECT r = {40, 30, 100, 80};
  // A handle reaches 4 pixels from its point: x = 104 still takes the right corner at 100, and 105
  // misses it. The edge handles sit at the middles, (40 + 100) / 2 = 70 across and (30 + 80) / 2 =
  // 55 down.
  const struct {
    POINT at;
    short code;
  } hits[] = {{{40, 30}, CROP_TOPLEFT},   {{36, 26}, CROP_TOPLEFT},     {{104, 30}, CROP_TOPRIGHT},
              {{105, 30}, CROP_OUTSIDE},  {{100, 80}, CROP_BOTTOMRIGHT}, {{40, 80}, CROP_BOTTOMLEFT},
              {{40, 55}, CROP_LEFT},      {{70, 30}, CROP_TOP},          {{100, 55}, CROP_RIGHT},
              {{70, 80}, CROP_BOTTOM},    {{60, 60}, CROP_INSIDE},       {{10, 10}, CROP_OUTSIDE}};
  for (const auto &h : hits)
    EXPECT_EQ(FileCropHitTest(h.at, &r), h.code) << h.at.x << "," << h.at.y;

  /* The top-left corner dragged past the bottom-right stops one pixel
   * before it; the rectangle never turns over. */
  RECT limits;
  FileCropDragLimits(POINT{40, 30}, CROP_TOPLEFT, 0, 0, 150, 120, &r, &limits);
  EXPECT_EQ(limits.right, 99);
  EXPECT_EQ(limits.bottom, 79);
  RECT moved = r;
  // The vertical position comes before the horizontal one, so bottom is passed first and ends up
  // in moved.top.
  FileCropMoveHandle((short)limits.bottom, (short)limits.right, CROP_TOPLEFT, &moved);
  EXPECT_EQ(moved.left, 99);
  EXPECT_EQ(moved.top, 79);
  const struct {
    short handle;
    POINT at;
    // A handle is held back only on the side of its opposite edge, by one pixel: the right edge
    // may go from 41 to 150. An axis it does not move keeps the full bounds.
    RECT expect;
  } limitsOf[] = {{CROP_BOTTOMRIGHT, {100, 80}, {41, 31, 150, 120}},
                  {CROP_RIGHT, {100, 55}, {41, 0, 150, 120}},
                  {CROP_BOTTOM, {70, 80}, {0, 31, 150, 120}},
                  {CROP_LEFT, {40, 55}, {0, 0, 99, 120}}};
  for (const auto &c : limitsOf) {
    FileCropDragLimits(c.at, c.handle, 0, 0, 150, 120, &r, &limits);
    EXPECT_EQ(limits.left, c.expect.left) << c.handle;
    EXPECT_EQ(limits.top, c.expect.top) << c.handle;
    EXPECT_EQ(limits.right, c.expect.right) << c.handle;
    EXPECT_EQ(limits.bottom, c.expect.bottom) << c.handle;
  }
  RECT flipped = r;
  // At x = 20 the right edge would lie left of 40, so it is set to 40 and the width becomes 0. The
  // one-pixel minimum therefore comes from the drag limits, not from this function.
  FileCropMoveHandle(20, 20, CROP_RIGHT, &flipped);
  EXPECT_EQ(flipped.right, flipped.left) << "an edge pushed past its opposite is set onto it";
}

TEST_F(OpenDialogTest, ThePreviewCanvasOfAThinImageAndACropDrag) {
  Image("thin.tif", "-size 1000x2 xc:gray");
  Image("wide.tif", "-size 400x200 gradient:white-black");
  RunOpen({[&](HWND d) {
             Name(d, "thin.tif");
             EXPECT_TRUE(Visible(d, FOD_SHOW)) << "the file has no preview of its own";
             ClickItem(d, FOD_SHOW);
             EXPECT_EQ(LastBoxText(), "");
             RECT c;
             GetClientRect(FilePreviewCanvas(d), &c);
             EXPECT_GE(c.right, 1);
             EXPECT_GE(c.bottom, 1) << "a thin image's canvas keeps a pixel";
             EXPECT_TRUE(FilePreviewState.ready);

             Name(d, "wide.tif");
             ClickItem(d, FOD_SHOW);
             SelectInCombo(d, FOD_MODE, 1);
             HWND canvas = FilePreviewCanvas(d);
             ASSERT_TRUE(IsWindowVisible(canvas));
             RECT client;
             GetClientRect(canvas, &client);
             // A copy, because the drag changes the global rectangle; r further down refers to the
             // live one.
             const RECT start = FileCropGeom.rect;
             EXPECT_EQ(start.left, client.right / 4);
             POINT origin = {0, 0};
             ClientToScreen(canvas, &origin);
             // Drops beeps from earlier steps, so that the count covers this click alone.
             lvt::TakeBeeps();
             lvt::Click(origin.x + 1, origin.y + 1);
             EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << "a press outside the rectangle beeps";
             EXPECT_FALSE(FilePreviewState.dragging);
             POINT inside = {origin.x + (start.left + start.right) / 2, origin.y + (start.top + start.bottom) / 2};
             // Pressing in the middle moves the whole rectangle instead of a handle. The 500
             // pixels each way go well past the canvas, which pins the rectangle to the bottom
             // right corner.
             lvt::Drag(inside, POINT{inside.x + 500, inside.y + 500});
             const RECT &r = FileCropGeom.rect;
             EXPECT_EQ(r.right, client.right) << "kept inside the canvas";
             EXPECT_EQ(r.bottom, client.bottom);
             EXPECT_EQ(r.right - r.left, start.right - start.left) << "at its size";
             EXPECT_EQ(r.bottom - r.top, start.bottom - start.top);
             EXPECT_TRUE(Enabled(d, IDOK)) << "OK is back after the drag";
             EXPECT_EQ(Text(d, FOD_LEFT), std::to_string((int)FileOpenDlg.cropLeft));
             lvt::RunUntilIdle();
             EXPECT_EQ(LastBoxText(), "");
             lvt::Pixels px = lvt::WindowPixels(canvas);
             // The gradient runs from top to bottom, so a point near each end must differ. A third
             // of the way across stays left of the crop, which now covers the right half.
             EXPECT_NE(px.At(px.w / 3, 3), px.At(px.w / 3, px.h - 4)) << "the gradient is drawn";
             lvt::SaveScreenPng(std::string(getenv("LV_BIN_DIR")) + "/../tests/opendlg_crop.png");
           },
           Cancel});
}

} // namespace
