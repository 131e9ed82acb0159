/* The Photoshop save-options dialog run modally as the host runs it: the
 * owner's WM_ENTERIDLE plays the user, clicking a button and ending the
 * dialog; the choice lands in the tail (or in Compression without one),
 * and "&RLE" is offered only for the types the writer packs. */
#include "kfio.h"

#include "internal/dospath.h"
#include "lvtest/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int gClick;        /* the control the user clicks, 0 none */
WPARAM gEnd;       /* then IDOK, IDCANCEL, or 0 for the close box */
BOOL gRleEnabled;
UINT gRleChecked, gNoneChecked;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(l);
    gRleEnabled = IsWindowEnabled(GetDlgItem(dialog, 31));
    gRleChecked = IsDlgButtonChecked(dialog, 31);
    gNoneChecked = IsDlgButtonChecked(dialog, 32);
    if (gClick)
      SendMessage(dialog, WM_COMMAND, (WPARAM)gClick, MAKELONG(GetDlgItem(dialog, gClick), BN_CLICKED));
    if (gEnd)
      PostMessage(dialog, WM_COMMAND, gEnd, 0);
    else
      PostMessage(dialog, WM_CLOSE, 0, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(PsdSaveOptions, TheChoiceGoesToTheRecord) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "PsdOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("PsdOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
  lvt::RunUntilIdle();
  HINSTANCE lib = LoadLibrary(lv::LinuxToDos(std::string(getenv("LV_BIN_DIR")) + "/PLUG_IN2/KF2PSD.FIO").c_str());
  ASSERT_GE(lib, 32);
  auto options = (KFSHOWDLGSAVEOPTIONPROC)GetProcAddress(lib, (LPCSTR)(uintptr_t)KF_ORDINAL(0, KF_OP_SHOWDLGSAVEOPTION));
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
    HGLOBAL fd = GlobalAlloc(GHND, FILEDATA_SIZE + (c.tail ? 26 : 0));
    LPFILEDATA p = (LPFILEDATA)GlobalLock(fd);
    p->Image.Type = c.type;
    p->TailSize = c.tail ? 26 : 0;
    if (c.tail)
      ((LPBYTE)p)[FILEDATA_SIZE + 24] = (BYTE)c.before;
    GlobalUnlock(fd);
    gClick = c.click;
    gEnd = c.end;
    EXPECT_EQ(options(0, owner, fd, "", 0), c.result);
    EXPECT_EQ(gRleEnabled, c.rleEnabled);
    EXPECT_EQ(gRleChecked, c.before == FIO_COMP_RLE ? 1u : 0u) << "the dialog opens with the record's choice";
    EXPECT_EQ(gNoneChecked, c.before == FIO_COMP_RLE ? 0u : 1u);
    p = (LPFILEDATA)GlobalLock(fd);
    EXPECT_EQ(c.tail ? ((LPBYTE)p)[FILEDATA_SIZE + 24] : p->Compression, c.after);
    GlobalUnlock(fd);
    GlobalFree(fd);
  }
  FreeLibrary(lib);
  DestroyWindow(owner);
}

} // namespace
