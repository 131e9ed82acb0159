/* Saving through the plug-in host and the plug-ins of the build: files
 * opened on the window road, changed and saved again, the written files
 * read back by ImageMagick, libtiff's tiffinfo and Pillow. */
#include "openfixture.h"
#include "fdlgfixture.h"

#include "bufstore.h"
#include "cmdline.h"
#include "doc.h"
#include "files.h"
#include "fsave.h"
#include "fopendlg.h"
#include "fsaveas.h"
#include "status.h"
#include "viewactive.h"

#include "lvshell/drop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <vector>

extern char **environ;

namespace {

/* A tool's exit status and standard output. */
struct ToolRun {
  int status;
  std::string out;
};

ToolRun Tool(std::vector<std::string> argv) {
  std::string outPath = lv::HomeDir() + "/tool.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char *> args;
  for (std::string &a : argv)
    args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    waitpid(pid, &status, 0);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outPath);
  std::stringstream ss;
  ss << in.rdbuf();
  return ToolRun{status, ss.str()};
}

const char kConvert[] = "/usr/bin/convert", kIdentify[] = "/usr/bin/identify";

class SaveHostTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    files_ = home_ + "/files";
    std::filesystem::create_directories(files_);
    StartHost();
    SaveNoLossyWarning = FALSE;
  }
  std::string Path(const std::string &name) const { return files_ + "/" + name; }
  /* A colour picture of w x h written by ImageMagick in the format of
   * name's extension (gray with "-colorspace Gray" in options). */
  void Make(const std::string &name, int w, int h, std::vector<std::string> options = {}) {
    std::vector<std::string> argv{kConvert, "-size", std::to_string(w) + "x" + std::to_string(h),
                                  "gradient:red-blue"};
    argv.insert(argv.end(), options.begin(), options.end());
    /* The BMP plug-in reads the Windows 3 header. */
    argv.push_back((name.ends_with(".bmp") ? "BMP3:" : "") + Path(name));
    ASSERT_EQ(Tool(argv).status, 0) << "ImageMagick's convert is needed: " << name;
  }
  /* The file opened in a view, which is active. A window's handle may
   * read negative as a short. */
  HWND Open(const std::string &name) {
    HWND view = (HWND)FileOpenByName(main_, OPEN_ROAD_WINDOW, Dos(Path(name)).c_str());
    EXPECT_TRUE(IsWindow(view)) << LastBoxText();
    return IsWindow(view) ? view : 0;
  }
  static std::string Title(HWND w) {
    char t[260] = "";
    GetWindowText(w, t, sizeof t);
    std::string s = t;
    return s.substr(0, s.find(" ("));
  }
  std::string Identify(const std::string &name, const std::string &format) {
    return Tool({kIdentify, "-format", format, Path(name)}).out;
  }
  std::string files_;
};

/* A plain Save of a file opened from a BMP writes it again through the
 * BMP plug-in: ImageMagick reads the same pixels. */
TEST_F(SaveHostTest, PlainSaveWritesTheFileAgain) {
  Make("a.bmp", 60, 40, {"-type", "TrueColor"});
  ASSERT_EQ(Tool({kConvert, Path("a.bmp"), Path("before.ppm")}).status, 0);
  HWND view = Open("a.bmp");
  ASSERT_TRUE(view);
  EXPECT_EQ(FileSaveCommand(main_, 0, 0), 1) << LastBoxText();
  ASSERT_EQ(Tool({kConvert, Path("a.bmp"), Path("after.ppm")}).status, 0);
  EXPECT_EQ(Bytes(Path("after.ppm")), Bytes(Path("before.ppm")));
}

/* Files dropped on the MDI client open one after another, each in its
 * view, the last one active. */
