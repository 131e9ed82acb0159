/* KF2EPS's dialogs run modally as the host runs them: the save options
 * carry ASCII or binary and the preview choice into the tail on OK and
 * leave the record on Cancel; the Information dialog tells a file from
 * its record, N/A for an image the reader cannot take; the format info
 * ends with 1. */
#include "dlgtest.h"
#include "eps.h"
#include "epstest.h"
#include "plugskel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

struct EpsDialogs : dlgt::PluginDialogs {
  EpsDialogs() : PluginDialogs("KF2EPS.FIO", {"DLGPROCFORMATINFO", "DLGPROCEPSINFO", "DLGPROCSAVEOPTION"}) {}
};

/* A record with the EPS tail (tail true) or with tailSize bytes of
 * another kind. */
HGLOBAL SaveRecord(bool tail, WORD ascii, WORD preview, WORD otherTail = 0) {
  HGLOBAL h = dlgt::NewRecord(tail ? EPS_TAIL_SIZE : otherTail);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Image = {24, 10, 10, 720000, 720000, FIO_TRUECOLOR, 0};
  LPBYTE t = (LPBYTE)fd + FILEDATA_SIZE;
  if (tail) {
    ((LPEPSTAIL)t)->asciiHex = ascii;
    ((LPEPSTAIL)t)->tiffPreview = preview;
  } else {
    memset(t, 0xA5, otherTail);
  }
  GlobalUnlock(h);
  return h;
}

