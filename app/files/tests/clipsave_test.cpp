/* Clipboard content saved in an image format through the plug-ins of the
 * build, the written files read back by ImageMagick and Pillow; then the
 * questions of the clipboard Save dialog's OK. */
#include "clip.h"
#include "clipint.h"
#include "openfixture.h"

#include "bufstore.h"
#include "doc.h"
#include "filesettings.h"
#include "msgbox.h"

#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool Tool(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/* A buffer whose byte i of row y is f(i, y). */
template <class F> short Made(short bits, short width, short height, F f) {
  short id = BufCreate(bits, width, height, 1, 4, 0);
  EXPECT_GT(id, 0);
  ROWCURSOR c{};
  EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int i = 0; i < width * bits / 8; i++)
      row[i] = (BYTE)f(i, y);
  }
  BufCloseRows(&c);
  return id;
}

short FormatNumbered(const char *extension) {
  for (short f = 1; f <= FioFormatCount(); f++) {
    FORMATINFO info;
    if (FioCopyFormatInfo(f, &info) && lstrcmpi(info.Extension, extension) == 0)
      return f;
  }
  return 0;
}

class ClipSaveTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    StartHost();
    FileSettings.clipTarget = 1;
    dir_ = home_ + "/files";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ClipRecordFree(&ClipBoard, FALSE);
    ClipSaveWithMask = FALSE;
    ClipSaveFormatTicked = FALSE;
    MsgShowOverride = nullptr;
    OpenViewTest::TearDown();
  }
  /* 24 x 16 RGB content; the mask 255 but 0 in columns from maskedFrom. */
  void Content(short maskedFrom) {
    ClipBoard = CLIPRECORD{};
    ClipBoard.type = DOC_RGB;
    ClipBoard.kind = 1;
    ClipBoard.width = 24;
    ClipBoard.height = 16;
    ClipBoard.resolution = 72;
    ClipBoard.image = Made(24, 24, 16, [](int i, int y) { return 10 * i + 7 * y; });
    ClipBoard.mask = Made(8, 24, 16, [maskedFrom](int x, int) { return x < maskedFrom ? 255 : 0; });
  }
  std::string Path(const std::string &name) const { return dir_ + "/" + name; }
  std::string dir_;
};

/* The content merged over the background and written in the chosen
 * format: ImageMagick reads the content's pixels; with the mask a TIFF
 * carries it as its alpha (Pillow). The record keeps its image and mask. */
TEST_F(ClipSaveTest, ContentIsWrittenThroughThePlugIns) {
  struct Case {
    const char *extension, *name;
    BOOL withMask;
  } cases[] = {{"BMP", "c.bmp", FALSE}, {"TIF", "c.tif", FALSE}, {"TIF", "m.tif", TRUE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Content(c.withMask ? 12 : 24);
    ClipSaveFormat = FormatNumbered(c.extension);
    ASSERT_GT(ClipSaveFormat, 0) << "no plug-in writes " << c.extension;
    ClipSaveWithMask = c.withMask;
    ClipSaveFormatTicked = FALSE;
    ASSERT_EQ(ClipSaveFile(CMD_CLIP_SAVE, Dos(Path(c.name)).c_str()), 1) << LastBoxText();
    EXPECT_EQ(BufGetInfo(ClipBoard.image, 1), 24) << "the content stays the record's";
    EXPECT_EQ(BufGetInfo(ClipBoard.mask, 1), 24);
    std::vector<BYTE> want;
    for (int y = 0; y < 16; y++)
      for (int i = 0; i < 72; i++)
        want.push_back((BYTE)(10 * i + 7 * y));
    ASSERT_TRUE(Tool("/usr/bin/convert " + Path(c.name) + " -alpha off -depth 8 rgb:" + Path("out.rgb")));
    std::string got = FileBytes(Path("out.rgb"));
    ASSERT_EQ(got.size(), want.size());
    /* Where the mask is 0 the background shows; compare the selected part. */
    int columns = c.withMask ? 12 : 24;
    for (int y = 0; y < 16; y++)
      for (int i = 0; i < columns * 3; i++)
        ASSERT_EQ((BYTE)got[y * 72 + i], want[y * 72 + i]) << "at byte " << i << " of row " << y;
    if (c.withMask) {
      std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                        "a = Image.open(sys.argv[1]).getchannel('A'); "
                        "sys.exit(0 if all(a.getpixel((x, y)) == (255 if x < 12 else 0) "
                        "for x in range(24) for y in range(16)) else 1)\" " + Path(c.name);
      EXPECT_TRUE(Tool(cmd)) << "the alpha is not the mask";
    }
    ClipRecordFree(&ClipBoard, FALSE);
  }
}

/* A stand-in for the dialog: the name field and the type list. */
struct OkDialog {
  OkDialog() {
    dialog = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
    CreateWindow("EDIT", "", WS_CHILD, 0, 0, 100, 20, dialog, (HMENU)edt1, 0, nullptr);
    CreateWindow("COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 30, 100, 60, dialog, (HMENU)cmb1, 0, nullptr);
  }
  ~OkDialog() { DestroyWindow(dialog); }
  HWND dialog;
};

/* The questions of OK, each with the answer given and what OK then does. */
TEST_F(ClipSaveTest, OkAsksBeforeReplacingAndOnLowSpace) {
  static std::vector<std::string> asked;
  static short answer;
  MsgShowOverride = [](HWND, LPCSTR text, LPCSTR, UINT) -> short {
    asked.push_back(text);
    return answer;
  };
  std::ofstream(Path("old.cli")) << "x";
  struct Case {
    std::string name;
    short width, height, answer;
    BOOL ok;
    const char *question;  /* the start of the one message, "" none */
  } cases[] = {
      {Dos(Path("new")), 24, 16, IDNO, TRUE, ""},
      {Dos(Path("old.cli")), 24, 16, IDNO, FALSE, "Replace existing"},
      {Dos(Path("old")), 24, 16, IDYES, TRUE, "Replace existing"},
      {Dos(Path("big")), 32767, 32767, IDNO, FALSE, "Insufficient space"},
      {Dos(Path("big")), 32767, 32767, IDYES, TRUE, "Insufficient space"},
      {Dos(Path("*.cli")), 24, 16, IDYES, FALSE, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.width));
    OkDialog d;
    SetDlgItemText(d.dialog, edt1, c.name.c_str());
    asked.clear();
    answer = c.answer;
    char path[256] = "";
    EXPECT_EQ(ClipSaveOnOk(d.dialog, TRUE, c.width, c.height, 32, path, sizeof path), c.ok);
    ASSERT_EQ(asked.size(), c.question[0] ? 1u : 0u);
    if (c.question[0]) {
      EXPECT_EQ(asked[0].rfind(c.question, 0), 0u) << asked[0];
    }
    if (c.ok) {
      EXPECT_TRUE(std::string(path).ends_with(".CLI")) << path;
    }
  }
}

/* A file shown in a window is never replaced; ".CLP" asks about the
 * desktop clipboard's formats it leaves out. */
TEST_F(ClipSaveTest, OkRefusesAnOpenFileAndWarnsOfOtherFormats) {
  static std::vector<std::string> asked;
  MsgShowOverride = [](HWND, LPCSTR text, LPCSTR, UINT) -> short {
    asked.push_back(text);
    return IDNO;
  };
  ASSERT_TRUE(Tool("/usr/bin/convert -size 8x8 xc:red -type truecolor BMP3:" + Path("shown.bmp")));
  HWND view = (HWND)FileOpenByName(main_, OPEN_ROAD_WINDOW, Dos(Path("shown.bmp")).c_str());
  ASSERT_TRUE(IsWindow(view)) << LastBoxText();
  OkDialog d;
  char path[256] = "";
  SetDlgItemText(d.dialog, edt1, Dos(Path("shown.bmp")).c_str());
  EXPECT_FALSE(ClipSaveOnOk(d.dialog, FALSE, 8, 8, 24, path, sizeof path));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("already open, you can't save to it."), std::string::npos) << asked[0];

  FileSettings.clipTarget = 0;
  ASSERT_TRUE(OpenClipboard(main_));
  EmptyClipboard();
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
  lstrcpy((LPSTR)GlobalLock(text), "abc");
  GlobalUnlock(text);
  SetClipboardData(CF_TEXT, text);
  CloseClipboard();
  asked.clear();
  SetDlgItemText(d.dialog, edt1, Dos(Path("w")).c_str());
  EXPECT_FALSE(ClipSaveOnOk(d.dialog, TRUE, 8, 8, 24, path, sizeof path));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("Lumivex does not support some of the formats in current Windows Clipboard", 0), 0u);
  ASSERT_TRUE(OpenClipboard(main_));
  EmptyClipboard();
  CloseClipboard();
  asked.clear();
  EXPECT_TRUE(ClipSaveOnOk(d.dialog, TRUE, 8, 8, 24, path, sizeof path));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(std::string(path).ends_with(".CLP")) << path;
}