TEST_F(SaveHostTest, DroppedFilesOpenInOrder) {
  Make("a.bmp", 30, 20);
  Make("b.bmp", 20, 30);
  FileEnableDropFiles(AppMdiClient);
  RECT r;
  GetWindowRect(AppMdiClient, &r);
  EXPECT_TRUE(lv::ShellDropFiles(POINT{r.left + 100, r.top + 100}, {Path("a.bmp"), Path("b.bmp")}));
  lvt::RunUntilIdle();
  ASSERT_EQ(ViewCount(), 2) << LastBoxText();
  EXPECT_EQ(Title(ViewActiveWindow()), "b.bmp");
  HWND views[4];
  ASSERT_EQ(ViewListChildren(AppMdiClient, views, 4), 2);
  EXPECT_EQ(Title(views[0]) + " " + Title(views[1]), "b.bmp a.bmp") << "the list runs from the top";
}

class SaveOwnerTest : public SaveHostTest {
protected:
  void SetUp() override {
    SaveHostTest::SetUp();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = fdlg::FrameProc;
      wc.lpszClassName = "SaveTestOwner";
      RegisterClass(&wc);
      registered = true;
    }
    /* The modal runner gives its dialogs to the frame; each step acts on
     * the dialog up and idle, in turn. */
    owner_ = CreateWindow("SaveTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    AppFrameWindow = owner_;
    fdlg::Steps().clear();
    fdlg::NextStep() = 0;
  }
  void TearDown() override {
    AppFrameWindow = main_;
    DestroyWindow(owner_);
    SaveHostTest::TearDown();
  }
  HWND owner_ = 0;
};

void PressButton(HWND dialog, WORD id) { SendMessage(dialog, WM_COMMAND, id, 0); }

/* A plain Save of a JPEG warns with dialog 837: Cancel writes nothing
 * and fails the save; Save with "No warning next time" writes, and the
 * warning is not shown again in this run. */
TEST_F(SaveOwnerTest, LossySaveWarnsOncePerRun) {
  Make("a.jpg", 64, 48);
  const std::string before = Bytes(Path("a.jpg"));
  ASSERT_TRUE(Open("a.jpg"));
  fdlg::Steps() = {[](HWND d) { PressButton(d, IDCANCEL); },
            [](HWND d) {
              CheckDlgButton(d, IDC_LOSSYNOWARN, 1);
              PressButton(d, IDOK);
            }};
  EXPECT_EQ(FileSaveCommand(owner_, 0, 0), 0);
  EXPECT_TRUE(FileSaveFailed);
  EXPECT_EQ(Bytes(Path("a.jpg")), before);
  EXPECT_EQ(FileSaveCommand(owner_, 0, 0), 1) << LastBoxText();
  EXPECT_EQ(FileSaveCommand(owner_, 0, 0), 1) << LastBoxText();
  EXPECT_EQ(fdlg::NextStep(), 2u) << "dialog 837 twice: cancelled, then silenced";
  EXPECT_TRUE(SaveNoLossyWarning);
  EXPECT_EQ(Identify("a.jpg", "%m %w %h"), "JPEG 64 48");
}

/* A partial selection of a Targa image asks 6045; Yes writes an alpha
 * channel of the whole image, 0 outside the selection. GIF keeps no mask:
 * no question. */
TEST_F(SaveHostTest, SelectionIsSavedAsAFullSizeMaskWhereTheFormatKeepsOne) {
  const struct {
    const char *name;
    bool asks;
  } cases[] = {{"a.tga", true}, {"a.gif", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.name, 40, 30);
    HWND view = Open(c.name);
    ASSERT_TRUE(view);
    short doc = ViewGetDocId(view);
    short sel = BufCreate(8, 10, 6, 1, 4, 0);
    BYTE level = 200;
    ASSERT_EQ(BufFillPixel(sel, &level), 1);
    LPDOCRECORD d = DocLock(doc);
    d->mask = sel;
    d->selX = 12, d->selY = 7, d->selWidth = 10, d->selHeight = 6;
    DocUnlock(doc);
    Shown().clear();
    BoxAnswer() = IDYES;
    EXPECT_EQ(FileSaveCommand(main_, 0, 0), 1) << LastBoxText();
    bool asked = !Shown().empty() && Shown()[0].text.find("save image data with mask") != std::string::npos;
    EXPECT_EQ(asked, c.asks);
    if (c.asks) {
      /* Pillow reads Targa rows in the order the header declares
       * (ImageMagick turns them over). */
      std::string alpha = RunPython("from PIL import Image\nim = Image.open('" + Path(c.name) +
                                    "')\nprint(im.mode, im.size)\na = im.getchannel('A')\n"
                                    "print(''.join('x' if a.getpixel((x, y)) == 200 else '.' if a.getpixel((x, y)) == 0"
                                    " else '?' for y in range(30) for x in range(40)))\n");
      std::string want;
      for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++)
          want += x >= 12 && x < 22 && y >= 7 && y < 13 ? 'x' : '.';
      EXPECT_EQ(alpha, "RGBA (40, 30)\n" + want + "\n");
    }
    SendMessage(view, WM_CLOSE, 0, 0);
  }
}

