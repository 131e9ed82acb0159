/* The shared dialogs as the host runs them in KF2TGA, KF2PSD, KF2RLE and
 * KF2BMP: the format-info dialog, the Information dialog's fields with
 * their number formats, its Prev and Next, and the failures the entries
 * report. */
#include "plugdlgtest.h"

#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using plugt::ItemText;

/* How each plug-in's Information dialog differs. */
struct Plugin {
  const char *file;
  WORD prev, next;
  bool rounded;          /* resolution rounded, no lower limit */
  int compression;       /* 0 by code, 1 always RLE, 2 always None */
  bool formatInfoGrey;
  const char *formatCaption;
  const char *formatFirstLine;
  const char *description;
  const char *rgbName;   /* FioType 7, or the name of type 4 */
  FioType nameType;
  WORD formatModule, formatPlace, infoModule, tableModule, tablePlace;
};

const Plugin kPlugins[] = {
    {"KF2TGA.FIO", 40, 41, false, 0, false, "TGA Format Info", "TGA (Targa) is a file format developed by",
     "Targa File Format", "RGB True Color (24-bit)", FIO_TRUECOLOR, 1000, 10, 1010, 1000, 7},
    {"KF2PSD.FIO", 40, 41, false, 0, false, "PSD Format Info", "Photoshop 2.5 file format is developed by",
     "Photoshop File Format", "CMYK True Color", FIO_CMYK, 1030, 8, 1032, 1030, 5},
    {"KF2RLE.FIO", 201, 202, true, 1, true, "RLE Format Info", "RLE is Windows Bitmap file format using an RLE",
     "Windows RLE Bitmap", "Indexed 256-Color (8-bit)", FIO_INDEX256, 720, 8, 721, 720, 5},
    {"KF2BMP.FIO", 201, 202, true, 2, true, "BMP Format Info", "BMP is an image file format used by many",
     "Windows/OS2 Bitmap", "RGB True Color (24-bit)", FIO_TRUECOLOR, 810, 9, 811, 810, 6},
};

void PrintTo(const Plugin &p, std::ostream *os) { *os << p.file; }

class PlugDialogs : public testing::TestWithParam<Plugin> {
protected:
  void SetUp() override {
    lib_ = plugt::LoadPlugin(GetParam().file);
    ASSERT_NE(lib_, 0) << GetParam().file;
    formatInfo_ = (KFSHOWDLGFORMATINFOPROC)plugt::Entry(lib_, KF_OP_SHOWDLGFORMATINFO);
    fileData_ = (KFSHOWDLGFILEDATAPROC)plugt::Entry(lib_, KF_OP_SHOWDLGFILEDATA);
    ASSERT_NE(formatInfo_, nullptr);
    ASSERT_NE(fileData_, nullptr);
  }
  void TearDown() override {
    plugt::OnDialog(nullptr);
    if (lib_)
      FreeLibrary(lib_);
  }
  HINSTANCE lib_ = 0;
  KFSHOWDLGFORMATINFOPROC formatInfo_ = nullptr;
  KFSHOWDLGFILEDATAPROC fileData_ = nullptr;
};

std::string Lower(std::string s) {
  for (char &c : s)
    c = (char)tolower((unsigned char)c);
  return s;
}

TEST_P(PlugDialogs, FormatInfoShowsItsTextAndClosesWithOne) {
  const Plugin &p = GetParam();
  for (int button : {IDOK, IDCANCEL}) {
    std::string caption, first;
    COLORREF background = 0;
    plugt::OnDialog([&](HWND d) {
      caption = plugt::Text(d);
      HWND child = GetWindow(d, GW_CHILD);
      while (child && GetDlgCtrlID(child) != -1 && GetDlgCtrlID(child) != 0xFFFF)
        child = GetWindow(child, GW_HWNDNEXT);
      first = child ? plugt::Text(child) : "";
      background = lvt::PixelAt(d, 2, 2);
      if (button == IDOK)
        plugt::Screenshot(d, Lower(std::string(p.file).substr(0, 6)) + "_formatinfo");
      plugt::End(d, button);
    });
    EXPECT_EQ(formatInfo_(0, plugt::Owner(), 0), 1) << button;
    EXPECT_EQ(caption, p.formatCaption);
    EXPECT_EQ(first, p.formatFirstLine);
    EXPECT_EQ(background == RGB(192, 192, 192), p.formatInfoGrey) << std::hex << background;
  }
}