/* A file whose alpha selects a disc, loaded while the desktop's clipboard
 * is in use: that clipboard keeps no mask, so the pixels outside the disc
 * take the background colour within the disc's rectangle. */
TEST_F(ClipSaveTest, AShapedSelectionIsFlattenedForTheDesktopClipboard) {
  FileSettings.clipTarget = 0;
  std::string file = Path("disc.tif");
  std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image, ImageDraw; "
                    "a = Image.new('L', (40, 30), 0); ImageDraw.Draw(a).ellipse((10, 5, 29, 24), fill=255); "
                    "im = Image.new('RGB', (40, 30), (200, 30, 40)); im.putalpha(a); im.save(sys.argv[1])\" " + file;
  ASSERT_TRUE(Tool(cmd)) << "Pillow is needed";
  ASSERT_EQ(ClipLoadFile(CMD_CLIP_LOAD, Dos(file).c_str()), 1) << LastBoxText();
  short resolution = 0, type = 0;
  HPALETTE palette = 0;
  short image = ClipReadImage(main_, &resolution, &type, &palette);
  ASSERT_GT(image, 0);
  EXPECT_EQ(type, DOC_RGB);
  ASSERT_EQ(BufGetInfo(image, 1), 20) << "the disc's rectangle";
  ASSERT_EQ(BufGetInfo(image, 2), 20);
  ROWCURSOR c{};
  ASSERT_EQ(BufOpenRows(image, 0, BUF_READ, -1, &c), 1);
  const BYTE *corner = BufNextRow(&c);
  const BYTE outside[3] = {corner[0], corner[1], corner[2]};
  EXPECT_FALSE(outside[0] == 200 && outside[1] == 30 && outside[2] == 40) << "the corner is not the file's pixel";
  BufCloseRows(&c);
  ASSERT_EQ(BufOpenRows(image, 10, BUF_READ, -1, &c), 1);
  const BYTE *middle = BufNextRow(&c);
  EXPECT_EQ(middle[30] * 65536 + middle[31] * 256 + middle[32], 200 * 65536 + 30 * 256 + 40) << "the disc keeps its pixels";
  BufCloseRows(&c);
  ASSERT_EQ(BufOpenRows(image, 19, BUF_READ, -1, &c), 1);
  const BYTE *last = BufNextRow(&c);
  EXPECT_EQ(memcmp(last + 57, outside, 3), 0) << "every corner is the background colour";
  BufCloseRows(&c);
  BufFree(image);
  ClipCloseDocument();
}

} // namespace