/* Only a view of another document bound to the path, that is not the
 * active one, stops a save under that name; with include-self any view. */
TEST_F(SaveHostTest, AFileShownElsewhereIsFoundByItsPathInAnyCase) {
  Make("a.bmp", 20, 20);
  Make("b.bmp", 20, 20);
  HWND a = Open("a.bmp");
  HWND b = Open("b.bmp");
  ASSERT_TRUE(a && b);
  std::string pathA = Dos(Path("a.bmp")), upperA = pathA;
  for (char &ch : upperA)
    ch = (char)toupper((unsigned char)ch);
  short docB = ViewGetDocId(b);
  EXPECT_EQ(FileIsOpenElsewhere(upperA.c_str(), 0, docB, FALSE), 1) << "a.bmp is in the other view";
  EXPECT_EQ(FileIsOpenElsewhere(Dos(Path("b.bmp")).c_str(), 0, docB, FALSE), 0) << "the active view's own";
  EXPECT_EQ(FileIsOpenElsewhere(Dos(Path("b.bmp")).c_str(), 0, docB, TRUE), 1);
  EXPECT_EQ(FileIsOpenElsewhere(Dos(Path("c.bmp")).c_str(), 0, docB, TRUE), 0);
}

/* A plain Save into a directory that refuses new files shows the host's
 * "[Y007]", leaves the file byte-identical with nothing beside it, and
 * the document keeps its file open. */
TEST_F(SaveHostTest, ReadOnlyDirectoryRefusesTheSaveAndKeepsTheFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "a read-only directory does not stop root";
  Make("a.bmp", 32, 24);
  const std::string before = Bytes(Path("a.bmp"));
  HWND view = Open("a.bmp");
  ASSERT_TRUE(view);
  chmod(files_.c_str(), 0555);
  EXPECT_EQ(FileSaveCommand(main_, 0, 0), 0);
  chmod(files_.c_str(), 0755);
  EXPECT_TRUE(FileSaveFailed);
  EXPECT_NE(LastBoxText().find("[Y007]"), std::string::npos) << LastBoxText();
  EXPECT_EQ(Bytes(Path("a.bmp")), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files_), {}), 1);
  EXPECT_GT(DocGetAttr(ViewGetDocId(view), 13), 0) << "the kept-open file is open again";
}

/* The album exchange: code 0 is answered with code 1, the frame and the
 * instance; code 3 opens the records' files (a path without its end in
 * the record is skipped) and ties each record to its document, whose
 * save hands the record, with its path, to the album engine. */
