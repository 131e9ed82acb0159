/* The Photo CD Information and format-info dialogs as the host runs them:
 * the fields of a table of records with their number formats, Prev and
 * Next, the texts of the format-info dialog, and the reports of a dialog
 * that cannot be made. */
#include "plugdlgtest.h"

#include "internal/dospath.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using plugt::ItemText;

struct PcdDialogs : plugt::DialogsFixture {
  void SetUp() override { Open("KF2PCD.FIO", {"DLGPROCPCDINFO", "DLGPROCFORMATINFO", "DLGPROCOPENOPTIONPCD"}); }
};

/* A record as identification leaves it, with the 11-byte tail. */
struct Record {
  FioType type;
  WORD bits, width, height;
  LONG xDpi;
  const char *path;
  LONG fileSize;
  WORD readable;
};

HGLOBAL Make(const Record &r) {
  HGLOBAL h = plugt::NewRecord(11);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->Image.Type = r.type;
  fd->Image.Bits = r.bits;
  fd->Image.Width = r.width;
  fd->Image.Height = r.height;
  fd->Image.XResolution = fd->Image.YResolution = r.xDpi;
  strcpy(fd->Path, r.path);
  fd->FileSize = r.fileSize;
  fd->HasMainImage = r.readable;
  fd->HasPreview = 1; /* every Photo CD record has one */
  fd->Preview = fd->Image;
  fd->Preview.Width = 128;
  fd->Preview.Height = 192;
  fd->RowOrder = 3;
  GlobalUnlock(h);
  return h;
}

TEST_F(PcdDialogs, InformationFieldsOfRecords) {
  struct Case {
    const char *name;
    const char *measure; /* iMeasure of [intl] */
    Record record;
    std::vector<std::string> fields; /* 121 to 131 */
  } cases[] = {
      {"RGB above the bytes limit", "1",
       {FIO_TRUECOLOR, 24, 200, 169, 72L * 10000, "C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.PCD", 1234567, 1},
       {"RGB True Color (24-bit)", "200 Pixels", "169 Pixels", "72 Pixels/Inch", "99 KB",
        "c:\\...\\1994\\march\\portrait.pcd", "PhotoCD File Format", "None", "None", "1,206 KB", "Yes"}},
      {"RGB below it, in bytes", "1",
       {FIO_TRUECOLOR, 24, 200, 168, 719000, "C:\\PCD\\IMG0001.PCD", 1005, 1},
       {"RGB True Color (24-bit)", "200 Pixels", "168 Pixels", "71 Pixels/Inch", "100,800 bytes",
        "c:\\pcd\\img0001.pcd", "PhotoCD File Format", "None", "None", "1,005 bytes", "Yes"}},
      {"greyscale, metric", "0",
       {FIO_GRAY, 8, 768, 512, 72L * 10000, "C:\\A.PCD", 4718592, 1},
       {"Grayscale (8-bit)", "768 Pixels", "512 Pixels", "28 Pixels/Cm", "384 KB", "c:\\a.pcd", "PhotoCD File Format",
        "None", "None", "4,608 KB", "Yes"}},
      {"indexed, no resolution, metric, unreadable", "0",
       {FIO_INDEX256, 8, 192, 128, 0, "C:\\B.PCD", 0, 0},
       {"Indexed 256-Color (8-bit)", "192 Pixels", "128 Pixels", "1 Pixels/Cm", "24,576 bytes", "c:\\b.pcd",
        "PhotoCD File Format", "None", "None", "0 bytes", "No"}},
      {"no resolution per inch", "1",
       {FIO_GRAY, 8, 96, 64, 0, "C:\\C.PCD", 999, 1},
       {"Grayscale (8-bit)", "96 Pixels", "64 Pixels", "0 Pixels/Inch", "6,144 bytes", "c:\\c.pcd",
        "PhotoCD File Format", "None", "None", "999 bytes", "Yes"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    plugt::IntlSetting measure("iMeasure", c.measure);
    HGLOBAL h = Make(c.record);
    std::vector<std::string> fields;
    std::string caption;
    plugt::OnDialog([&](HWND d) {
      caption = plugt::Text(d);
      for (int id = 121; id <= 131; id++)
        fields.push_back(ItemText(d, id));
      plugt::End(d, IDOK);
    });
    EXPECT_EQ(info(0, plugt::Owner(), h, 1, 0, 0), 1);
    EXPECT_EQ(caption, "Information");
    EXPECT_EQ(fields, c.fields);
    GlobalFree(h);
  }
}

TEST_F(PcdDialogs, PrevNextAndTheirButtons) {
  struct Case {
    WORD prev, next;
    int press;
    short result;
    bool shown;                 /* Prev and Next visible */
    BOOL prevEnabled, nextEnabled;
  } cases[] = {
      {0, 0, IDOK, 1, false, FALSE, FALSE}, {1, 1, 40, 2, true, TRUE, TRUE}, {1, 1, 41, 3, true, TRUE, TRUE},
      {1, 0, IDCANCEL, 1, true, TRUE, FALSE}, {0, 1, 41, 3, true, FALSE, TRUE},
  };
  HGLOBAL h = Make({FIO_TRUECOLOR, 24, 768, 512, 72L * 10000, "C:\\PHOTOS\\IMG0001.PCD", 4718592, 1});
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.prev << c.next << " " << c.press);
    bool shown = false;
    BOOL prevEnabled = -1, nextEnabled = -1;
    RECT ok{}, next{};
    plugt::OnDialog([&](HWND d) {
      shown = IsWindowVisible(GetDlgItem(d, 40)) && IsWindowVisible(GetDlgItem(d, 41));
      prevEnabled = IsWindowEnabled(GetDlgItem(d, 40));
      nextEnabled = IsWindowEnabled(GetDlgItem(d, 41));
      GetWindowRect(GetDlgItem(d, IDOK), &ok);
      GetWindowRect(GetDlgItem(d, 41), &next);
      if (c.prev == 0 && c.next == 0) {
        EXPECT_TRUE(plugt::Screenshot(d, "pcd_information"));
      }
      plugt::End(d, c.press);
    });
    EXPECT_EQ(info(0, plugt::Owner(), h, 1, c.prev, c.next), c.result);
    EXPECT_EQ(shown, c.shown);
    if (c.shown) {
      EXPECT_EQ(prevEnabled, c.prevEnabled);
      EXPECT_EQ(nextEnabled, c.nextEnabled);
    } else {
      EXPECT_TRUE(EqualRect(&ok, &next)) << "OK takes Next's place";
    }
  }
  GlobalFree(h);
}

