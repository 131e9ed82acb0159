/* Opening images through the plug-ins of the build: each road, the queue,
 * crops, the image types that need care, Esc, the checks of names. Files
 * are written by ImageMagick, libtiff's tools and Pillow, and the opened
 * pixels are checked against what those tools read. */
#include "openfixture.h"

#include "bufstore.h"
#include "doc.h"
#include "files.h"
#include "freadctx.h"
#include "kmisc.h"
#include "progress.h"
#include "recent.h"
#include "slottable.h"
#include "standins.h"

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char **environ;

namespace {

/* Runs a tool by argument vector; false unless it exits with 0. */
bool RunTool(std::vector<std::string> argv) {
  std::vector<char *> args;
  for (std::string &a : argv)
    args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char kConvert[] = "/usr/bin/convert";

class OpenTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    files_ = home_ + "/files";
    std::filesystem::create_directories(files_);
    StartHost();
    ASSERT_GT(FioFormatCount(), 10) << "the table is built before any open";
    OpenMode = OPEN_MODE_FULL;
    OpenAsCopy = FALSE;
  }
  std::string Path(const std::string &name) const { return files_ + "/" + name; }
  std::string DosPath(const std::string &name) const { return Dos(Path(name)); }
  /* A deterministic colour picture as a PPM file; its pixels. */
  std::vector<BYTE> Picture(const std::string &name, int w, int h) {
    std::vector<BYTE> px((size_t)w * h * 3);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        BYTE *p = &px[((size_t)y * w + x) * 3];
        p[0] = (BYTE)(x * 5 + y);
        p[1] = (BYTE)(y * 7);
        p[2] = (BYTE)((x * y) ^ 0x5A);
      }
    std::ofstream f(Path(name), std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    f.write((const char *)px.data(), (std::streamsize)px.size());
    return px;
  }
  /* The image written by convert from a picture, with extra options. */
  void Convert(const std::string &from, const std::string &to, std::vector<std::string> options = {}) {
    std::vector<std::string> argv{kConvert, Path(from)};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(to.find(':') != std::string::npos ? to.substr(0, to.find(':') + 1) + Path(to.substr(to.find(':') + 1))
                                                     : Path(to));
    ASSERT_TRUE(RunTool(argv)) << "ImageMagick's convert is needed: " << to;
  }
  /* A Targa file written by Pillow (ImageMagick writes its rows in the
   * opposite order to the one its header declares); with alpha, the
   * picture's green channel is the alpha. */
  void Targa(const std::string &from, const std::string &to, bool alpha = false) {
    std::string script = "from PIL import Image\nim = Image.open('" + Path(from) + "')\n";
    if (alpha)
      script += "r, g, b = im.split()\nim = Image.merge('RGBA', (r, g, b, g))\n";
    RunPython(script + "im.save('" + Path(to) + "')\nprint('ok')\n");
  }
  std::string Raw(const std::string &name) { return Bytes(Path(name)); }
  /* Every row of a buffer, stride-free. */
  static std::string Rows(short buffer) {
    short w, h, bpp;
    BufGetSize(buffer, &w, &h, &bpp);
    size_t rowBytes = BufGetInfo(buffer, 0) == 1 ? (size_t)(w + 7) / 8 : (size_t)w * bpp;
    ROWCURSOR c;
    std::string s;
    if (BufOpenRows(buffer, 0, BUF_READ, -1, &c) < 0)
      return s;
    for (short y = 0; y < h; y++)
      s.append((const char *)BufSeekRow(&c, y), rowBytes);
    BufCloseRows(&c);
    return s;
  }
  static std::string Title(HWND w) {
    char t[260] = "";
    GetWindowText(w, t, sizeof t);
    std::string s = t;
    return s.substr(0, s.find(" ("));
  }
  static short Used(HLOCAL table) { return table ? SlotListUsed(table, nullptr) : 0; }
  std::string files_;
};