TEST_F(SaveHostTest, AlbumRecordsOpenTheirFilesAndComeBackWhenSaved) {
  Make("a.bmp", 20, 10);
  const UINT iac = RegisterWindowMessage("KORVA_TARN_IAC");
  HWND sender = CreateWindow("Static", "album", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(sender, 0);
  IacOnAlbumMessage(main_, 0, MAKELONG(sender, 0));
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, sender, iac, iac, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ((HWND)LOWORD(msg.lParam), main_);
  EXPECT_EQ((HINSTANCE)HIWORD(msg.lParam), AppInstance);

  std::string records(2 * ALBUM_BYTES, '\0');
  std::string path = Dos(Path("a.bmp"));
  records.replace(2, path.size(), path);
  records[ALBUM_BYTES - 1] = 'z';
  records.replace(ALBUM_BYTES + 2, ALBUM_BYTES - 2, std::string(ALBUM_BYTES - 2, 'q'));
  /* The engine is found in the Windows directory. */
  std::filesystem::create_symlink(std::filesystem::path(LV_BUILD_PLUGINS).parent_path() / "KTARN.DLL",
                                  WinDir() + "/KTARN.DLL");
  HINSTANCE engine = LoadLibrary("kTarn.DLL");
  ASSERT_GE(engine, (HINSTANCE)32);
  auto set = (short(WINAPI *)(HWND, const void FAR *, LONG))GetProcAddress(engine, "ktdSetIacData");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set(sender, records.data(), (LONG)records.size()), 1);
  IacOnAlbumMessage(main_, 3, MAKELONG(sender, 0));
  ASSERT_EQ(ViewCount(), 1) << LastBoxText();
  short doc = ViewActiveDoc();
  HGLOBAL block = 0;
  if (LPDOCRECORD d = DocLock(doc)) {
    block = (HGLOBAL)d->albumLinked;
    DocUnlock(doc);
  }
  ASSERT_NE(block, 0);
  std::string log = home_ + "/album.log";
  std::filesystem::remove(log);
  EXPECT_EQ(FileSaveCommand(main_, 0, 0), 1) << LastBoxText();
  std::string saved = Bytes(log);
  ASSERT_EQ(saved.size(), (size_t)ALBUM_BYTES);
  std::string lower = path;
  for (char &ch : lower)
    ch = (char)tolower((unsigned char)ch);
  EXPECT_EQ(std::string(saved.c_str() + 2), lower) << "the document's path, lower-cased as the program keeps it";
  EXPECT_EQ(saved[ALBUM_BYTES - 1], 'z') << "the album's own data is passed on";
  set(sender, nullptr, 0);
  FreeLibrary(engine);
  DestroyWindow(sender);
}

/* Moves the handle space on until new handles read negative as shorts,
 * as they do once a long session has used half of it. */
void HandlesReadNegative() {
  for (long i = 0; i < 0x10000; i++) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1);
    GlobalFree(h);
    if (h >= 0x8000 && h < 0xC000)
      return;
  }
  ADD_FAILURE() << "the handle space did not move on";
}

/* An open answers its view's handle; one that reads negative as a short
 * is a view all the same: the album's files each open and take their
 * record, the Open dialog's several names open, no box is shown, and a
 * batch list minimises the window it asks to. */
TEST_F(SaveHostTest, OpensAnsweringHandlesThatReadNegativeSucceed) {
  Make("a.bmp", 20, 10);
  Make("b.bmp", 10, 20);
  HandlesReadNegative();
  HWND sender = CreateWindow("Static", "album", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  std::string records(2 * ALBUM_BYTES, '\0');
  const std::string a = Dos(Path("a.bmp")), b = Dos(Path("b.bmp"));
  records.replace(2, a.size(), a);
  records.replace(ALBUM_BYTES + 2, b.size(), b);
  std::filesystem::create_symlink(std::filesystem::path(LV_BUILD_PLUGINS).parent_path() / "KTARN.DLL",
                                  WinDir() + "/KTARN.DLL");
  HINSTANCE engine = LoadLibrary("kTarn.DLL");
  ASSERT_GE(engine, (HINSTANCE)32);
  auto set = (short(WINAPI *)(HWND, const void FAR *, LONG))GetProcAddress(engine, "ktdSetIacData");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set(sender, records.data(), (LONG)records.size()), 1);
  Shown().clear();
  IacOnAlbumMessage(main_, 3, MAKELONG(sender, 0));
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  EXPECT_FALSE(FileSaveFailed);
  HWND views[4];
  ASSERT_EQ(ViewListChildren(AppMdiClient, views, 4), 2);
  for (HWND v : {views[0], views[1]}) {
    EXPECT_GE(v, 0x8000);
    LPDOCRECORD d = DocLock(ViewGetDocId(v));
    EXPECT_NE(d->albumLinked, 0) << Title(v);
    DocUnlock(ViewGetDocId(v));
    SendMessage(v, WM_CLOSE, 0, 0);
  }
  set(sender, nullptr, 0);
  FreeLibrary(engine);
  DestroyWindow(sender);

  const std::string names = Dos(files_) + " a.bmp b.bmp";
  FileOpenNames = GlobalAlloc(GMEM_MOVEABLE, names.size() + 1);
  lstrcpy((LPSTR)GlobalLock(FileOpenNames), names.c_str());
  GlobalUnlock(FileOpenNames);
  FileOpenMultiple();
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
  ASSERT_EQ(ViewListChildren(AppMdiClient, views, 4), 2);
  for (HWND v : {views[0], views[1]})
    SendMessage(v, WM_CLOSE, 0, 0);

  /* A batch list's "!" and the command line's show the window minimised. */
  Put(Path("b.lst"), "[ImageFiles]\r\nFile1=!" + a + "\r\n");
  EXPECT_EQ(AppRunBatchList(Dos(Path("b.lst")).c_str()), 1);
  ASSERT_EQ(ViewListChildren(AppMdiClient, views, 4), 1);
  EXPECT_TRUE(IsIconic(views[0]));
  EXPECT_EQ(AppParseCommandLine(("!" + b).c_str(), 1), 1);
  ASSERT_EQ(ViewListChildren(AppMdiClient, views, 4), 2);
  EXPECT_TRUE(IsIconic(views[0]) && IsIconic(views[1]));
}

