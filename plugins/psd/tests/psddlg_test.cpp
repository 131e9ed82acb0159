/* The Photoshop save-options dialog run modally as the host runs it: the
 * choice lands in the tail (or in Compression without one), Cancel and
 * the close box keep it, and "&RLE" is offered only for the types the
 * writer packs. */
#include "plugdlgtest.h"

#include <gtest/gtest.h>

namespace {

TEST(PsdSaveOptions, TheChoiceGoesToTheRecord) {
  HINSTANCE lib = plugt::LoadPlugin("KF2PSD.FIO");
  ASSERT_NE(lib, 0);
  auto options = (KFSHOWDLGSAVEOPTIONPROC)plugt::Entry(lib, KF_OP_SHOWDLGSAVEOPTION);
  ASSERT_NE(options, nullptr);
  ASSERT_NE(GetProcAddress(lib, "DLGPROCSAVEOPTIONPSD"), nullptr);
  struct Case {
    const char *name;
    FioType type;
    bool tail;
    WORD before;
    int click;
    WPARAM end;
    short result;
    BOOL rleEnabled;
    WORD after;
  } cases[] = {
      {"RLE chosen into the tail", FIO_TRUECOLOR, true, 0, 31, IDOK, 1, TRUE, FIO_COMP_RLE},
      {"None chosen into the tail", FIO_CMYK, true, FIO_COMP_RLE, 32, IDOK, 1, TRUE, FIO_COMP_NONE},
      {"without a tail: into Compression", FIO_GRAY, false, 0, 31, IDOK, 1, TRUE, FIO_COMP_RLE},
      {"Cancel keeps the choice", FIO_BW, true, FIO_COMP_RLE, 32, IDCANCEL, 0, TRUE, FIO_COMP_RLE},
      {"the close box cancels", FIO_INDEX256, true, 0, 31, 0, 0, TRUE, FIO_COMP_NONE},
      {"no RLE for hi-colour", FIO_HICOLOR, true, 0, 0, IDOK, 1, FALSE, FIO_COMP_NONE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL fd = plugt::NewRecord(c.tail ? 26 : 0);
    LPFILEDATA p = (LPFILEDATA)GlobalLock(fd);
    p->Image.Type = c.type;
    if (c.tail)
      ((LPBYTE)p)[FILEDATA_SIZE + 24] = (BYTE)c.before;
    GlobalUnlock(fd);
    BOOL rleEnabled = 2;
    UINT rleChecked = 2, noneChecked = 2;
    plugt::OnDialog([&](HWND d) {
      rleEnabled = IsWindowEnabled(GetDlgItem(d, 31));
      rleChecked = IsDlgButtonChecked(d, 31);
      noneChecked = IsDlgButtonChecked(d, 32);
      if (c.click == 31 && c.end == IDOK && c.tail)
        plugt::Screenshot(d, "kf2psd_saveoptions");
      if (c.click)
        plugt::Click(d, c.click);
      if (c.end)
        plugt::End(d, (int)c.end);
      else
        plugt::Close(d);
    });
    EXPECT_EQ(options(0, plugt::Owner(), fd, "", 0), c.result);
    EXPECT_EQ(rleEnabled, c.rleEnabled);
    EXPECT_EQ(rleChecked, c.before == FIO_COMP_RLE ? 1u : 0u) << "the dialog opens with the record's choice";
    EXPECT_EQ(noneChecked, c.before == FIO_COMP_RLE ? 0u : 1u);
    p = (LPFILEDATA)GlobalLock(fd);
    EXPECT_EQ(c.tail ? ((LPBYTE)p)[FILEDATA_SIZE + 24] : p->Compression, c.after);
    GlobalUnlock(fd);
    GlobalFree(fd);
  }
  plugt::OnDialog(nullptr);
  FreeLibrary(lib);
}

} // namespace