TEST_F(PcdDialogs, FormatInfoTextsAndButtons) {
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    std::string caption;
    std::vector<std::string> lines;
    plugt::OnDialog([&](HWND d) {
      caption = plugt::Text(d);
      for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if ((WORD)GetDlgCtrlID(c) == 0xFFFF)
          lines.push_back(plugt::Text(c));
      if (button == IDOK) {
        EXPECT_TRUE(plugt::Screenshot(d, "pcd_formatinfo"));
      }
      plugt::End(d, button);
    });
    EXPECT_EQ(formatInfo(0, plugt::Owner(), 0), 1);
    EXPECT_EQ(caption, "PCD Format Info");
    EXPECT_EQ(lines, (std::vector<std::string>{"The KODAK Photo CD System scans images",
                                               "captured on conventional photographic",
                                               "materials (slides and color negative films)",
                                               "and digitally records those images on a",
                                               "compact disc to create a Photo CD disc.", ""}));
  }
}

/* A dialog that cannot be made (its owner is no window) reports with the
 * entry's module and place. */
TEST_F(PcdDialogs, ADialogThatCannotBeMadeReports) {
  HWND gone = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  DestroyWindow(gone);
  HGLOBAL h = Make({FIO_TRUECOLOR, 24, 768, 512, 72L * 10000, "C:\\IMG.PCD", 1, 1});
  auto open = (KFSHOWDLGOPENOPTIONPROC)plugt::Entry(lib, KF_OP_SHOWDLGOPENOPTION);
  struct Case {
    const char *name;
    std::function<short()> call;
    WORD module, place;
  } cases[] = {
      {"Information", [&] { return info(0, gone, h, 1, 0, 0); }, 1131, 3},
      {"format info", [&] { return formatInfo(0, gone, 0); }, 1130, 9},
      {"open options", [&] { return open(0, gone, 0, "C:\\KORVA.INI", 0); }, 1132, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    plugt::ClearError();
    EXPECT_EQ(c.call(), 0);
    plugt::ExpectReport(c.module, c.place, 2, 7018);
  }
  GlobalFree(h);
}

} // namespace