/* A plug-in that asks for one row and then for eight at x = 16 gets
 * exactly those pixels: the call-back's array grows with the request. */
TEST_F(SaveHostTest, APluginGetsTheRowsItAsksForAsTheyGrow) {
  const std::string plugins = home_ + "/plugins";
  std::filesystem::create_directories(plugins);
  std::filesystem::copy_file(std::string(FHOST_PLUGINS) + "/KFTWO.FIO", plugins + "/kftwo.fio");
  WritePrivateProfileString("Library", "FIOPATH", Dos(plugins).c_str(), Dos(WinDir() + "/KORVA.INI").c_str());
  ASSERT_EQ(FioHostInit(AppInstance, IniPaths.privateIni, "LUMIVEX", "Lumivex"), 1);
  const WORD w = 40, h = 12;
  std::string file = "TWOA";
  file += std::string{(char)w, 0, (char)h, 0};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      file += (char)(x + 7 * y);
  Put(Path("g.twa"), file);
  ASSERT_TRUE(Open("g.twa"));
  setenv("KFTWO_ASK", "1+8", 1);
  EXPECT_EQ(FileSaveCommand(main_, 0, 0), 1) << LastBoxText();
  unsetenv("KFTWO_ASK");
  std::string want = file.substr(0, 8 + w);
  for (int y = 1; y <= 8; y++)
    want += file.substr(8 + y * w + 16, w - 16);
  EXPECT_EQ(Bytes(Path("g.twa")), want);
}

/* Saving through the real Save As dialog: each test types a full path
 * and picks the type, each step when the dialog waits. */
class SaveAsRoadTest : public SaveOwnerTest {
protected:
  /* File > Save (saveAs 0) or Save As (1) of the active view, the dialogs
   * it shows answered by steps; the save's result. */
  short Save(short saveAs, std::vector<fdlg::Step> steps) {
    fdlg::Steps() = std::move(steps);
    fdlg::NextStep() = 0;
    short r = FileSaveCommand(owner_, 0, saveAs);
    EXPECT_EQ(fdlg::NextStep(), fdlg::Steps().size()) << "every step ran";
    return r;
  }
  fdlg::Step SaveAs(const std::string &name, const char *ext) const {
    return fdlg::DialogTest::SaveAs(Dos(Path(name)), ext);
  }
  static FILEDATA Bound(HWND view) {
    FILEDATA fd{};
    LPDOCRECORD d = DocLock(ViewGetDocId(view));
    if (d && d->fileData) {
      fd = *(LPFILEDATA)GlobalLock(d->fileData);
      GlobalUnlock(d->fileData);
    }
    DocUnlock(ViewGetDocId(view));
    return fd;
  }
  /* Fills the view's RGB image with one colour. */
  static void Paint(HWND view, BYTE r, BYTE g, BYTE b) {
    LPDOCRECORD d = DocLock(ViewGetDocId(view));
    short image = d->image;
    DocUnlock(ViewGetDocId(view));
    BYTE px[3] = {r, g, b};
    ASSERT_EQ(BufFillPixel(image, px), 1);
  }
  /* The colour of the file's pixel (5, 5) as Pillow reads it: "red",
   * "green", "blue" within what a JPEG may change, else its values. */
  std::string Colour(const std::string &name) {
    return RunPython("from PIL import Image\np = Image.open('" + Path(name) +
                     "').convert('RGB').getpixel((5, 5))\n"
                     "names = {0: 'red', 1: 'green', 2: 'blue'}\n"
                     "top = max(range(3), key=lambda i: p[i])\n"
                     "print(names[top] if p[top] > 240 and sum(p) - p[top] < 20 else p)\n");
  }
};