/* Each road: what it makes, its title and whether the document keeps its
 * file. */
TEST_F(OpenTest, EachRoadMakesWhatItPromises) {
  std::vector<BYTE> px = Picture("p.ppm", 48, 32);
  struct Case {
    short road;
    const char *title; /* nullptr: no window */
    bool keepsFile, deleted;
  } cases[] = {
      {OPEN_ROAD_WINDOW, "a.tga", true, false},
      {OPEN_ROAD_COPY, "Untitled - 1 [ a.tga ]", false, false},
      {OPEN_ROAD_COMPANION, "Untitled - 2", false, true},
      {OPEN_ROAD_DOC, nullptr, true, false},
      {OPEN_ROAD_DOCCOPY, nullptr, false, false},
      {OPEN_ROAD_PIXELS, nullptr, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.road);
    Targa("p.ppm", "a.tga");
    short docsBefore = Used(SlotDocTable);
    short r = FileOpenByName(main_, c.road, DosPath("a.tga").c_str());
    ASSERT_NE(r, 0) << LastBoxText();
    short doc = 0, image = 0;
    if (c.title) {
      HWND view = (HWND)r;
      ASSERT_TRUE(IsWindow(view));
      EXPECT_EQ(Title(view), c.title);
      doc = ViewGetDocId(view);
    } else if (c.road == OPEN_ROAD_PIXELS) {
      image = r;
      EXPECT_EQ(Used(SlotDocTable), docsBefore) << "the document is gone";
    } else {
      doc = r;
      EXPECT_EQ(ViewCount(), 0);
    }
    if (doc) {
      image = DocGetAttr(doc, 16);
      EXPECT_EQ(DocGetAttr(doc, 10) != 0, c.keepsFile);
      EXPECT_EQ(DocGetAttr(doc, 13) > 0, c.keepsFile) << "the file stays open";
    }
    EXPECT_EQ(Rows(image), std::string((const char *)px.data(), px.size()));
    EXPECT_EQ(std::filesystem::exists(Path("a.tga")), !c.deleted);
    if (c.title) {
      ViewWnd.closingAll = TRUE;
      SendMessage((HWND)r, WM_CLOSE, 0, 0);
      ViewWnd.closingAll = FALSE;
    } else if (doc) {
      DocClose(doc);
    } else {
      BufFree(image);
    }
  }
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

/* Names that arrive while an open runs wait and open after it, in order,
 * each in full and with its own file, whatever the Open dialog's state
 * says meanwhile; the busy flag is clear again afterwards. */
WNDPROC gStatusProc;
std::vector<std::string> gDrops;
bool gEscOnPaint;
/* The status bar's paint at the start of the progress meter, inside the
 * open: files are dropped, or Esc is pressed. */
LRESULT CALLBACK DroppingStatus(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT && FileOpenBusy && ProgressActive && gEscOnPaint) {
    lv::InputKey(VK_ESCAPE, true, 0);
    lv::InputKey(VK_ESCAPE, false, 0);
    gEscOnPaint = false;
  }
  if (m == WM_PAINT && FileOpenBusy && !gDrops.empty()) {
    OpenMode = OPEN_MODE_CROP;
    OpenCropRect = FileCropRect{1, 1, 2, 2};
    OpenAsCopy = TRUE;
    for (const std::string &name : gDrops)
      EXPECT_EQ(FileOpenByName(AppFrameWindow, OPEN_ROAD_WINDOW, name.c_str()), 0) << "queued";
    gDrops.clear();
  }
  return CallWindowProc(gStatusProc, h, m, w, l);
}