/* One FileData record and the texts its Information dialog shows. */
struct InfoCase {
  const char *name;
  FioType type;
  WORD bits, width, height;
  LONG xDpi;
  const char *measure;   /* iMeasure, null = the default */
  const char *path;
  LONG fileSize;
  WORD compression, readable;
  /* expected; null = not checked */
  const char *width_, *res, *size, *shownPath, *fileSizeText, *readableText;
  const char *resTruncated; /* the resolution text of the truncating plug-ins when it differs */
};

const InfoCase kInfoCases[] = {
    {"24-bit above the byte limit shows 99 KB", FIO_TRUECOLOR, 24, 200, 169, 720000, nullptr, "C:\\A.TGA", 1005, 0, 1,
     "200 Pixels", "72 Pixels/Inch", "99 KB", "c:\\a.tga", "1,005 bytes", "Yes", nullptr},
    {"24-bit below it shows its bytes", FIO_TRUECOLOR, 24, 200, 168, 0, nullptr, "C:\\B.TGA", 1234567, 2, 0,
     "200 Pixels", "0 Pixels/Inch", "100,800 bytes", nullptr, "1,206 KB", "No", nullptr},
    {"1-bit 7 wide rounds its row down to 0 bytes", FIO_BW, 1, 7, 100, 719000, nullptr, "C:\\C.TGA", 0, 0, 1, "7 Pixels",
     "72 Pixels/Inch", "0 bytes", nullptr, "0 bytes", nullptr, "71 Pixels/Inch"},
    {"metric 72 dpi is 28 per cm", FIO_GRAY, 8, 10, 10, 720000, "0", "C:\\D.TGA", 101376, 0, 1, nullptr,
     "28 Pixels/Cm", "100 bytes", nullptr, "101,376 bytes", nullptr, nullptr},
    {"metric 0 dpi", FIO_GRAY, 8, 10, 10, 0, "0", "C:\\E.TGA", 101377, 0, 1, nullptr, "0 Pixels/Cm", nullptr, nullptr,
     "99 KB", nullptr, "1 Pixels/Cm"},
    {"a width above 32767 is shown whole", FIO_TRUECOLOR, 24, 40000, 1, 720000, nullptr, "C:\\W.TGA", 0, 0, 1,
     "40000 Pixels", nullptr, "117 KB", nullptr, nullptr, nullptr, nullptr},
    {"a long path loses its first directories", FIO_TRUECOLOR, 24, 1, 1, 0, nullptr,
     "C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.TGA", 1000000, 0, 1, nullptr, nullptr, "3 bytes",
     "c:\\...\\1994\\march\\portrait.tga", "977 KB", nullptr, nullptr},
    {"a path of 30 characters stays whole", FIO_TRUECOLOR, 24, 1, 1, 0, nullptr, "C:\\IMAGES\\SCANS\\1994\\ABCDE.TGA",
     1000, 0, 1, nullptr, nullptr, nullptr, "c:\\images\\scans\\1994\\abcde.tga", "1,000 bytes", nullptr, nullptr},
};

HGLOBAL RecordOf(const InfoCase &c) {
  HGLOBAL h = plugt::NewRecord();
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Image.Type = c.type;
  fd->Image.Bits = c.bits;
  fd->Image.Width = c.width;
  fd->Image.Height = c.height;
  fd->Image.XResolution = fd->Image.YResolution = c.xDpi;
  lstrcpyn(fd->Path, c.path, sizeof fd->Path);
  fd->FileSize = c.fileSize;
  fd->Compression = c.compression;
  fd->HasMainImage = c.readable;
  GlobalUnlock(h);
  return h;
}