/* Save As to JPEG writes the new file without the lossy warning and
 * leaves the document bound to its own file: title and file record stay,
 * and the next File > Save writes that file again without the Save As
 * dialog (a JPEG after dialog 837), the new JPEG left as it was. */
TEST_F(SaveAsRoadTest, JpegSaveAsLeavesTheDocumentBoundToItsFile) {
  const struct {
    const char *name;
    bool warns;
  } cases[] = {{"a.tif", false}, {"a.jpg", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.name, 64, 48, {"-depth", "8", "-type", "TrueColor"});
    HWND view = Open(c.name);
    ASSERT_TRUE(view);
    const FILEDATA before = Bound(view);
    Paint(view, 255, 0, 0);
    ASSERT_EQ(Save(1, {SaveAs("b.jpg", "JPG")}), 1) << LastBoxText();
    EXPECT_EQ(Identify("b.jpg", "%m %w %h"), "JPEG 64 48");
    EXPECT_EQ(Colour("b.jpg"), "red\n");
    EXPECT_EQ(Title(view), c.name);
    EXPECT_STREQ(Bound(view).Path, before.Path);
    EXPECT_EQ(Bound(view).FormatNumber, before.FormatNumber);
    const std::string jpeg = Bytes(Path("b.jpg"));
    Paint(view, 0, 255, 0);
    std::vector<fdlg::Step> warning;
    if (c.warns)
      warning.push_back([](HWND d) {
        EXPECT_NE(GetDlgItem(d, IDC_LOSSYNOWARN), 0) << "dialog 837";
        PressButton(d, IDOK);
      });
    EXPECT_EQ(Save(0, warning), 1) << LastBoxText();
    EXPECT_EQ(Colour(c.name), "green\n");
    EXPECT_EQ(Bytes(Path("b.jpg")), jpeg);
    SendMessage(view, WM_CLOSE, 0, 0);
    std::filesystem::remove(Path("b.jpg"));
  }
}

/* A view of the red channel saved runs the Save As dialog although the
 * document has its file, writes the channel as an 8-bit gray file, and
 * leaves the document bound to its file, which is not written. */
