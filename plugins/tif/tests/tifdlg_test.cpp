/* KF2TIF's dialogs run modally as the host runs them: the save options
 * open with the record's settings and the limits of its rows, write the
 * choices into the tail on OK and leave the record alone on Cancel; the
 * Information dialog tells a file from its record; the format info ends
 * with 1. */
#include "dlgtest.h"
#include "tif.h"
#include "tiftest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

enum {
  kIbm = 511, kMac = 512, k4K = 513, k8K = 514, k16K = 515, kCompression = 516, kTileList = 517, kLzwGroup = 522,
  kDifferencing = 526, kPreview = 527, kStrips = 566, kTiles = 567, kHintFirst = 502, kHintLast = 507,
};

struct TifDialogs : dlgt::PluginDialogs {
  TifDialogs() : PluginDialogs("KF2TIF.FIO", {"DLGPROCTIFFORMATINFO", "DLGPROCTIFFILEINFO", "DLGPROCTIFSAVEOPTION"}) {}
};

/* A record of the image: with a TIFF tail when main is given. */
HGLOBAL Record(FioType type, WORD bits, WORD width, const TIFFIMAGE *main = nullptr) {
  HGLOBAL h = dlgt::NewRecord(main ? sizeof(TIFFTAIL) : 0);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Image = {bits, width, 40, 720000, 720000, type, 0};
  fd->HasMainImage = 1;
  if (main) {
    LPTIFFTAIL tail = (LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
    tail->slot[0] = *main;
    tail->slot[1].kind = tail->slot[2].kind = TIF_KIND_NONE;
  }
  GlobalUnlock(h);
  return h;
}

TIFFIMAGE Main(WORD big, WORD compression, WORD stripKB, WORD predictor, WORD tiled, WORD tw, WORD tl,
               WORD preview) {
  TIFFIMAGE m{};
  m.kind = TIF_KIND_RGB;
  m.bigEndian = big;
  m.compression = compression;
  m.stripKB = stripKB;
  m.predictor = predictor;
  m.tiled = tiled;
  m.tileWidth = tw;
  m.tileLength = tl;
  m.previewFlag = preview;
  return m;
}

const std::vector<std::string> kNoneOnly = {"No Compression"};
const std::vector<std::string> kNoneLzw = {"No Compression", "LZW Compression"};
const std::vector<std::string> kAll = {"No Compression", "LZW Compression", "PackBits Compression"};

TEST_F(TifDialogs, SaveOptionsOpenWithTheRecordsSettingsAndTheRowsLimits) {
  TIFFIMAGE resaved = Main(1, TIF_COMP_LZW, 0, 2, 1, 128, 64, 0);
  resaved.rowsPerStrip = 20; /* 20 rows of 300 bytes: 8K strips */
  TIFFIMAGE index16 = Main(0, TIF_COMP_LZW, 8, 2, 0, 256, 32, 1);
  TIFFIMAGE ccitt = Main(0, TIF_COMP_CCITT, 16, 1, 0, 256, 32, 1);
  struct Case {
    const char *name;
    FioType type;
    WORD bits, width;
    const TIFFIMAGE *main;
    bool mac;
    std::vector<std::string> items;
    int selected;
    bool listEnabled, tiles;
    int stripRadio;
    bool en4K, en8K, en16K, tileListEnabled;
    int tileSelected;
    bool lzwEnabled, differencing, preview;
  } cases[] = {
      {"RGB without a tail: the defaults", FIO_TRUECOLOR, 24, 100, nullptr, false, kNoneLzw, 0, true, false, k8K, true,
       true, true, false, 0, false, false, true},
      {"a grey row above 16K takes tiles", FIO_GRAY, 8, 20000, nullptr, false, kNoneLzw, 0, true, true, k16K, false,
       false, false, true, 0, false, false, true},
      {"an RGB row above 32K cannot be compressed", FIO_TRUECOLOR, 24, 11000, nullptr, false, kNoneOnly, 0, false,
       true, k16K, false, false, false, true, 0, false, false, true},
      {"bilevel offers PackBits", FIO_BW, 1, 100, nullptr, false, kAll, 0, true, false, k8K, true, true, true, false,
       0, false, false, true},
      {"a TIFF saved again shows its settings", FIO_TRUECOLOR, 24, 100, &resaved, true, kNoneLzw, 1, true, true, k8K,
       false, false, false, true, 2, true, true, false},
      {"16 colours with LZW: differencing off", FIO_INDEX16, 4, 100, &index16, false, kNoneLzw, 1, true, false, k8K,
       true, true, true, false, 0, false, false, true},
      {"CCITT of a bilevel file becomes PackBits", FIO_BW, 1, 100, &ccitt, false, kAll, 2, true, false, k16K, true,
       true, true, false, 0, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL fd = Record(c.type, c.bits, c.width, c.main);
    dlgt::Script s;
    s.end = IDCANCEL;
    s.steps = {[&](HWND d) {
      EXPECT_EQ(dlgt::Checked(d, kMac), c.mac);
      EXPECT_EQ(dlgt::Checked(d, kIbm), !c.mac);
      EXPECT_EQ(dlgt::Items(d, kCompression), c.items);
      EXPECT_EQ(dlgt::Selected(d, kCompression), c.selected);
      EXPECT_EQ(dlgt::Enabled(d, kCompression), c.listEnabled);
      EXPECT_EQ(dlgt::Checked(d, kTiles), c.tiles);
      EXPECT_EQ(dlgt::Checked(d, kStrips), !c.tiles);
      for (int id : {k4K, k8K, k16K})
        EXPECT_EQ(dlgt::Checked(d, id), id == c.stripRadio) << id;
      EXPECT_EQ(dlgt::Enabled(d, k4K), c.en4K);
      EXPECT_EQ(dlgt::Enabled(d, k8K), c.en8K);
      EXPECT_EQ(dlgt::Enabled(d, k16K), c.en16K);
      EXPECT_EQ(dlgt::Enabled(d, kTileList), c.tileListEnabled);
      EXPECT_EQ(dlgt::Items(d, kTileList), (std::vector<std::string>{"256x32", "128x32", "128x64", "64x64"}));
      EXPECT_EQ(dlgt::Selected(d, kTileList), c.tileSelected);
      for (int id : {kLzwGroup, kDifferencing, kHintFirst, kHintLast})
        EXPECT_EQ(dlgt::Enabled(d, id), c.lzwEnabled) << id;
      EXPECT_EQ(dlgt::Checked(d, kDifferencing), c.differencing);
      EXPECT_EQ(dlgt::Checked(d, kPreview), c.preview);
      if (c.main == &resaved)
        dlgt::Screenshot(d, "tif_save_options");
      if (c.width == 20000)
        dlgt::Screenshot(d, "tif_save_options_wide");
    }};
    EXPECT_EQ(Options(s, fd), -1);
    GlobalFree(fd);
  }
}

TEST_F(TifDialogs, OkWritesTheChoicesIntoTheTail) {
  struct Case {
    const char *name;
    FioType type;
    WORD bits;
    std::vector<dlgt::Step> steps;
    WORD big, compression, predictor, stripKB, tiled, tileWidth, tileLength, preview;
  } cases[] = {
      {"every option changed",
       FIO_TRUECOLOR,
       24,
       {[](HWND d) {
          dlgt::Click(d, kMac);
          dlgt::Select(d, kCompression, 1);
          dlgt::Click(d, k16K);
          dlgt::Click(d, kPreview);
        },
        [](HWND d) {
          EXPECT_TRUE(dlgt::Enabled(d, kDifferencing)) << "LZW on RGB enables differencing";
          dlgt::Click(d, kDifferencing);
          dlgt::Click(d, kTiles);
        },
        [](HWND d) {
          EXPECT_TRUE(dlgt::Checked(d, kDifferencing));
          EXPECT_FALSE(dlgt::Checked(d, kPreview));
          dlgt::Select(d, kTileList, 3);
        }},
       1, TIF_COMP_LZW, 2, 16, 1, 64, 64, 0},
      {"bilevel with PackBits", FIO_BW, 1, {[](HWND d) { dlgt::Select(d, kCompression, 2); }}, 0, TIF_COMP_PACKBITS,
       1, 8, 0, 256, 32, 1},
      {"nothing changed: the defaults", FIO_GRAY, 8, {}, 0, TIF_COMP_NONE, 1, 8, 0, 256, 32, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL h = Record(c.type, c.bits, 100);
    dlgt::Script s;
    s.steps = c.steps;
    EXPECT_EQ(Options(s, h), 1);
    ASSERT_EQ(GlobalSize(h), FILEDATA_SIZE + sizeof(TIFFTAIL));
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    EXPECT_EQ(fd->TailSize, sizeof(TIFFTAIL));
    const TIFFIMAGE &m = ((LPTIFFTAIL)((LPBYTE)fd + FILEDATA_SIZE))->slot[0];
    EXPECT_EQ(m.bigEndian, c.big);
    EXPECT_EQ(m.compression, c.compression);
    EXPECT_EQ(m.predictor, c.predictor);
    EXPECT_EQ(m.stripKB, c.stripKB);
    EXPECT_EQ(m.tiled, c.tiled);
    EXPECT_EQ(m.tileWidth, c.tileWidth);
    EXPECT_EQ(m.tileLength, c.tileLength);
    EXPECT_EQ(m.previewFlag, c.preview);
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

/* The host's write call-back over one grey image of 70 x 40. */
std::vector<BYTE> gGrey;
LPBYTE gRow[1];
LPBYTE FAR *CALLBACK GreyRows(LPFILEREQUEST, WORD x, WORD row, WORD width, WORD count, WORD, short, DWORD) {
  if (count != 1 || x + width > 70 || row >= 40)
    return FIO_WRITE_FAILED;
  gRow[0] = gGrey.data() + row * 70 + x;
  return gRow;
}

TEST_F(TifDialogs, TheFileIsWrittenWithTheChosenOptions) {
  /* Big-endian LZW with differencing in 64 x 64 tiles over 70 columns. */
  if (!NeedTool("tiffinfo") || !NeedTool("tiffdump") || !NeedTool("tifftopnm"))
    return;
  gGrey.resize(70 * 40);
  for (size_t i = 0; i < gGrey.size(); i++)
    gGrey[i] = (BYTE)(i % 70 * 3 + i / 70);
  HGLOBAL h = Record(FIO_GRAY, 8, 70);
  dlgt::Script s;
  s.steps = {[](HWND d) {
               dlgt::Click(d, kMac);
               dlgt::Select(d, kCompression, 1);
               dlgt::Click(d, kTiles);
             },
             [](HWND d) {
               dlgt::Click(d, kDifferencing);
               dlgt::Select(d, kTileList, 3);
             }};
  ASSERT_EQ(Options(s, h), 1);
  auto write = dlgt::Entry<KFFILEWRITEPROC>(lib, KF_OP_FILEWRITE);
  std::string path = std::filesystem::absolute(ScratchDir("tif_dialog_write") + "/chosen.tif").string();
  HFILE file = _lcreat(lv::LinuxToDos(path).c_str(), 0);
  ASSERT_NE(file, HFILE_ERROR);
  FILEREQUEST request{};
  request.Main = 1;
  request.Width = 70, request.Height = 40;
  request.Channels = FIO_CH_COLOR;
  EXPECT_EQ(write(file, h, &request, GreyRows), 1);
  _lclose(file);
  GlobalFree(h);
  RunResult info = RunTool({"tiffinfo", path});
  EXPECT_EQ(info.err, "");
  for (const char *want : {"Tile Width: 64 Tile Length: 64", "Compression Scheme: LZW", "Predictor: horizontal differencing"})
    EXPECT_NE(info.out.find(want), std::string::npos) << want << "\n" << info.out;
  EXPECT_NE(RunTool({"tiffdump", path}).out.find("big-endian"), std::string::npos);
  /* Each tile row is differenced on its own: libtiff and our reader give
   * the pixels back, the last, narrower tile column included. */
  std::string grey(gGrey.begin(), gGrey.end());
  EXPECT_TRUE(PnmSamples(RunTool({"tifftopnm", path}).out) == grey);
  ASSERT_EQ(RunTool({FioPath(), "read", path, path + ".pgm"}).status, 0);
  EXPECT_TRUE(PnmSamples(ReadBytes(path + ".pgm")) == grey);
}

TEST_F(TifDialogs, StripAndTileRadiosSwitchTheSizeControls) {
  /* Rows of 6000 bytes: no 4K strips. */
  HGLOBAL fd = Record(FIO_TRUECOLOR, 24, 2000);
  dlgt::Script s;
  s.end = IDCANCEL;
  s.steps = {[](HWND d) {
               EXPECT_FALSE(dlgt::Enabled(d, k4K));
               EXPECT_TRUE(dlgt::Checked(d, k8K));
               dlgt::Click(d, kTiles);
             },
             [](HWND d) {
               for (int id : {k4K, k8K, k16K})
                 EXPECT_FALSE(dlgt::Enabled(d, id)) << id;
               EXPECT_TRUE(dlgt::Enabled(d, kTileList));
               dlgt::Click(d, kStrips);
             },
             [](HWND d) {
               EXPECT_FALSE(dlgt::Enabled(d, k4K));
               EXPECT_TRUE(dlgt::Enabled(d, k8K));
               EXPECT_TRUE(dlgt::Enabled(d, k16K));
               EXPECT_FALSE(dlgt::Enabled(d, kTileList));
               dlgt::Select(d, kCompression, 1);
             },
             [](HWND d) {
               EXPECT_TRUE(dlgt::Enabled(d, kDifferencing));
               dlgt::Select(d, kCompression, 0);
             },
             [](HWND d) { EXPECT_FALSE(dlgt::Enabled(d, kDifferencing)); }};
  EXPECT_EQ(Options(s, fd), -1);
  GlobalFree(fd);
}

TEST_F(TifDialogs, AClickInTheDialogOrMovingItClosesAnOpenList) {
  struct Case {
    const char *name;
    std::function<void(HWND)> act;
  } cases[] = {
      {"button press", [](HWND d) { SendMessage(d, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(4, 4)); }},
      {"press on the frame", [](HWND d) { SendMessage(d, WM_NCLBUTTONDOWN, HTNOWHERE, 0); }},
      {"moved", [](HWND d) {
         RECT r;
         GetWindowRect(d, &r);
         MoveWindow(d, r.left + 10, r.top + 10, r.right - r.left, r.bottom - r.top, TRUE);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL fd = Record(FIO_TRUECOLOR, 24, 100);
    dlgt::Script s;
    s.end = IDCANCEL;
    s.steps = {[](HWND d) {
                 SetFocus(GetDlgItem(d, kCompression));
                 SendMessage(GetDlgItem(d, kCompression), CB_SHOWDROPDOWN, TRUE, 0);
               },
               [&](HWND d) {
                 ASSERT_TRUE(SendMessage(GetDlgItem(d, kCompression), CB_GETDROPPEDSTATE, 0, 0));
                 c.act(d);
               },
               [](HWND d) { EXPECT_FALSE(SendMessage(GetDlgItem(d, kCompression), CB_GETDROPPEDSTATE, 0, 0)); }};
    EXPECT_EQ(Options(s, fd), -1);
    GlobalFree(fd);
  }
}

TEST_F(TifDialogs, CancelAndTheCloseBoxLeaveTheRecordAsItWas) {
  TIFFIMAGE saved = Main(1, TIF_COMP_LZW, 16, 2, 0, 256, 32, 0);
  for (WPARAM end : {(WPARAM)IDCANCEL, (WPARAM)0}) {
    for (const TIFFIMAGE *main : std::vector<const TIFFIMAGE *>{nullptr, &saved}) {
      SCOPED_TRACE(std::string(end ? "Cancel" : "close box") + (main ? ", TIFF tail" : ", no tail"));
      HGLOBAL h = Record(FIO_TRUECOLOR, 24, 100, main);
      DWORD size = GlobalSize(h);
      std::vector<BYTE> before((LPBYTE)GlobalLock(h), (LPBYTE)GlobalLock(h) + size);
      GlobalUnlock(h);
      GlobalUnlock(h);
      dlgt::Script s;
      s.end = end;
      s.steps = {[](HWND d) {
        dlgt::Click(d, kIbm);
        dlgt::Select(d, kCompression, 0);
        dlgt::Click(d, kTiles);
        dlgt::Click(d, kPreview);
      }};
      EXPECT_EQ(Options(s, h), -1);
      ASSERT_EQ(GlobalSize(h), size);
      LPBYTE p = (LPBYTE)GlobalLock(h);
      EXPECT_EQ(memcmp(p, before.data(), size), 0);
      GlobalUnlock(h);
      GlobalFree(h);
    }
  }
}

TEST_F(TifDialogs, SaveOptionsFailures) {
  dlgt::Script none;
  EXPECT_EQ(Options(none, 0), -1) << "no record";
  EXPECT_EQ(dlgt::LastError(), (std::vector<int>{TIF_MOD_SAVE, 2, 2, 7019}));
  HGLOBAL fd = Record(FIO_TRUECOLOR, 24, 100);
  KXERRSETERRINFO(0, 999, 999, 999, 999);
  dlgt::WithoutClass("KV_Group", [&] { EXPECT_EQ(Options(none, fd), -1) << "no dialog"; });
  EXPECT_EQ(dlgt::LastError(), (std::vector<int>{999, 999, 999, 999})) << "not reported";
  GlobalFree(fd);
}

/* Information: one record per case, the texts of the eleven fields. */
struct InfoCase {
  const char *name;
  FioType type;
  short kind; /* TIF_KIND_NONE: no TIFF tail */
  WORD bits, width, height;
  LONG xDpi;
  WORD big, compression, hasPreview, readable;
  LONG fileSize;
  const char *path;
  std::vector<std::string> fields; /* 500 to 510 */
};

HGLOBAL InfoRecord(const InfoCase &c) {
  TIFFIMAGE m{};
  m.kind = c.kind;
  m.bigEndian = c.big;
  m.compression = c.compression;
  HGLOBAL h = Record(c.type, c.bits, c.width, c.kind == TIF_KIND_NONE ? nullptr : &m);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Image.Height = c.height;
  fd->Image.XResolution = fd->Image.YResolution = c.xDpi;
  fd->HasPreview = c.hasPreview;
  fd->HasMainImage = c.readable;
  fd->FileSize = c.fileSize;
  fd->Compression = c.compression;
  lstrcpy(fd->Path, c.path);
  GlobalUnlock(h);
  return h;
}

/* A 10 x 10 grey image of a little-endian file without compression. */
InfoCase Plain(LONG xDpi) { return {"", FIO_GRAY, TIF_KIND_GRAY8, 8, 10, 10, xDpi, 0, 0, 0, 1, 0, "C:\\A.TIF", {}}; }

TEST_F(TifDialogs, InformationTellsTheFileFromItsRecord) {
  const InfoCase cases[] = {
      {"24-bit just above the byte limit", FIO_TRUECOLOR, TIF_KIND_RGB, 24, 200, 169, 720000, 0, TIF_COMP_NONE, 0, 1,
       1234567, "C:\\CAT.TIF",
       {"RGB True Color (24-bit)", "200 Pixels", "169 Pixels", "72 Pixels/Inch", "99 KB", "c:\\cat.tif",
        "TIFF File Format (IBM PC)", "No Compression", "No", "1,206 KB", "Yes"}},
      {"big-endian LZW grey with a preview", FIO_GRAY, TIF_KIND_GRAY8, 8, 200, 168, 719000, 1, TIF_COMP_LZW, 1, 0,
       1005, "C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.TIF",
       {"Grayscale (8-bit)", "200 Pixels", "168 Pixels", "72 Pixels/Inch", "33,600 Bytes",
        "c:\\...\\1994\\march\\portrait.tif", "TIFF File Format (MAC)", "LZW Compression", "Yes", "1,005 Bytes",
        "No"}},
      {"1-bit, 7 wide, CCITT", FIO_BW, TIF_KIND_BILEVEL, 1, 7, 10, 0, 0, TIF_COMP_CCITT, 0, 1, 99, "C:\\FAX.TIF",
       {"Black & White (1-bit)", "7 Pixels", "10 Pixels", "0 Pixels/Inch", "0 Bytes", "c:\\fax.tif",
        "TIFF File Format (IBM PC)", "CCITT Group 3 1-D Compression", "No", "99 Bytes", "Yes"}},
      {"4-bit grey samples", FIO_GRAY, TIF_KIND_NIBBLE, 8, 10, 10, 3000000, 0, TIF_COMP_PACKBITS, 0, 1, 0,
       "C:\\G.TIF",
       {"Grayscale (8-bit)", "10 Pixels", "10 Pixels", "300 Pixels/Inch", "100 Bytes", "c:\\g.tif",
        "TIFF File Format (IBM PC)", "PackBits Compression", "No", "0 Bytes", "Yes"}},
      {"4-bit palette", FIO_INDEX16, TIF_KIND_NIBBLE, 4, 10, 10, 720000, 0, TIF_COMP_NONE, 0, 1, 0, "C:\\P.TIF",
       {"Indexed 16-Color (4-bit)", "10 Pixels", "10 Pixels", "72 Pixels/Inch", "50 Bytes", "c:\\p.tif",
        "TIFF File Format (IBM PC)", "No Compression", "No", "0 Bytes", "Yes"}},
      {"CMYK", FIO_CMYK, TIF_KIND_CMYK, 32, 10, 10, 720000, 1, TIF_COMP_LZW, 0, 1, 0, "C:\\K.TIF",
       {"CMYK True Color (32-bit)", "10 Pixels", "10 Pixels", "72 Pixels/Inch", "400 Bytes", "c:\\k.tif",
        "TIFF File Format (MAC)", "LZW Compression", "No", "0 Bytes", "Yes"}},
      {"a record without the TIFF tail", FIO_INDEX256, TIF_KIND_NONE, 8, 10, 10, 720000, 0, TIF_COMP_NONE, 0, 1, 0,
       "C:\\N.TIF",
       {"Indexed 256-Color (8-bit)", "10 Pixels", "10 Pixels", "72 Pixels/Inch", "100 Bytes", "c:\\n.tif",
        "TIFF File Format (IBM PC)", "No Compression", "No", "0 Bytes", "Yes"}},
  };
  for (const InfoCase &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL fd = InfoRecord(c);
    dlgt::Script s;
    s.steps = {[&](HWND d) {
      dlgt::ExpectFields(d, 500, c.fields);
      if (c.hasPreview)
        dlgt::Screenshot(d, "tif_information");
    }};
    EXPECT_EQ(Info(s, fd), 1);
    GlobalFree(fd);
  }
}

TEST_F(TifDialogs, InformationShowsCentimetresWhenTheUserMeasuresMetric) {
  dlgt::PrivateWindowsDir home("metric");
  WriteProfileString("intl", "iMeasure", "0");
  struct {
    LONG xDpi;
    const char *text;
  } cases[] = {{720000, "28 Pixels/Cm"}, {0, "0 Pixels/Cm"}, {3000000, "118 Pixels/Cm"}};
  for (const auto &c : cases) {
    HGLOBAL fd = InfoRecord(Plain(c.xDpi));
    dlgt::Script s;
    s.steps = {[&](HWND d) { EXPECT_EQ(dlgt::Text(d, 503), c.text); }};
    Info(s, fd);
    GlobalFree(fd);
  }
}

TEST_F(TifDialogs, InformationPrevAndNext) {
  struct Case {
    WORD prev, next;
    WPARAM press;
    short result;
    bool shown, prevEnabled, nextEnabled;
  } cases[] = {
      {1, 1, 531, 2, true, true, true},  {1, 1, 532, 3, true, true, true},    {1, 0, IDOK, 1, true, true, false},
      {0, 1, IDCANCEL, 1, true, false, true}, {0, 0, IDOK, 1, false, false, false},
  };
  const InfoCase ic = Plain(720000);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "prev " << c.prev << " next " << c.next << " press " << c.press);
    HGLOBAL fd = InfoRecord(ic);
    dlgt::Script s;
    s.end = c.press;
    s.steps = {[&](HWND d) {
      EXPECT_EQ(dlgt::Visible(d, 531), c.shown);
      EXPECT_EQ(dlgt::Visible(d, 532), c.shown);
      if (c.shown) {
        EXPECT_EQ(dlgt::Enabled(d, 531), c.prevEnabled);
        EXPECT_EQ(dlgt::Enabled(d, 532), c.nextEnabled);
        if (c.prev && !c.next)
          dlgt::Screenshot(d, "tif_information_prev_next");
      } else {
        RECT ok, next;
        GetWindowRect(GetDlgItem(d, IDOK), &ok);
        GetWindowRect(GetDlgItem(d, 532), &next);
        EXPECT_TRUE(EqualRect(&ok, &next)) << "OK takes Next's place";
      }
    }};
    EXPECT_EQ(Info(s, fd, c.prev, c.next), c.result);
    GlobalFree(fd);
  }
}

TEST_F(TifDialogs, InformationThatCannotBeMadeIsReported) {
  HGLOBAL fd = InfoRecord(Plain(720000));
  dlgt::Script none;
  dlgt::WithoutClass("KV_Group", [&] {
    EXPECT_EQ(Info(none, fd), 0);
  });
  std::string text;
  EXPECT_EQ(dlgt::LastError(&text), (std::vector<int>{TIF_MOD_FILEDATA, 6, 1, 7018}));
  EXPECT_EQ(text, "Cannot create dialog.");
  GlobalFree(fd);
}

TEST_F(TifDialogs, FormatInfoEndsWithOneOnOkAndCancel) { CheckFormatInfo("TIFF Format Info", "tif_format_info"); }

} // namespace