TEST_F(OpenTest, FilesDroppedDuringAnOpenOpenAfterItInOrder) {
  Picture("p.ppm", 40, 30);
  for (const char *name : {"d.tga", "a.tga", "b.tga", "c.tga"})
    Targa("p.ppm", name);
  HMENU recent = CreatePopupMenu();
  AppendMenu(recent, MF_STRING, 4208, "E&xit");
  ASSERT_EQ(RecentLoad(recent, 4113, DosPath("none.ini").c_str(), 4208), 1);
  gDrops = {DosPath("a.tga"), DosPath("b.tga"), DosPath("c.tga")};
  gStatusProc = SetWindowProc(AppStatusWindow, DroppingStatus);
  InvalidateRect(AppStatusWindow, nullptr, TRUE);
  short last = FileOpenByName(main_, OPEN_ROAD_WINDOW, DosPath("d.tga").c_str());
  SetWindowProc(AppStatusWindow, gStatusProc);
  EXPECT_TRUE(gDrops.empty()) << "the drops arrived during the open";
  ASSERT_EQ(ViewCount(), 4) << LastBoxText();
  EXPECT_EQ(Title((HWND)last), "c.tga") << "the last of the queue answers";
  char first[RECENT_TEXT_MAX];
  GetMenuString(recent, 4113, first, sizeof first, MF_BYCOMMAND);
  RecentStripNumber(first);
  EXPECT_EQ(lstrcmpi(first, DosPath("c.tga").c_str()), 0) << first << ": the last opened is listed first";
  HWND views[8];
  int n = ViewListChildren(AppMdiClient, views, 8);
  for (int i = 0; i < n; i++) {
    short doc = ViewGetDocId(views[i]);
    EXPECT_EQ(BufGetInfo(DocGetAttr(doc, 16), 1), 40) << Title(views[i]) << ": in full";
    EXPECT_NE(DocGetAttr(doc, 10), 0) << Title(views[i]) << ": keeps its file";
  }
  EXPECT_EQ(RecentList->count, 4) << "each open is listed";
  RecentFree();
  DestroyMenu(recent);
  EXPECT_FALSE(FileOpenBusy);
}

/* A crop keeps exactly the chosen columns and rows, the rectangle clamped
 * to the image: a tiled TIFF (pieces at x > 0) and a 1-bit image cut at
 * left 3, each against convert -crop. */
TEST_F(OpenTest, ACropKeepsExactlyTheChosenPixels) {
  Picture("p.ppm", 70, 50);
  Convert("p.ppm", "flat.tif", {"-compress", "none"});
  ASSERT_TRUE(RunTool({"/usr/bin/tiffcp", "-t", "-w", "16", "-l", "16", Path("flat.tif"), Path("tiled.tif")}))
      << "libtiff's tiffcp is needed";
  Convert("p.ppm", "bw.tif", {"-threshold", "50%", "-depth", "1", "-compress", "none"});
  struct Case {
    const char *file, *format;
    short left, top, width, height; /* asked */
    const char *geometry;           /* what is kept */
  } cases[] = {
      {"tiled.tif", "rgb:", 13, 9, 30, 20, "30x20+13+9"},
      {"tiled.tif", "rgb:", 40, 35, 100, 100, "30x15+40+35"},
      {"bw.tif", "mono:", 3, 2, 21, 11, "21x11+3+2"},
      {"bw.tif", "mono:", 3, 0, 500, 7, "67x7+3+0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.geometry);
    OPENCONTEXT open{OPEN_ROAD_DOC, OPEN_MODE_CROP, c.left, c.top, c.width, c.height, TRUE, 0};
    HWND window = 0;
    short doc = FileOpenFromFile(DosPath(c.file).c_str(), &open, &window);
    ASSERT_GT(doc, 0) << LastBoxText();
    std::string want;
    if (std::string(c.format) == "mono:") {
      /* Pillow's 1-bit rows: most significant bit first, 1 = white. */
      int kw = c.left + c.width > 70 ? 70 - c.left : c.width, kh = c.top + c.height > 50 ? 50 - c.top : c.height;
      std::string hex = RunPython("from PIL import Image\nim = Image.open('" + Path(c.file) + "').crop((" +
                                  std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                                  std::to_string(c.left + kw) + "," + std::to_string(c.top + kh) +
                                  "))\nprint(im.convert('1').tobytes().hex())\n");
      for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
        want += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
      short w = BufGetInfo(DocGetAttr(doc, 16), 1);
      std::string got = Rows(DocGetAttr(doc, 16));
      size_t rowBytes = (size_t)(w + 7) / 8;
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); i++) {
        BYTE used = (i % rowBytes == rowBytes - 1 && w % 8) ? (BYTE)(0xFF << (8 - w % 8)) : 0xFF;
        ASSERT_EQ((BYTE)got[i] & used, (BYTE)want[i] & used) << "byte " << i;
      }
    } else {
      Convert(c.file, std::string(c.format) + "crop.raw", {"-crop", c.geometry, "+repage"});
      EXPECT_EQ(Rows(DocGetAttr(doc, 16)), Raw("crop.raw"));
    }
    DocClose(doc);
  }
}