TEST_F(SaveAsRoadTest, ASingleChannelIsSavedGrayAndTheDocumentKeepsItsFile) {
  Make("a.bmp", 60, 40, {"-type", "TrueColor"});
  const std::string original = Bytes(Path("a.bmp"));
  HWND view = Open("a.bmp");
  ASSERT_TRUE(view);
  const FILEDATA before = Bound(view);
  const WORD kRedChannel = 5142;
  CmdSelectChannel(view, kRedChannel);
  ASSERT_EQ(ViewGetChannel(view), 0);
  ASSERT_EQ(Save(0, {SaveAs("red.tif", "TIF")}), 1) << LastBoxText();
  EXPECT_EQ(Identify("red.tif[0]", "%[colorspace] %z %w %h"), "Gray 8 60 40");
  const ToolRun info = Tool({"/usr/bin/tiffinfo", Path("red.tif")});
  EXPECT_NE(info.out.find("Photometric Interpretation: min-is-black"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Bits/Sample: 8"), std::string::npos) << info.out;
  ASSERT_EQ(Tool({kConvert, Path("a.bmp"), "-channel", "R", "-separate", Path("want.pgm")}).status, 0);
  ASSERT_EQ(Tool({kConvert, Path("red.tif[0]"), Path("got.pgm")}).status, 0);
  EXPECT_EQ(Bytes(Path("got.pgm")), Bytes(Path("want.pgm"))) << "the red channel";
  EXPECT_EQ(Title(view), "a.bmp");
  EXPECT_STREQ(Bound(view).Path, before.Path);
  EXPECT_EQ(Bound(view).FormatNumber, before.FormatNumber);
  EXPECT_EQ(Bytes(Path("a.bmp")), original);
}

/* A dialog a step opens over the Save As dialog sends its idle messages
 * to that dialog; they go on to the steps as the owner's do. */
WNDPROC gSaveAsProc;
LRESULT CALLBACK PassIdleToSteps(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE)
    return fdlg::FrameProc(h, m, w, l);
  return CallWindowProc(gSaveAsProc, h, m, w, l);
}

/* A TIFF saved with "&Preview TIFF" of the "TIFF Save Options" (on for a
 * new TIFF record) holds a second image, the thumbnail: the longer side
 * 256, the other at least 1 pixel, a smaller image as it is; without the
 * check, none. The thumbnail is the picture sampled down. */
TEST_F(SaveAsRoadTest, TiffSavedWithItsPreviewHoldsTheThumbnail) {
  const struct {
    int w, h;
    bool preview;
    const char *images; /* identify's sizes */
  } cases[] = {{1000, 400, true, "1000x400 256x102 "},
               {200, 150, true, "200x150 200x150 "},
               {1000, 1, true, "1000x1 256x1 "},
               {1000, 400, false, "1000x400 "}};
  /* Room for the largest image in memory. */
  ASSERT_EQ(VmResizePoolKb(4096, FALSE), 1);
  for (const auto &c : cases) {
    const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.preview ? "" : "n");
    SCOPED_TRACE(name);
    Make(name + ".bmp", c.w, c.h, {"-type", "TrueColor"});
    HWND view = Open(name + ".bmp");
    ASSERT_TRUE(view);
    bool checked = false;
    fdlg::Step options = [](HWND d) {
      fdlg::DialogTest::SelectType(d, "TIF");
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, FSD_OPTIONS)));
      gSaveAsProc = SetWindowProc(d, PassIdleToSteps);
      PressButton(d, FSD_OPTIONS);
    };
    fdlg::Step tiffOptions = [&](HWND d) {
      const WORD kPreview = 527;
      checked = IsDlgButtonChecked(d, kPreview) != 0;
      if (!c.preview)
        PressButton(d, kPreview);
      PressButton(d, IDOK);
    };
    ASSERT_EQ(Save(1, {options, tiffOptions, SaveAs(name + ".tif", "TIF")}), 1) << LastBoxText();
    EXPECT_TRUE(checked) << "the preview is written by default";
    EXPECT_EQ(Identify(name + ".tif", "%wx%h "), c.images);
    const ToolRun info = Tool({"/usr/bin/tiffinfo", Path(name + ".tif")});
    EXPECT_EQ(info.out.find("reduced-resolution") != std::string::npos, c.preview) << info.out;
    if (c.preview) {
      const std::string thumb = std::string(c.images).substr(std::string(c.images).find(' ') + 1);
      ASSERT_EQ(Tool({kConvert, Path(name + ".bmp"), "-sample", thumb.substr(0, thumb.size() - 1) + "!",
                      Path("want.ppm")}).status, 0);
      ASSERT_EQ(Tool({kConvert, Path(name + ".tif[1]"), Path("got.ppm")}).status, 0);
      /* The two samplings may pick neighbouring rows of the ramp. */
      EXPECT_EQ(RunPython("from PIL import Image, ImageChops\na = Image.open('" + Path("got.ppm") +
                          "')\nb = Image.open('" + Path("want.ppm") + "')\nd = ImageChops.difference(a, b)\n" +
                          "print(a.size == b.size and max(e[1] for e in d.getextrema()) <= 8)\n"),
                "True\n");
    }
    SendMessage(view, WM_CLOSE, 0, 0);
  }
}

} // namespace
