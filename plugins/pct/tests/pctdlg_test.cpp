/* The PICT Information and format-info dialogs as the host runs them: the
 * fields of records and of identified pictures (the picture's kind as its
 * data type, packed opcodes as RLE compression), Prev and Next, the
 * format-info texts and the report of a dialog that cannot be made. */
#include "pcttest.h"

#include "fiohost.h"
#include "internal/dospath.h"
#include "pct.h"
#include "plugdlgtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using plugt::ItemText;

struct PictDialogs : plugt::DialogsFixture {
  void SetUp() override { Open("KF2PCT.FIO", {"DLGPROCPICTINFO", "DLGPROCFORMATINFO"}); }
  /* The texts of fields 121 to 131 after showing the record. */
  std::vector<std::string> Fields(HGLOBAL h) {
    std::vector<std::string> fields;
    plugt::OnDialog([&](HWND d) {
      for (int id = 121; id <= 131; id++)
        fields.push_back(ItemText(d, id));
      plugt::End(d, IDOK);
    });
    EXPECT_EQ(info(0, plugt::Owner(), h, 1, 0, 0), 1);
    return fields;
  }
};

TEST_F(PictDialogs, InformationFieldsOfRecords) {
  struct Case {
    const char *name;
    const char *measure;
    WORD kind, compression, readable, bits, width, height;
    LONG xDpi, fileSize;
    const char *path;
    std::vector<std::string> fields;
  } cases[] = {
      {"packed raster", "1", PICT_KIND_RASTER, FIO_COMP_RLE, 1, 8, 200, 100, 72L * 10000, 20512,
       "C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.PCT",
       {"Raster bitmap", "200 Pixels", "100 Pixels", "72 Pixels/Inch", "20,000 bytes", "c:\\...\\1994\\march\\portrait.pct",
        "PICT File Format", "RLE compression", "None", "20,512 bytes", "Yes"}},
      {"vector at true colour", "1", PICT_KIND_VECTOR, FIO_COMP_NONE, 1, 24, 200, 169, 719000, 1234567,
       "C:\\PICT\\DRAWING.PCT",
       {"Vector graphics", "200 Pixels", "169 Pixels", "71 Pixels/Inch", "99 KB", "c:\\pict\\drawing.pct",
        "PICT File Format", "None", "None", "1,206 KB", "Yes"}},
      {"1-bit, metric, unreadable", "0", PICT_KIND_RASTER, FIO_COMP_NONE, 0, 1, 7, 10, 72L * 10000, 600,
       "C:\\BW.PCT",
       {"Raster bitmap", "7 Pixels", "10 Pixels", "28 Pixels/Cm", "0 bytes", "c:\\bw.pct", "PICT File Format", "None",
        "None", "600 bytes", "No"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    plugt::IntlSetting measure("iMeasure", c.measure);
    HGLOBAL h = plugt::NewRecord(sizeof(PICTTAIL));
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    fd->Word502 = c.kind;
    fd->Compression = c.compression;
    fd->HasMainImage = c.readable;
    fd->Image.Bits = c.bits;
    fd->Image.Width = c.width;
    fd->Image.Height = c.height;
    fd->Image.XResolution = c.xDpi;
    fd->FileSize = c.fileSize;
    strcpy(fd->Path, c.path);
    GlobalUnlock(h);
    EXPECT_EQ(Fields(h), c.fields);
    GlobalFree(h);
  }
}

/* Identification decides what the dialog names: a picture of one packed
 * pixmap is a raster bitmap with RLE compression, a drawing a vector one. */
TEST_F(PictDialogs, IdentifiedPicturesNameTheirKind) {
  std::string error, dir = ScratchDir("pct_dialog");
  std::vector<FioFormat> formats;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;

  PixmapSpec s;
  s.width = 16, s.height = 4, s.pixelSize = 8, s.rowBytes = 16;
  s.table = std::string("\xFF\xFF\xFF\x00\x00\x00", 6);
  s.rows.assign(4, std::string(16, '\x01'));
  PictBuilder raster;
  raster.bottom = 4, raster.right = 16;
  raster.Op(0x98, IndexedPixmap(s));

  const struct {
    const char *name;
    std::string bytes;
    std::string kind, width, height, compression;
  } cases[] = {
      {"packed pixmap", raster.Build(), "Raster bitmap", "16 Pixels", "4 Pixels", "RLE compression"},
      {"drawing", TwoRects(30, 20, QdRgb(255, 0, 0), QdRgb(0, 0, 255)), "Vector graphics", "30 Pixels", "20 Pixels",
       "None"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/in.pct";
    WriteBytes(path, c.bytes);
    HGLOBAL h = FioIdentify(formats, path, &error);
    ASSERT_NE(h, 0) << error;
    std::vector<std::string> f = Fields(h);
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f[0], c.kind);
    EXPECT_EQ(f[1], c.width);
    EXPECT_EQ(f[2], c.height);
    EXPECT_EQ(f[7], c.compression);
    EXPECT_EQ(f[9], std::to_string(std::filesystem::file_size(path)) + " bytes");
    FileDataFree(h);
  }
}

TEST_F(PictDialogs, PrevNextAndOk) {
  HGLOBAL h = plugt::NewRecord(sizeof(PICTTAIL));
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Word502 = PICT_KIND_VECTOR;
  fd->Image = {24, 120, 80, 72L * 10000, 72L * 10000, FIO_TRUECOLOR, 0};
  fd->FileSize = 4321;
  fd->HasMainImage = 1;
  strcpy(fd->Path, "C:\\PICT\\DRAWING.PCT");
  GlobalUnlock(h);
  const struct {
    WORD prev, next;
    int press;
    short result;
  } cases[] = {{1, 1, 40, 2}, {1, 1, 41, 3}, {1, 1, IDOK, 1}, {0, 0, IDCANCEL, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.press);
    bool shown = false;
    plugt::OnDialog([&](HWND d) {
      shown = IsWindowVisible(GetDlgItem(d, 40)) && IsWindowVisible(GetDlgItem(d, 41));
      if (c.prev && c.press == 40) {
        EXPECT_TRUE(plugt::Screenshot(d, "pct_information"));
      }
      plugt::End(d, c.press);
    });
    EXPECT_EQ(info(0, plugt::Owner(), h, 1, c.prev, c.next), c.result);
    EXPECT_EQ(shown, c.prev || c.next);
  }
  GlobalFree(h);
}

TEST_F(PictDialogs, FormatInfo) {
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    std::string caption;
    size_t lines = 0;
    plugt::OnDialog([&](HWND d) {
      caption = plugt::Text(d);
      for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        lines += (WORD)GetDlgCtrlID(c) == 0xFFFF && !plugt::Text(c).empty();
      if (button == IDOK) {
        EXPECT_TRUE(plugt::Screenshot(d, "pct_formatinfo"));
      }
      plugt::End(d, button);
    });
    EXPECT_EQ(formatInfo(0, plugt::Owner(), 0), 1);
    EXPECT_EQ(caption, "PICT Format Info");
    EXPECT_GT(lines, 0u);
  }
}

TEST_F(PictDialogs, ADialogThatCannotBeMadeReports) {
  HWND gone = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  DestroyWindow(gone);
  HGLOBAL h = plugt::NewRecord(sizeof(PICTTAIL));
  const struct {
    const char *name;
    std::function<short()> call;
    WORD module, place;
  } cases[] = {
      {"Information", [&] { return info(0, gone, h, 1, 0, 0); }, PICT_MOD_FILEDATA, 3},
      {"format info", [&] { return formatInfo(0, gone, 0); }, PICT_MOD_SKELETON, PICT_PLACE_FORMATINFO},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    plugt::ClearError();
    EXPECT_EQ(c.call(), 0);
    plugt::ExpectReport(c.module, c.place, 2, 7018);
  }
  GlobalFree(h);
}

} // namespace