/* The image types that need care: 16-bit Targa into RGB (against
 * Pillow), CMYK with all four channels, a Targa alpha channel as the
 * selection, PICT (read only) as a copy. */
TEST_F(OpenTest, HiColourCmykAlphaAndReadOnlyFormats) {
  /* 16-bit Targa: pure red, green, blue, white in 5-5-5. */
  const WORD pixels[4] = {0x7C00, 0x03E0, 0x001F, 0x7FFF};
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 4;
  tga[14] = 1;
  tga[16] = 16;
  tga[17] = 0x20;
  tga.append((const char *)pixels, sizeof pixels);
  Put(Path("hi.tga"), tga);
  std::string pil = RunPython("from PIL import Image\nim = Image.open('" + Path("hi.tga") +
                              "').convert('RGB')\nprint(' '.join(str(v) for p in im.getdata() for v in p))\n");
  short doc = FileOpenByName(main_, OPEN_ROAD_DOC, DosPath("hi.tga").c_str());
  ASSERT_GT(doc, 0) << LastBoxText();
  EXPECT_EQ(DocGetAttr(doc, 35), DOC_RGB);
  std::string got = Rows(DocGetAttr(doc, 16));
  std::istringstream want(pil);
  for (size_t i = 0; i < got.size(); i++) {
    int v = -1;
    want >> v;
    EXPECT_NEAR((BYTE)got[i], v, 7) << "byte " << i;
  }
  DocClose(doc);

  Picture("p.ppm", 24, 16);
  Convert("p.ppm", "k.tif", {"-colorspace", "cmyk", "-compress", "none"});
  Convert("k.tif", "cmyk:k.raw");
  doc = FileOpenByName(main_, OPEN_ROAD_DOC, DosPath("k.tif").c_str());
  ASSERT_GT(doc, 0) << LastBoxText();
  EXPECT_EQ(DocGetAttr(doc, 35), DOC_CMYK);
  std::string ink = Raw("k.raw"), cmyk = Rows(DocGetAttr(doc, 16));
  ASSERT_EQ(cmyk.size(), ink.size());
  for (size_t i = 0; i < ink.size(); i++)
    ASSERT_EQ((BYTE)cmyk[i], (BYTE)(255 - (BYTE)ink[i])) << "byte " << i << ": all four channels were asked";
  DocClose(doc);

  /* Green (the alpha) is 7 y: row 0 is empty, rows from 19 on selected. */
  Picture("p.ppm", 24, 32);
  Targa("p.ppm", "al.tga", true);
  Convert("p.ppm", "gray:al.raw", {"-channel", "G", "-separate"});
  doc = FileOpenByName(main_, OPEN_ROAD_DOC, DosPath("al.tga").c_str());
  ASSERT_GT(doc, 0) << LastBoxText();
  EXPECT_EQ(DocGetAttr(doc, 24), 5) << "the selection comes from the alpha channel";
  ASSERT_GT(DocGetAttr(doc, 18), 0);
  EXPECT_EQ(Rows(DocGetAttr(doc, 18)), Raw("al.raw").substr(24)) << "trimmed to its content: the empty row 0 is cut";
  EXPECT_EQ(DocGetAttr(doc, 19), 0);
  EXPECT_EQ(DocGetAttr(doc, 20), 1);
  DocClose(doc);

  Convert("p.ppm", "a.pct");
  short view = FileOpenByName(main_, OPEN_ROAD_WINDOW, DosPath("a.pct").c_str());
  ASSERT_TRUE(IsWindow((HWND)view)) << LastBoxText();
  EXPECT_EQ(Title((HWND)view), "Untitled - 1 [ a.pct ]");
  EXPECT_EQ(DocGetAttr(ViewGetDocId((HWND)view), 10), 0) << "a copy has no file";
}

