/* The Save As dialog over the shipped plug-ins, driven on the headless
 * desktop: the formats offered for each document type against the format
 * table's write masks, the preselected format of a new image, of a file's
 * document and after a new image was saved, the extension a typed name
 * gets (and keeps), a path too long for the file record, Cancel, the
 * thumbnail and information texts of a document read from a TIFF file
 * made by ImageMagick, and the two palettes of an indexed document's
 * target, each deleted once. */
#include "fdlgfixture.h"

#include "docfixture.h"
#include "fhost.h"
#include "filedata.h"
#include "files.h"
#include "fsaveas.h"
#include "fsave.h"
#include "inipaths.h"
#include "viewwnd.h"

#include <cstdlib>
#include <filesystem>

namespace {

using fdlg::DialogTest;

// Drives the Save As dialog with scripted steps and checks what it offers, shows and returns. The
// fixture starts the plug-in host, keeps a copy of every format's information and points the
// dialog at a directory of its own. RunSaveAs plays the steps while the dialog is open. An
// accepted dialog leaves its result in the global SaveTargetFileData, which Target copies and the
// test must free before the next run. Formats are numbered from 1, so format n is at infos_[n -
// 1].
const char kConvert[] = "/usr/bin/convert";

class SaveAsDialogTest : public DialogTest {
protected:
  // A failed ASSERT in here keeps the test body from running. The base class goes first because
  // the paths below build on its home_.
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(kConvert)) << "ImageMagick is needed";
    files_ = home_ + "/files";
    std::filesystem::create_directories(files_);
    std::string korva = Dos(WinDir() + "/KORVA.INI");
    std::string plugins = Dos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2");
    // The plug-in directory has to be in the INI file before the host is started.
    WritePrivateProfileString("Library", "FIOPATH", plugins.c_str(), korva.c_str());
    ASSERT_EQ(FioHostInit(AppInstance, IniPaths.privateIni, "LUMIVEX", "Lumivex"), 1);
    short count = 0;
    // Failure is reported as a pointer of -1, not as null.
    ASSERT_NE(FileBuildFilterList(&count), (LPSTR)-1);
    for (short n = 1; n <= count; n++) {
      HGLOBAL h = FioGetFormatInfo(n);
      ASSERT_NE(h, 0);
      // The information is copied out, so the handle can be freed at once.
      infos_.push_back(*(LPFORMATINFO)GlobalLock(h));
      GlobalUnlock(h);
      GlobalFree(h);
    }
    /* The dialog starts in the program directory until a save was made. */
    lstrcpy(IniPaths.programDir, Dos(files_).c_str());
    if (FileSaveAsDlg.saveDir)
      FileSaveAsDlg.saveDir[0] = '\0';
    // Remembered formats and the target's bit depth are global. Without a reset, one test's save
    // would change the next one's preselection.
    FileSaveResetLastFormats();
    SaveTargetBits = 24;
    ViewWnd.active = 0;
  }
  void TearDown() override {
    // A test that stopped early may leave its target behind. It is freed while the plug-in host is
    // still there, and cleared so that nothing uses it again.
    if (SaveTargetFileData)
      FileDataFree(SaveTargetFileData);
    SaveTargetFileData = 0;
    FileFreeFilterLists();
    FioFreeCachedLibrary();
    DialogTest::TearDown();
  }
  // An unknown extension fails the test and returns 0, which is no valid format number.
  short Format(const char *ext) const {
    for (size_t i = 0; i < infos_.size(); i++)
      if (!strcmp(infos_[i].Extension, ext))
        return (short)(i + 1);
    ADD_FAILURE() << "no format " << ext;
    return 0;
  }
  /* The Save As dialog of a document, each step when it waits. */
  int RunSaveAs(short doc, std::vector<fdlg::Step> steps) {
    // The steps and their counter are shared state, so both are set anew for each dialog.
    fdlg::Steps() = std::move(steps);
    fdlg::NextStep() = 0;
    int r = FileSaveAsDialog(frame_, doc, nullptr);
    // A dialog that closes too early leaves steps unused, and this check catches it even when the
    // result looks right.
    EXPECT_EQ(fdlg::NextStep(), fdlg::Steps().size()) << "every step ran";
    return r;
  }
  /* The extension of the type list's selection. */
  static std::string Selected(HWND d) {
    char text[80] = "";
    int i = (int)SendDlgItemMessage(d, 1136, CB_GETCURSEL, 0, 0);
    SendDlgItemMessage(d, 1136, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)text);
    // List entries read like "TIF(description)", so the part before the bracket is the extension.
    return std::string(text).substr(0, std::string(text).find('('));
  }
  static void Cancel(HWND d) { ClickItem(d, IDCANCEL); }
  // A copy of the record, all zero when there is no target. It can still be read after the target
  // is freed, but the handles in it are then dead.
  FILEDATA Target() const {
    FILEDATA fd{};
    if (SaveTargetFileData) {
      fd = *(LPFILEDATA)GlobalLock(SaveTargetFileData);
      GlobalUnlock(SaveTargetFileData);
    }
    return fd;
  }
  // The specification goes to the shell as it is, since it holds several arguments and its own
  // quotes. Only the output path is quoted here.
  void Convert(const std::string &spec, const std::string &name) {
    std::string cmd = std::string(kConvert) + " " + spec + " '" + files_ + "/" + name + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  /* The document takes the identified file as its own. */
  void BindFile(short doc, const std::string &name) {
    // The document's record takes the handle, and bound_ remembers the document so that
    // ReleaseFiles can free it.
    HGLOBAL fd = FioIdentifyFile(Dos(files_ + "/" + name).c_str());
    ASSERT_NE(fd, 0);
    LPDOCRECORD r = DocLock(doc);
    r->fileData = fd;
    DocUnlock(doc);
    bound_.push_back(doc);
  }
  // Called while the test's documents still exist. Clearing the field keeps a document from
  // pointing at freed file data.
  void ReleaseFiles() {
    for (short doc : bound_)
      if (LPDOCRECORD r = DocLock(doc)) {
        FileDataFree(r->fileData);
        r->fileData = 0;
        DocUnlock(doc);
      }
    bound_.clear();
  }
  std::string files_;
  std::vector<FORMATINFO> infos_;
  std::vector<short> bound_;
};

