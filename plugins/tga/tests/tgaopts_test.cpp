/* The Targa save options as the host runs them: the dialog opens with the
 * record's choice, OK stores the one clicked in the tail, Cancel and the
 * close box keep it, a record without the Targa tail is given one, and
 * the choice shows in the written file as ImageMagick reads it. */
#include "plugdlgtest.h"
#include "toolrun.h"

#include <gtest/gtest.h>

namespace {

const size_t kTgaTail = 13;
const size_t kSaveCompression = 11; /* in the tail */

TEST(TgaSaveOptions, TheChoiceGoesToTheTailAndTheFile) {
  if (!NeedTool("identify"))
    return;
  HINSTANCE lib = plugt::LoadPlugin("KF2TGA.FIO");
  ASSERT_NE(lib, 0);
  auto options = (KFSHOWDLGSAVEOPTIONPROC)plugt::Entry(lib, KF_OP_SHOWDLGSAVEOPTION);
  ASSERT_NE(options, nullptr);
  std::vector<FioFormat> formats;
  size_t tga = plugt::HostFormat("TGA", &formats);
  ASSERT_LT(tga, formats.size());
  std::string dir = ScratchDir("tga_options");

  struct Case {
    const char *name;
    WORD tailSize; /* 13 the Targa tail, else another plug-in's */
    WORD before;
    int click, end;
    short result;
    WORD after;
    const char *identified; /* ImageMagick's compression of the file written after; null = none written */
  } cases[] = {
      {"RLE chosen", 13, FIO_COMP_NONE, 31, IDOK, 1, FIO_COMP_RLE, "RLE"},
      {"None chosen", 13, FIO_COMP_RLE, 32, IDOK, 1, FIO_COMP_NONE, "None"},
      {"Cancel keeps the choice", 13, FIO_COMP_RLE, 32, IDCANCEL, 0, FIO_COMP_RLE, nullptr},
      {"the close box cancels", 13, FIO_COMP_NONE, 31, 0, 0, FIO_COMP_NONE, nullptr},
      {"another plug-in's record gets the tail", 26, FIO_COMP_RLE, 31, IDOK, 1, FIO_COMP_RLE, "RLE"},
      {"and starts with None", 10, FIO_COMP_RLE, 0, IDCANCEL, 0, FIO_COMP_NONE, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL record = plugt::NewRecord(c.tailSize);
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(record);
    fd->Image.Type = FIO_TRUECOLOR;
    if (c.tailSize == kTgaTail)
      ((LPBYTE)fd)[FILEDATA_SIZE + kSaveCompression] = (BYTE)c.before;
    GlobalUnlock(record);
    UINT rleChecked = 2, noneChecked = 2;
    plugt::OnDialog([&](HWND d) {
      rleChecked = IsDlgButtonChecked(d, 31);
      noneChecked = IsDlgButtonChecked(d, 32);
      if (c.click == 31 && c.before == FIO_COMP_NONE)
        plugt::Screenshot(d, "kf2tga_saveoptions");
      if (c.click)
        plugt::Click(d, c.click);
      if (c.end)
        plugt::End(d, c.end);
      else
        plugt::Close(d);
    });
    EXPECT_EQ(options(0, plugt::Owner(), record, "", 0), c.result);
    bool startsRle = c.tailSize == kTgaTail && c.before == FIO_COMP_RLE;
    EXPECT_EQ(rleChecked, startsRle ? 1u : 0u) << "the dialog opens with the record's choice";
    EXPECT_EQ(noneChecked, startsRle ? 0u : 1u);
    EXPECT_EQ(GlobalSize(record), FILEDATA_SIZE + kTgaTail);
    fd = (LPFILEDATA)GlobalLock(record);
    EXPECT_EQ(fd->TailSize, kTgaTail);
    EXPECT_EQ(((LPBYTE)fd)[FILEDATA_SIZE + kSaveCompression], c.after);
    GlobalUnlock(record);
    if (c.identified) {
      EXPECT_EQ(plugt::WrittenAs(formats, tga, record, dir + "/out.tga", "%C"), c.identified);
    }
    GlobalFree(record);
  }
  plugt::OnDialog(nullptr);
  FreeLibrary(lib);
}

} // namespace