/* Esc during the read: nothing shown, and no window, buffer or document
 * slot left. */
TEST_F(OpenTest, EscLeavesNothingBehind) {
  Picture("p.ppm", 64, 64);
  Targa("p.ppm", "a.tga");
  short buffers = Used(SlotBufTable), docs = Used(SlotDocTable);
  gEscOnPaint = true;
  gStatusProc = SetWindowProc(AppStatusWindow, DroppingStatus);
  InvalidateRect(AppStatusWindow, nullptr, TRUE);
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_WINDOW, DosPath("a.tga").c_str()), 0);
  SetWindowProc(AppStatusWindow, gStatusProc);
  EXPECT_FALSE(gEscOnPaint) << "Esc was pressed during the open";
  EXPECT_TRUE(FileOpenCancelled);
  EXPECT_EQ(ViewCount(), 0);
  HWND views[4];
  EXPECT_EQ(ViewListChildren(AppMdiClient, views, 4), 0);
  EXPECT_EQ(Used(SlotBufTable), buffers);
  EXPECT_EQ(Used(SlotDocTable), docs);
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

/* A second open of a file a window shows brings that window forward. */
TEST_F(OpenTest, AFileAlreadyOpenIsActivatedAgain) {
  Picture("p.ppm", 20, 20);
  Targa("p.ppm", "a.tga");
  HWND first = (HWND)FileOpenByName(main_, OPEN_ROAD_WINDOW, DosPath("a.tga").c_str());
  ASSERT_TRUE(IsWindow(first)) << LastBoxText();
  std::string upper = DosPath("a.tga");
  for (char &ch : upper)
    ch = (char)toupper((unsigned char)ch);
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_WINDOW, upper.c_str()), 1);
  EXPECT_EQ(ViewCount(), 1);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].text.find("] already open."), std::string::npos) << Shown()[0].text;
}

/* Names: device names refused in a list, the print prefix only with its
 * blank, a Linux path beginning with "/p" opened, an open-command file
 * run, and the busy flag clear after a list's open. */