TEST_F(EpsDialogs, SaveOptionsCarryTheChoiceIntoTheTail) {
  struct Case {
    const char *name;
    bool tail;
    WORD ascii, preview, otherTail;
    bool asciiChecked, previewChecked;
    std::vector<int> clicks;
    WPARAM end;
    short result;
    bool tailAfter;
    WORD asciiAfter, previewAfter;
  } cases[] = {
      {"binary without preview chosen", true, 1, 1, 0, true, true, {32, 51}, IDOK, 1, true, 0, 0},
      {"ASCII chosen again", true, 0, 0, 0, false, false, {31}, IDOK, 1, true, 1, 0},
      {"no tail: ASCII with preview, then the tail", false, 0, 0, 0, true, true, {}, IDOK, 1, true, 1, 1},
      {"another plug-in's tail is replaced", false, 0, 0, 342, true, true, {32}, IDOK, 1, true, 0, 1},
      {"choices out of range start from the defaults", true, 2, 7, 0, true, true, {}, IDOK, 1, true, 1, 1},
      {"Cancel keeps the tail", true, 1, 0, 0, true, false, {32, 51}, IDCANCEL, 0, true, 1, 0},
      {"Cancel adds no tail", false, 0, 0, 0, true, true, {32}, IDCANCEL, 0, false, 0, 0},
      {"the close box cancels", true, 0, 1, 0, false, true, {31}, 0, 0, true, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL h = SaveRecord(c.tail, c.ascii, c.preview, c.otherTail);
    DWORD sizeBefore = GlobalSize(h);
    dlgt::Script s;
    s.end = c.end;
    s.steps = {[&](HWND d) {
                 EXPECT_EQ(dlgt::Checked(d, 31), c.asciiChecked);
                 EXPECT_EQ(dlgt::Checked(d, 32), !c.asciiChecked);
                 EXPECT_EQ(dlgt::Checked(d, 51), c.previewChecked);
                 for (int id : c.clicks)
                   dlgt::Click(d, id);
               },
               [&](HWND d) {
                 if (c.clicks.size() == 2)
                   dlgt::Screenshot(d, "eps_save_options");
               }};
    EXPECT_EQ(Options(s, h), c.result);
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    if (c.tailAfter) {
      EXPECT_EQ(fd->TailSize, EPS_TAIL_SIZE);
      ASSERT_EQ(GlobalSize(h), FILEDATA_SIZE + EPS_TAIL_SIZE);
      LPEPSTAIL t = (LPEPSTAIL)((LPBYTE)fd + FILEDATA_SIZE);
      EXPECT_EQ(t->asciiHex, c.asciiAfter);
      EXPECT_EQ(t->tiffPreview, c.previewAfter);
      if (!c.tail) {
        LONG dataOffset = t->dataOffset; /* a packed field, not to be bound by reference */
        EXPECT_EQ(dataOffset, 0) << "a new tail starts empty";
      }
    } else {
      EXPECT_EQ(fd->TailSize, 0);
      EXPECT_EQ(GlobalSize(h), sizeBefore);
    }
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

TEST_F(EpsDialogs, TheFileIsWrittenWithTheChosenOptions) {
  /* Binary without a preview, chosen for a record that has none yet and
   * an image that comes with a preview. */
  HGLOBAL h = dlgt::NewRecord(0);
  dlgt::Script s;
  s.steps = {[](HWND d) {
    dlgt::Click(d, 32);
    dlgt::Click(d, 51);
  }};
  ASSERT_EQ(Options(s, h), 1);
  std::string path = std::filesystem::absolute(ScratchDir("eps_dialog_write") + "/chosen.eps").string();
  FioImage image = EpsPattern(FIO_TRUECOLOR, 9, 5, 3), preview = EpsPattern(FIO_TRUECOLOR, 3, 2, 4);
  EpsSave save;
  save.record = h;
  save.preview = &preview;
  std::string error;
  ASSERT_TRUE(EpsWrite(path, image, save, &error)) << error;
  std::string bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 30u);
  EXPECT_NE(bytes.find("%%BeginBinary:"), std::string::npos) << "binary data";
  EXPECT_EQ(bytes.substr(20, 8), std::string(8, '\0')) << "no TIFF preview";
  FioImage back;
  ASSERT_TRUE(EpsRead(path, &back, &error)) << error;
  EXPECT_TRUE(back.rows == image.rows);
}

TEST_F(EpsDialogs, SaveOptionsFailuresAreReported) {
  dlgt::Script none;
  EXPECT_EQ(Options(none, 0), 0);
  EXPECT_EQ(dlgt::LastError(), (std::vector<int>{EPS_MOD_WRITE, 1, 4, 7019}));
  HGLOBAL h = SaveRecord(true, 1, 1);
  dlgt::WithoutClass("KV_Group", [&] {
    EXPECT_EQ(Options(none, h), 0);
  });
  EXPECT_EQ(dlgt::LastError(), (std::vector<int>{EPS_MOD_WRITE, 1, 2, 7018}));
  GlobalFree(h);
}

struct InfoCase {
  const char *name;
  FioType type;
  WORD bits, width, height;
  LONG xDpi;
  WORD readable, hasPreview, asciiHex;
  LONG fileSize;
  const char *path;
  std::vector<std::string> fields; /* 121 to 131 */
};

HGLOBAL InfoRecord(const InfoCase &c) {
  HGLOBAL h = dlgt::NewRecord(EPS_TAIL_SIZE);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Image = {c.bits, c.width, c.height, c.xDpi, c.xDpi, c.type, 0};
  fd->HasMainImage = c.readable;
  fd->HasPreview = c.hasPreview;
  fd->FileSize = c.fileSize;
  lstrcpy(fd->Path, c.path);
  ((LPEPSTAIL)((LPBYTE)fd + FILEDATA_SIZE))->asciiHex = c.asciiHex;
  GlobalUnlock(h);
  return h;
}

TEST_F(EpsDialogs, InformationTellsTheFileFromItsRecord) {
  const InfoCase cases[] = {
      {"24-bit ASCII with a preview", FIO_TRUECOLOR, 24, 200, 169, 719000, 1, 1, 1, 1234567,
       "C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.EPS",
       {"RGB True Color (24-bit)", "200 Pixels", "169 Pixels", "71 Pixels/Inch", "99 KB",
        "c:\\...\\1994\\march\\portrait.eps", "EPS File Format ( ASCII ) ", "None", "Yes", "1,206 KB", "Yes"}},
      {"binary grey without preview", FIO_GRAY, 8, 200, 168, 3000000, 1, 0, 0, 1005, "C:\\G.EPS",
       {"Grayscale (8-bit)", "200 Pixels", "168 Pixels", "300 Pixels/Inch", "33,600 bytes", "c:\\g.eps",
        "EPS File Format ( Binary )", "None", "None", "1,005 bytes", "Yes"}},
      {"1-bit rows round up to whole bytes", FIO_BW, 1, 7, 10, 720000, 1, 0, 1, 0, "C:\\B.EPS",
       {"Black & White (1-bit)", "7 Pixels", "10 Pixels", "72 Pixels/Inch", "10 bytes", "c:\\b.eps",
        "EPS File Format ( ASCII ) ", "None", "None", "0 bytes", "Yes"}},
      {"8 colours cannot be read", FIO_RGB8, 8, 10, 10, 720000, 0, 0, 1, 50, "C:\\C.EPS",
       {"RGB 8-Color (3-bit)", "N/A", "N/A", "N/A", "N/A", "c:\\c.eps", "EPS File Format ( ASCII ) ", "None",
        "None", "50 bytes", "No"}},
      {"a preview-only file", FIO_UNSUPPORTED, 0, 0, 0, 0, 0, 1, 0, 50, "C:\\P.EPS",
       {"Preview", "N/A", "N/A", "N/A", "N/A", "c:\\p.eps", "EPS File Format ( Binary )", "None", "Yes",
        "50 bytes", "No"}},
  };
  for (const InfoCase &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL fd = InfoRecord(c);
    dlgt::Script s;
    s.steps = {[&](HWND d) {
      dlgt::ExpectFields(d, 121, c.fields);
      if (c.xDpi == 719000)
        dlgt::Screenshot(d, "eps_information");
    }};
    EXPECT_EQ(Info(s, fd, 1, 1), 1);
    GlobalFree(fd);
  }
}

TEST_F(EpsDialogs, InformationOfAWrittenFile) {
  std::string dir = ScratchDir("eps_dialogs");
  std::string path = std::filesystem::absolute(dir + "/small.eps").string();
  FioImage image = EpsPattern(FIO_GRAY, 12, 8, 1), preview = EpsPattern(FIO_GRAY, 6, 4, 2);
  EpsSave save;
  save.asciiHex = 0;
  save.preview = &preview;
  std::string error;
  ASSERT_TRUE(EpsWrite(path, image, save, &error)) << error;
  std::vector<FioFormat> formats;
  ASSERT_TRUE(FioLoadFormats(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2", &formats, &error)) << error;
  HGLOBAL fd = FioIdentify(formats, path, &error);
  ASSERT_TRUE(fd) << error;
  dlgt::Script s;
  s.steps = {[&](HWND d) {
    EXPECT_EQ(dlgt::Text(d, 121), "Grayscale (8-bit)");
    EXPECT_EQ(dlgt::Text(d, 122), "12 Pixels");
    EXPECT_EQ(dlgt::Text(d, 125), "96 bytes");
    EXPECT_EQ(dlgt::Text(d, 127), "EPS File Format ( Binary )");
    EXPECT_EQ(dlgt::Text(d, 129), "Yes");
    EXPECT_EQ(dlgt::Text(d, 130),
              std::to_string(std::filesystem::file_size(path)) + " bytes") << "a small file in bytes";
  }};
  EXPECT_EQ(Info(s, fd), 1);
  FileDataFree(fd);
}

TEST_F(EpsDialogs, InformationPrevNextAndFailure) {
  InfoCase ic{"", FIO_GRAY, 8, 10, 10, 720000, 1, 0, 1, 0, "C:\\A.EPS", {}};
  struct {
    WORD prev, next;
    WPARAM press;
    short result;
  } cases[] = {{1, 1, 150, 2}, {1, 1, 151, 3}, {0, 1, IDCANCEL, 1}, {0, 0, IDOK, 1}};
  for (const auto &c : cases) {
    HGLOBAL fd = InfoRecord(ic);
    dlgt::Script s;
    s.end = c.press;
    s.steps = {[&](HWND d) {
      EXPECT_EQ(dlgt::Visible(d, 150), c.prev || c.next);
      if (c.prev || c.next) {
        EXPECT_EQ(dlgt::Enabled(d, 150), c.prev != 0);
        EXPECT_EQ(dlgt::Enabled(d, 151), c.next != 0);
      }
    }};
    EXPECT_EQ(Info(s, fd, c.prev, c.next), c.result);
    GlobalFree(fd);
  }
  HGLOBAL fd = InfoRecord(ic);
  dlgt::Script none;
  dlgt::WithoutClass("KV_Group", [&] { EXPECT_EQ(Info(none, fd), 0); });
  EXPECT_EQ(dlgt::LastError(), (std::vector<int>{EPS_MOD_INFO, 2, 2, 7018}));
  GlobalFree(fd);
}

TEST_F(EpsDialogs, FormatInfoEndsWithOne) { CheckFormatInfo("EPS Format Info", "eps_format_info"); }

} // namespace