TEST_P(PlugDialogs, InformationFieldsFollowTheRecord) {
  const Plugin &p = GetParam();
  for (const InfoCase &c : kInfoCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got(12);
    plugt::OnDialog([&](HWND d) {
      for (int id = 121; id <= 131; id++)
        got[id - 120] = ItemText(d, id);
      plugt::End(d, IDOK);
    });
    HGLOBAL record = RecordOf(c);
    {
      plugt::IntlSetting measure("iMeasure", c.measure ? c.measure : "1");
      EXPECT_EQ(fileData_(0, plugt::Owner(), record, 1, 1, 1), 1);
    }
    GlobalFree(record);
    if (c.width_) {
      EXPECT_EQ(got[2], c.width_);
      EXPECT_EQ(got[3], std::string(c.width_).replace(0, std::to_string(c.width).size(), std::to_string(c.height)));
    }
    if (c.res) {
      EXPECT_EQ(got[4], !p.rounded && c.resTruncated ? c.resTruncated : c.res);
    }
    if (c.size) {
      EXPECT_EQ(got[5], c.size);
    }
    EXPECT_EQ(got[6], c.shownPath ? c.shownPath : Lower(c.path));
    EXPECT_EQ(got[7], p.description);
    const char *comp = p.compression == 1 || (p.compression == 0 && c.compression == FIO_COMP_RLE) ? "RLE compression"
                                                                                                  : "None";
    EXPECT_EQ(got[8], comp);
    EXPECT_EQ(got[9], "None");
    if (c.fileSizeText) {
      EXPECT_EQ(got[10], c.fileSizeText);
    }
    EXPECT_EQ(got[11], c.readable ? "Yes" : "No");
  }
}

TEST_P(PlugDialogs, DataTypeAndSeparatorFromTheUser) {
  const Plugin &p = GetParam();
  InfoCase c = kInfoCases[1];
  c.type = p.nameType;
  std::string type, fileSize;
  plugt::OnDialog([&](HWND d) {
    type = ItemText(d, 121);
    fileSize = ItemText(d, 130);
    plugt::End(d, IDOK);
  });
  HGLOBAL record = RecordOf(c);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(record);
  fd->FileSize = 1234567890; /* 1,205,633 KB */
  GlobalUnlock(record);
  {
    plugt::IntlSetting sep("sThousand", ".");
    EXPECT_EQ(fileData_(0, plugt::Owner(), record, 1, 0, 0), 1);
  }
  GlobalFree(record);
  EXPECT_EQ(type, p.rgbName);
  EXPECT_EQ(fileSize, "1.205.633 KB");
}

/* Prev and Next: shown and enabled by the flags, or hidden with OK in
 * Next's place; the buttons' codes come back from the entry. */
TEST_P(PlugDialogs, PrevAndNext) {
  const Plugin &p = GetParam();
  struct Case {
    WORD prev, next;
    int click;
    short result;
    bool shown, prevEnabled, nextEnabled;
  } cases[] = {
      {1, 1, p.prev, 2, true, true, true},  {1, 1, p.next, 3, true, true, true},
      {1, 0, IDOK, 1, true, true, false},   {0, 1, IDCANCEL, 1, true, false, true},
      {0, 0, IDOK, 1, false, false, false},
  };
  HGLOBAL record = RecordOf(kInfoCases[0]);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.prev << c.next << " click " << c.click);
    bool prevShown = false, nextShown = false, prevEnabled = false, nextEnabled = false;
    RECT ok{}, next{};
    plugt::OnDialog([&](HWND d) {
      HWND pb = GetDlgItem(d, p.prev), nb = GetDlgItem(d, p.next);
      prevShown = IsWindowVisible(pb);
      nextShown = IsWindowVisible(nb);
      prevEnabled = IsWindowEnabled(pb);
      nextEnabled = IsWindowEnabled(nb);
      GetWindowRect(GetDlgItem(d, IDOK), &ok);
      GetWindowRect(nb, &next);
      if (c.prev && c.next && c.click == p.prev)
        plugt::Screenshot(d, Lower(std::string(p.file).substr(0, 6)) + "_information");
      if (!c.prev && !c.next)
        plugt::Screenshot(d, Lower(std::string(p.file).substr(0, 6)) + "_information_ok");
      plugt::End(d, c.click);
    });
    EXPECT_EQ(fileData_(0, plugt::Owner(), record, 1, c.prev, c.next), c.result);
    EXPECT_EQ(prevShown, c.shown);
    EXPECT_EQ(nextShown, c.shown);
    if (c.shown) {
      EXPECT_EQ(prevEnabled, c.prevEnabled);
      EXPECT_EQ(nextEnabled, c.nextEnabled);
    } else {
      EXPECT_TRUE(EqualRect(&ok, &next)) << "OK takes Next's place";
    }
  }
  GlobalFree(record);
}