TEST_F(OpenTest, NamesAreCheckedBeforeTheRead) {
  struct Case {
    const char *name;
    bool reserved;
  } names[] = {{"com1", true},  {"lpt3.txt", true}, {"nul.bmp", true}, {"con", true},   {"aux.", true},
               {"prn", false},  {"com5", false},    {"nul2", false},   {"conx.tif", false}};
  for (const Case &c : names)
    EXPECT_EQ(FileNameNotReserved(c.name), c.reserved ? 0 : 1) << c.name;
  FileOpenListActive = TRUE;
  for (const char *name : {"com1", "lpt3.txt", "nul.bmp"}) {
    Shown().clear();
    EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_WINDOW, name), 0);
    ASSERT_EQ(Shown().size(), 1u) << name;
    EXPECT_EQ(Shown()[0].text, "File [" + std::string(name) + "] is a DOS/WINDOWS reserved filename. Please try another one.");
  }
  Picture("p.ppm", 16, 12);
  Targa("p.ppm", "a.tga");
  HWND listed = (HWND)FileOpenByName(main_, OPEN_ROAD_WINDOW, DosPath("a.tga").c_str());
  FileOpenListActive = FALSE;
  EXPECT_TRUE(IsWindow(listed));
  EXPECT_FALSE(FileOpenBusy) << "cleared after the list's open";

  /* "/photos/..." on a drive whose root holds photos. */
  std::filesystem::create_directories(Path("photos"));
  Convert("p.ppm", "photos/a.tif");
  setenv("LUMIVEX_DRIVE_E", files_.c_str(), 1);
  ASSERT_EQ(KXMISCDOSCHANGEDRVDIR(5, "E:\\"), 1);
  Shown().clear();
  HWND photo = (HWND)FileOpenByName(main_, OPEN_ROAD_WINDOW, "/photos/a.tif");
  EXPECT_TRUE(IsWindow(photo)) << LastBoxText();
  EXPECT_EQ(Title(photo), "a.tif");

  /* Without a printer File > Print says so: that box shows it ran. */
  WriteProfileString("windows", "device", "");
  auto noPrinter = [] {
    return std::count_if(Shown().begin(), Shown().end(),
                         [](const ShownBox &b) { return b.text.find("[N010]") != std::string::npos; });
  };
  Shown().clear();
  short views = ViewCount();
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_WINDOW, ("/p " + DosPath("p.ppm")).c_str()), 0) << "no format: nothing printed";
  Targa("p.ppm", "b.tga");
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_WINDOW, ("/P " + DosPath("b.tga")).c_str()), 1);
  EXPECT_EQ(noPrinter(), 1);
  EXPECT_EQ(ViewCount(), views) << "printed and closed";
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_WINDOW, "/p "), 0);
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_WINDOW, "/P"), 0);

  Targa("p.ppm", "c.tga");
  Put(Path("list.txt"), ";Lumivex Open Command File\r\n[ImageFiles]\r\nFile1=" + DosPath("c.tga") + "\r\n");
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_WINDOW, DosPath("list.txt").c_str()), 1);
  EXPECT_EQ(Title(ViewActiveWindow()), "c.tga");
  unsetenv("LUMIVEX_DRIVE_E");
}

/* The read call-back writes only pieces inside the image and names its
 * own failure; a row of the preview is refused. */
TEST_F(OpenTest, TheReadCallBackRefusesPiecesOutsideTheImage) {
  short image = BufCreate(8, 10, 4, 1, 4, 0);
  ASSERT_GT(image, 0);
  OpenReadRecord r{};
  r.bits = 8;
  r.imageWidth = 10;
  r.imageHeight = 4;
  r.mask.id = -1;
  lstrcpy(r.path, "c:\\a.tga");
  ASSERT_GE(BufOpenRows(image, 0, BUF_READWRITE, -1, &r.image), 0);
  BYTE row[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  LPBYTE rows[2] = {row, row};
  struct Case {
    WORD x, first, width, count, flags;
    bool nullRow;
    short answer;
  } cases[] = {
      {0, 0, 10, 2, FIO_ROW_MAIN, false, 1},  {4, 2, 6, 2, FIO_ROW_MAIN, false, 1},
      {5, 0, 6, 1, FIO_ROW_MAIN, false, 0},   {0, 3, 10, 2, FIO_ROW_MAIN, false, 0},
      {0, 0, 10, 2, FIO_ROW_MAIN, true, 0},   {0, 0, 10, 1, FIO_ROW_FIRST, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x * 100 + c.first);
    KXERRSETERRSTRING(1, 1, 1, 1, "stale");
    rows[1] = c.nullRow ? nullptr : row;
    EXPECT_EQ(FNCALLBACKREAD(&r.request, c.x, c.first, c.width, c.count, rows, c.flags, -1, FIO_CH_COLOR), c.answer);
    ERRINFO e;
    KXERRGETERRINFO(&e);
    if (c.answer == 0 && (c.flags & FIO_ROW_MAIN)) {
      EXPECT_EQ(std::string(e.Text), "Invalid parameter. [Y014]");
    }
  }
  BufCloseRows(&r.image);
  std::string got = Rows(image);
  EXPECT_EQ(got.substr(0, 10), std::string((const char *)row, 10));
  EXPECT_EQ(got.substr(24, 6), std::string((const char *)row, 6)) << "row 2 from column 4";
  BufFree(image);
}

} // namespace