TEST_F(SaveAsDialogTest, EachTypeIsOfferedTheFormatsThatWriteIt) {
  const struct {
    short type;
    WORD bit;
    std::vector<std::string> absent;
  } cases[] = {{DOC_GRAY, FIO_BIT_GRAY, {"PCT", "PCD", "GIF", "MAC"}},
               {DOC_INDEXED, FIO_BIT_INDEX256, {"PCD", "MAC"}},
               {DOC_RGB, FIO_BIT_TRUECOLOR, {"PCD", "GIF", "MAC"}},
               {DOC_CMYK, FIO_BIT_CMYK, {"PCD", "GIF", "TGA", "BMP"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    short count = 0;
    LPSTR texts = FileSaveFilterList(&count, c.type);
    ASSERT_NE(texts, (LPSTR)-1);
    std::vector<std::string> offered;
    for (short i = 1; i <= count; i++) {
      // The dialog's filter positions count only the formats that write this type, so a position
      // is first turned into a format number.
      const FORMATINFO &info = infos_[(size_t)FileSaveFilterFormat(i) - 1];
      EXPECT_TRUE(info.WriteMask & c.bit) << info.Extension;
      EXPECT_EQ(std::string(texts), std::string(info.Extension) + "(" + info.Description + ")");
      // The list is a run of strings: a text, its pattern, and so on, with an empty string at the
      // end. Each step skips one string and its zero byte.
      texts += lstrlen(texts) + 1;
      EXPECT_EQ(std::string(texts), std::string("*.") + info.Extension);
      texts += lstrlen(texts) + 1;
      EXPECT_EQ(std::string(FileSaveFilterExt(i)), std::string(".") + info.Extension);
      offered.push_back(info.Extension);
    }
    EXPECT_EQ(*texts, '\0') << "the list ends";
    // The loop above shows that everything offered can write the type. Equal counts show that no
    // writer was left out.
    size_t writers = 0;
    for (const FORMATINFO &info : infos_)
      writers += (info.WriteMask & c.bit) != 0;
    EXPECT_EQ(offered.size(), writers) << "every format that writes the type";
    for (const std::string &ext : c.absent)
      EXPECT_EQ(std::find(offered.begin(), offered.end(), ext), offered.end()) << ext;
  }
}

// The order of the cases matters. The first new RGB image shows TIF and is saved as TGA, so the
// second shows TGA, while the gray one still shows TIF because the memory is kept per type. The
// photo shows the format of its own file.
TEST_F(SaveAsDialogTest, PreselectionFollowsTheFileAndTheLastNewImageOfTheType) {
  TestDocs docs;
  Convert("-size 20x10 xc:red -quality 80", "photo.jpg");
  const short photo = docs.Make(DOC_RGB), first = docs.Make(DOC_RGB), second = docs.Make(DOC_RGB),
              gray = docs.Make(DOC_GRAY);
  BindFile(photo, "photo.jpg");
  // An arbitrary value that must still be there at the end, since the Open dialog's choice is
  // separate.
  FilterIndex = 3;
  const struct {
    short doc;
    const char *shown;   /* preselected */
    const char *chosen;  /* then saved as, 0 Cancel */
  } cases[] = {{photo, "JPG", nullptr}, {first, "TIF", "TGA"}, {second, "TGA", nullptr}, {gray, "TIF", nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shown);
    std::string shown;
    // The selection is read while the dialog is open and stored outside, where it is compared
    // after the dialog has closed.
    int r = RunSaveAs(c.doc, {[&](HWND d) {
                                shown = Selected(d);
                                if (c.chosen)
                                  SaveAs("untitled", c.chosen)(d);
                                else
                                  Cancel(d);
                              }});
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(r, c.chosen ? 1 : 0);
    EXPECT_EQ(SaveTargetFileData != 0, c.chosen != nullptr) << "Cancel frees the target";
    if (c.chosen) {
      EXPECT_EQ(std::string(Target().Path), fdlg::Lower(Dos(files_)) + "\\untitled.tga");
      EXPECT_EQ(Target().FormatNumber, Format("TGA"));
      FileDataFree(SaveTargetFileData);
      SaveTargetFileData = 0;
    }
  }
  EXPECT_EQ(FilterIndex, 3) << "the Open dialog's filter is untouched";
  EXPECT_EQ(FileSaveLastFormat(DOC_GRAY), Format("TIF")) << "Cancel remembers nothing";
  // The file data must go before docs ends with the function.
  ReleaseFiles();
}

// A name without an extension gets the selected one, and any extension typed is kept, even
// ".case". The format number follows the type list alone, so "photo.tif" can be a JPG.
TEST_F(SaveAsDialogTest, ATypedNameTakesTheSelectedFormat) {
  TestDocs docs;
  const short doc = docs.Make(DOC_RGB);
  // Only this file exists beforehand, so only the last case should raise the replace question.
  Put(files_ + "/kept.jpg", "old");
  const struct {
    const char *typed, *type, *path;
    bool replace;
  } cases[] = {{"picture", "JPG", "picture.jpg", false},
               {"photo.tif", "JPG", "photo.tif", false},
               {"Mixed.Case", "TIF", "mixed.case", false},
               {"kept", "JPG", "kept.jpg", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    Shown().clear();
    BoxAnswer() = IDYES;
    ASSERT_EQ(RunSaveAs(doc, {SaveAs(c.typed, c.type)}), 1);
    EXPECT_EQ(std::string(Target().Path), fdlg::Lower(Dos(files_)) + "\\" + c.path);
    EXPECT_EQ(Target().FormatNumber, Format(c.type)) << "the filter's format, whatever the extension";
    /* Boxes shorten long paths in the middle. */
    const std::string box = LastBoxText();
    EXPECT_EQ(box.empty(), !c.replace);
    if (c.replace) {
      // Only both ends of the text are compared. The middle depends on the length of the test
      // directory's path.
      EXPECT_EQ(box.substr(0, 17), "Replace existing ");
      EXPECT_EQ(box.substr(box.size() - 17), "\\files\\kept.jpg ?");
    }
    FileDataFree(SaveTargetFileData);
    SaveTargetFileData = 0;
  }
  /* No keeps the dialog open with the name. */
  BoxAnswer() = IDNO;
  // The second step runs only if the dialog is still open after No. The name must be as typed,
  // without the extension added for the check.
  EXPECT_EQ(RunSaveAs(doc, {SaveAs("kept", "JPG"),
                            [&](HWND d) {
                              EXPECT_EQ(Text(d, 1152), "kept");
                              Cancel(d);
                            }}),
            0);
}

TEST_F(SaveAsDialogTest, APathLongerThanTheFileRecordHoldsIsRefused) {
  TestDocs docs;
  const short doc = docs.Make(DOC_GRAY);
  const std::string dir = fdlg::Lower(Dos(files_)) + "\\";
  // Both lengths are worked out from the directory. With a limit of 80 and a directory of 30, fits
  // has 46 letters and 30 + 46 + 4 for ".tif" makes exactly 80, while over has one more.
  const std::string fits(FIO_PATH_MAX - dir.size() - 4, 'a'), over(FIO_PATH_MAX - dir.size() - 3, 'b');
  EXPECT_EQ(RunSaveAs(doc, {SaveAs(over, "TIF"),
                            [&](HWND d) {
                              const std::string box = LastBoxText();
                              EXPECT_EQ(box.substr(0, 18), "Illegal filename '");
                              EXPECT_EQ(box.substr(box.size() - 9), "'. [Y004]");
                              EXPECT_EQ(Text(d, 1152), over) << "the dialog stays open";
                              // The same dialog then accepts the longest name, which shows that
                              // the refusal did no lasting harm.
                              SaveAs(fits, "TIF")(d);
                            }}),
            1);
  EXPECT_EQ(std::string(Target().Path), dir + fits + ".tif");
  EXPECT_EQ(strlen(Target().Path), (size_t)FIO_PATH_MAX);
}

// The information texts come from the TIFF file and the thumbnail from the document's own pixels,
// so the test makes both blue.
TEST_F(SaveAsDialogTest, TheThumbnailAndTheFileInformationOfATiffDocument) {
  TestDocs docs;
  Convert("-size 60x30 xc:'rgb(0,0,255)' -depth 8 -type TrueColor -compress LZW", "blue.tif");
  const short doc = docs.Make(DOC_RGB, 60, 30);
  ROWCURSOR rows{};
  LPDOCRECORD r = DocLock(doc);
  // The buffer id is copied under the lock, and the rows are written after it is released.
  const short image = r->image;
  DocUnlock(doc);
  ASSERT_EQ(BufOpenRows(image, 0, BUF_WRITEONLY, -1, &rows), 1);
  for (short y = 0; y < 30; y++) {
    LPBYTE row = BufSeekRow(&rows, y);
    for (int x = 0; x < 60; x++)
      row[3 * x] = row[3 * x + 1] = 0, row[3 * x + 2] = 255;
  }
  BufCloseRows(&rows);
  BindFile(doc, "blue.tif");
  RunSaveAs(doc, {[&](HWND d) {
    EXPECT_EQ(Text(d, FSD_FORMAT), std::string("File Format: ") + infos_[(size_t)Format("TIF") - 1].Description);
    EXPECT_EQ(Text(d, FSD_TYPE), "Image Type: RGB True Color (24-bit)");
    EXPECT_EQ(Text(d, FSD_COMPRESSION), "Compression: LZW Compression");
    // The thumbnail control stays hidden and only marks the area. The picture is drawn on the
    // dialog itself, which is why the dialog's pixels are read below.
    EXPECT_FALSE(Visible(d, FSD_THUMB));
    EXPECT_FALSE(Enabled(d, FSD_TOALBUM));
    EXPECT_FALSE(Enabled(d, FSD_ALBUM));
    SetDlgItemText(d, 1152, "");
    EXPECT_FALSE(Enabled(d, IDOK)) << "no name";
    SetDlgItemText(d, 1152, "x");
    EXPECT_TRUE(Enabled(d, IDOK));
    EXPECT_TRUE(Enabled(d, FSD_CMS));
    // Painting has to be finished before the pixels are read.
    InvalidateRect(d, nullptr, TRUE);
    lvt::RunUntilIdle();
    RECT area;
    GetWindowRect(GetDlgItem(d, FSD_THUMB), &area);
    // A RECT is two points, hence the 2. It turns screen coordinates into the dialog's.
    MapWindowPoints(0, d, (POINT *)&area, 2);
    lvt::Pixels px = lvt::WindowPixels(d);
    const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    EXPECT_EQ(px.At(cx, cy), 0x0000FFu) << "the picture, blue, in the middle of the area";
    // The picture is twice as wide as high, so fitting it to the width leaves a band above and
    // below.
    EXPECT_EQ(px.At(cx, area.top + 1), 0xC0C0C0u) << "a wide picture leaves light gray above it";
    lvt::SaveScreenPng(std::string(getenv("LV_BIN_DIR")) + "/../tests/saveasdlg.png");
    Cancel(d);
  }});
  ReleaseFiles();
}

// The target holds two palettes, and neither may be the other or the document's. A shared handle
// would be deleted twice, or taken from the document.
TEST_F(SaveAsDialogTest, ImageAndPreviewGetPalettesOfTheirOwn) {
  TestDocs docs;
  const short doc = docs.Make(DOC_INDEXED);
  LOGPALETTE lp{0x300, 1, {{10, 20, 30, 0}}};
  HPALETTE own = CreatePalette(&lp);
  LPDOCRECORD r = DocLock(doc);
  r->palette = own;
  DocUnlock(doc);
  SaveTargetBits = 8;
  ASSERT_EQ(RunSaveAs(doc, {SaveAs("indexed", "BMP")}), 1);
  // Copied before the target is freed, so that the old handles can still be tested afterwards.
  const FILEDATA fd = Target();
  EXPECT_EQ(fd.Image.Type, FIO_INDEX256);
  ASSERT_NE(fd.Image.Palette, (HPALETTE)0);
  ASSERT_NE(fd.Preview.Palette, (HPALETTE)0);
  EXPECT_NE(fd.Image.Palette, fd.Preview.Palette);
  EXPECT_NE(fd.Image.Palette, own);
  FileDataFree(SaveTargetFileData);
  SaveTargetFileData = 0;
  EXPECT_FALSE(IsGDIObject(fd.Image.Palette)) << "each deleted once";
  EXPECT_FALSE(IsGDIObject(fd.Preview.Palette));
  EXPECT_TRUE(IsGDIObject(own)) << "the document keeps its own";
  r = DocLock(doc);
  // The document lets go of the palette before the test deletes it, so it never holds a dead
  // handle.
  r->palette = 0;
  DocUnlock(doc);
  DeleteObject(own);
}

} // namespace