/* A dialog that cannot be made (its owner is gone) is reported with the
 * entry's module and place and answers 0. */
TEST_P(PlugDialogs, ADialogThatCannotBeMadeIsReported) {
  const Plugin &p = GetParam();
  HWND gone = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  DestroyWindow(gone);
  HGLOBAL record = RecordOf(kInfoCases[0]);
  struct {
    const char *entry;
    short result;
    WORD module, place;
  } cases[] = {{"format info", 0, p.formatModule, p.formatPlace}, {"information", 0, p.infoModule, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.entry);
    plugt::ClearError();
    plugt::OnDialog([](HWND d) { plugt::End(d, IDOK); });
    short r = c.entry[0] == 'f' ? formatInfo_(0, gone, 0) : fileData_(0, gone, record, 1, 0, 0);
    EXPECT_EQ(r, c.result);
    plugt::ExpectReport(c.module, c.place, 2, 7018);
  }
  GlobalFree(record);
}

/* Twenty dialogs of one library can be open at once; the twenty-first
 * finds the table full. The nesting goes through the format-info and the
 * Information dialogs alike. The table is the skeleton's, so one plug-in
 * shows it. */
TEST(PlugDialogTable, TwentyNestedDialogsAndNoMore) {
  const Plugin &p = kPlugins[0];
  HINSTANCE lib = plugt::LoadPlugin(p.file);
  ASSERT_NE(lib, 0);
  auto formatInfo_ = (KFSHOWDLGFORMATINFOPROC)plugt::Entry(lib, KF_OP_SHOWDLGFORMATINFO);
  auto fileData_ = (KFSHOWDLGFILEDATAPROC)plugt::Entry(lib, KF_OP_SHOWDLGFILEDATA);
  HGLOBAL record = RecordOf(kInfoCases[0]);
  int depth = 0;
  short innermost = -1;
  ERRINFO full{};
  std::vector<HWND> open;
  plugt::OnDialog([&](HWND d) {
    open.push_back(d);
    if (++depth < 20) {
      if (depth % 2)
        fileData_(0, plugt::Owner(), record, 1, 0, 0);
      else
        formatInfo_(0, plugt::Owner(), 0);
    } else {
      plugt::ClearError();
      innermost = formatInfo_(0, plugt::Owner(), 0);
      full = plugt::LastError();
    }
    plugt::End(d, IDOK);
  });
  EXPECT_EQ(formatInfo_(0, plugt::Owner(), 0), 1);
  GlobalFree(record);
  EXPECT_EQ(open.size(), 20u);
  EXPECT_EQ(innermost, 0);
  EXPECT_EQ(full.MessageId, 7024);
  EXPECT_STREQ(full.Text, "Table for multiple entry dialogs is full.");
  EXPECT_EQ(full.Module, p.tableModule);
  EXPECT_EQ(full.Place, p.tablePlace);
  EXPECT_EQ(full.Detail, 2);
  plugt::OnDialog(nullptr);
  FreeLibrary(lib);
}

/* The save-options dialogs report a dialog that cannot be made with
 * their writer's module. */
TEST(PlugSaveOptionsFailure, ADialogThatCannotBeMadeIsReported) {
  HWND gone = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  DestroyWindow(gone);
  struct {
    const char *file;
    WORD tail, module, place, detail;
  } cases[] = {{"KF2TGA.FIO", 13, 1013, 1, 3}, {"KF2PSD.FIO", 26, 1035, 1, 2}, {"KF2BMP.FIO", 10, 813, 1, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    HINSTANCE lib = plugt::LoadPlugin(c.file);
    ASSERT_NE(lib, 0);
    auto options = (KFSHOWDLGSAVEOPTIONPROC)plugt::Entry(lib, KF_OP_SHOWDLGSAVEOPTION);
    HGLOBAL record = plugt::NewRecord(c.tail);
    plugt::ClearError();
    EXPECT_EQ(options(0, gone, record, "", 0), 0);
    plugt::ExpectReport(c.module, c.place, c.detail, 7018);
    GlobalFree(record);
    FreeLibrary(lib);
  }
}

INSTANTIATE_TEST_SUITE_P(Plugins, PlugDialogs, testing::ValuesIn(kPlugins),
                         [](const testing::TestParamInfo<Plugin> &i) { return std::string(i.param.file).substr(3, 3); });

} // namespace