/* Rows handed to the progressive display pass through here (the link
 * wraps FileProgressiveRow), so that a test can look at the screen from
 * inside a read. */
void (*ProgressiveWatcher)(short index);
void RealProgressiveRow(const BYTE FAR *row, short index) __asm__("__real__Z18FileProgressiveRowPKhs");
void WatchedProgressiveRow(const BYTE FAR *row, short index) __asm__("__wrap__Z18FileProgressiveRowPKhs");
void WatchedProgressiveRow(const BYTE FAR *row, short index) {
  RealProgressiveRow(row, index);
  if (ProgressiveWatcher)
    ProgressiveWatcher(index);
}

namespace {

/* A file being read shows its rows as they arrive: screenshots taken from
 * inside the read, after the first rows and half-way, show the top of the
 * picture as it ends up and the bottom not yet; the screenshots are kept
 * beside the test (progressive-first.png, progressive-mid.png). */
TEST_F(OpenTest, AFileBeingReadIsShownFromTheTopAsItArrives) {
  Picture("rows.ppm", 320, 240);
  Convert("rows.ppm", "rows.tif", {"-compress", "None", "-define", "tiff:rows-per-strip=8"});
  HoldClient();
  struct Shot {
    short after;
    const char *file;
    std::vector<COLORREF> column; /* x = 160 of the canvas, every 10th row */
  };
  /* Batches of 21,504 bytes: 22 rows of 960 bytes, the first drawn as
   * row 21 arrives. */
  const int batch = 22;
  static Shot shots[] = {{21, "progressive-first.png", {}}, {120, "progressive-mid.png", {}}};
  static HWND canvas;
  canvas = 0;
  static auto column = [] {
    std::vector<COLORREF> c;
    for (int y = 0; y < 240; y += 10)
      c.push_back(lvt::PixelAt(canvas, 160, y));
    return c;
  };
  ProgressiveWatcher = [](short index) {
    if (!canvas) {
      HWND view = (HWND)SendMessage(AppMdiClient, WM_MDIGETACTIVE, 0, 0);
      canvas = view ? Canvas(view) : 0;
    }
    for (Shot &s : shots)
      if (index == s.after && canvas) {
        lvt::SaveScreenPng(s.file);
        s.column = column();
      }
  };
  HWND view = (HWND)FileOpenByName(main_, OPEN_ROAD_WINDOW, DosPath("rows.tif").c_str());
  ProgressiveWatcher = nullptr;
  ASSERT_TRUE(IsWindow(view)) << LastBoxText();
  lvt::RunUntilIdle();
  ASSERT_EQ(canvas, Canvas(view));
  const std::vector<COLORREF> final = column();
  for (const Shot &s : shots) {
    SCOPED_TRACE(s.file);
    ASSERT_EQ(s.column.size(), final.size()) << "no screenshot from inside the read";
    EXPECT_EQ(s.column[0], final[0]) << "the first rows are drawn";
    int drawn = 0;
    while (drawn < (int)final.size() && s.column[drawn] == final[drawn])
      drawn++;
    EXPECT_GE(drawn * 10, s.after + 1 - batch) << "rows handed over are drawn within a batch";
    EXPECT_LE((drawn - 1) * 10, s.after) << "no row is drawn before it is read";
  }
}

} // namespace
