/* The BMP save options as the host runs them: the dialog opens with the
 * record's header kind (Windows without the BMP tail), OK stores the
 * kind clicked in the tail and in the library's choice, Cancel and the
 * close box keep both, and the kind shows in the written file as
 * ImageMagick reads it (BMP3 a Windows header, BMP2 an OS/2 one). */
#include "plugdlgtest.h"
#include "toolrun.h"

#include <gtest/gtest.h>

namespace {

const size_t kBmpTail = 10;
const size_t kHeaderKind = 8; /* in the tail: 1 Windows, 0 OS/2 */

TEST(BmpSaveOptions, TheHeaderKindGoesToTheTailAndTheFile) {
  if (!NeedTool("identify"))
    return;
  HINSTANCE lib = plugt::LoadPlugin("KF2BMP.FIO");
  ASSERT_NE(lib, 0);
  auto options = (KFSHOWDLGSAVEOPTIONPROC)plugt::Entry(lib, KF_OP_SHOWDLGSAVEOPTION);
  ASSERT_NE(options, nullptr);
  std::vector<FioFormat> formats;
  size_t bmp = plugt::HostFormat("BMP", &formats);
  ASSERT_LT(bmp, formats.size());
  std::string dir = ScratchDir("bmp_options");

  struct Case {
    const char *name;
    bool tail;
    WORD before; /* the tail's kind */
    int click, end;
    short result;
    WORD after;        /* the tail's kind afterwards; no tail when the dialog was cancelled without one */
    const char *magick; /* ImageMagick's name of the file written after, with a fresh tailless record */
  } cases[] = {
      {"OS/2 chosen", true, 1, 32, IDOK, 1, 0, "BMP2"},
      {"Windows chosen", true, 0, 31, IDOK, 1, 1, "BMP3"},
      {"Cancel keeps the kind", true, 0, 31, IDCANCEL, 0, 0, nullptr},
      {"the close box cancels", true, 1, 32, 0, 0, 1, nullptr},
      {"a record without the tail opens with Windows and gets it", false, 0, 32, IDOK, 1, 0, "BMP2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL record = plugt::NewRecord(c.tail ? kBmpTail : 0);
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(record);
    fd->Image.Type = FIO_TRUECOLOR;
    if (c.tail)
      ((LPBYTE)fd)[FILEDATA_SIZE + kHeaderKind] = (BYTE)c.before;
    GlobalUnlock(record);
    UINT windowsChecked = 2, os2Checked = 2;
    plugt::OnDialog([&](HWND d) {
      windowsChecked = IsDlgButtonChecked(d, 31);
      os2Checked = IsDlgButtonChecked(d, 32);
      if (!c.tail)
        plugt::Screenshot(d, "kf2bmp_saveoptions");
      plugt::Click(d, c.click);
      if (c.end)
        plugt::End(d, c.end);
      else
        plugt::Close(d);
    });
    EXPECT_EQ(options(0, plugt::Owner(), record, "", 0), c.result);
    bool startsWindows = !c.tail || c.before == 1;
    EXPECT_EQ(windowsChecked, startsWindows ? 1u : 0u) << "the dialog opens with the record's kind";
    EXPECT_EQ(os2Checked, startsWindows ? 0u : 1u);
    fd = (LPFILEDATA)GlobalLock(record);
    ASSERT_EQ(fd->TailSize, kBmpTail);
    EXPECT_EQ(((LPBYTE)fd)[FILEDATA_SIZE + kHeaderKind], c.after);
    GlobalUnlock(record);
    GlobalFree(record);
    if (c.magick) {
      /* A record without the tail is written with the library's choice. */
      HGLOBAL fresh = plugt::NewRecord();
      EXPECT_EQ(plugt::WrittenAs(formats, bmp, fresh, dir + "/out.bmp", "%m"), c.magick);
      GlobalFree(fresh);
    }
  }
  plugt::OnDialog(nullptr);
  FreeLibrary(lib);
}

} // namespace
