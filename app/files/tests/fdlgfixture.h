/* The file dialogs on a frame of their own: a dialog runs through the
 * program's dialog runner, and each step of a test runs when the dialog
 * waits for input (the owner's WM_ENTERIDLE), as a person would act on
 * it; the boxes it puts up are read instead of shown. A small pool of
 * image memory holds the previews, drawn through the display class on a
 * 24-bit screen. */
#pragma once

#include "appstate.h"
#include "bufstore.h"
#include "disp.h"
#include "dlgrun.h"
#include "fopendlg.h"
#include "shellfixture.h"
#include "units.h"

#include "internal/screen.h"

#include <lvtest/desktop.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace fdlg {

using Step = std::function<void(HWND dialog)>;

inline std::string Lower(std::string s) {
  for (char &c : s)
    c = (char)std::tolower((unsigned char)c);
  return s;
}

inline std::vector<Step> &Steps() {
  static std::vector<Step> s;
  return s;
}
inline size_t &NextStep() {
  static size_t n;
  return n;
}

/* The innermost dialog the steps act on: a box or a plug-in's dialog
 * over the file dialog is left to the step that expects it. */
inline LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(l);
    if (NextStep() < Steps().size()) {
      Steps()[NextStep()++](dialog);
    } else {
      ADD_FAILURE() << "the dialog is still open after the last step";
      EndDialog(dialog, IDCANCEL);
    }
    PostMessage(dialog, WM_NULL, 0, 0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class DialogTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    MsgSetStartupMode(FALSE);
    ASSERT_EQ(VmInitTables(), 1);
    ASSERT_EQ(VmResizePool(8, FALSE), 1);
    ASSERT_TRUE(lv::ScreenSetFormat(1024, 768, 24));
    PrefsSettings.screenGamma = 0;
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    AppScreen.planes = GetDeviceCaps(ic, PLANES);
    AppScreen.bitsPixel = GetDeviceCaps(ic, BITSPIXEL);
    AppScreen.width = GetDeviceCaps(ic, HORZRES);
    AppScreen.height = GetDeviceCaps(ic, VERTRES);
    DeleteDC(ic);
    ASSERT_EQ(AppInitDisplayClass(), 1);
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "FileDialogTestFrame";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClass(&wc);
    frame_ = CreateWindow("FileDialogTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, 0,
                          0, nullptr);
    client_ = CreateWindow("FileDialogTestFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 780, 540, frame_, 0, 0, nullptr);
    AppSetFrameWindow(frame_);
    AppMdiClient = client_;
    ASSERT_EQ(FileRegisterPreviewClasses(), 1);
    UnitsSetUnit(UNIT_PIXELS);
    UnitsSetResUnit(RESUNIT_INCH);
    lvt::RunUntilIdle();
    lvt::TakeBeeps();
  }

  void TearDown() override {
    DestroyWindow(frame_);
    DispFreeDisplay();
    AppSetFrameWindow(0);
    AppMdiClient = 0;
    MsgSetStartupMode(TRUE);
    Steps().clear();
    ShellTest::TearDown();
  }

  int Run(int id, std::vector<Step> steps, DLGPROC proc, LPARAM init = 0) {
    Steps() = std::move(steps);
    NextStep() = 0;
    int r = DlgRunModalEx(AppInstance, id, 0, proc, init);
    EXPECT_EQ(NextStep(), Steps().size()) << "every step ran";
    return r;
  }

  static std::string Text(HWND dialog, int item) {
    char s[512] = "";
    GetDlgItemText(dialog, item, s, sizeof s);
    return s;
  }
  static bool Enabled(HWND dialog, int item) { return IsWindowEnabled(GetDlgItem(dialog, item)) != 0; }
  static bool Visible(HWND dialog, int item) { return IsWindowVisible(GetDlgItem(dialog, item)) != 0; }
  /* A real click on a control's centre. */
  static void ClickItem(HWND dialog, int item) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, item), &r);
    lvt::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  /* Types a number into a field in place of what it holds, key by key
   * (digits and the decimal point of the keypad). */
  static void TypeInto(HWND dialog, int item, const std::string &number) {
    SetFocus(GetDlgItem(dialog, item));
    SendDlgItemMessage(dialog, item, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    lvt::Key(VK_DELETE);
    for (char c : number)
      lvt::Key(c == '.' ? VK_DECIMAL : (UINT)(BYTE)c);
  }
  static void SelectInCombo(HWND dialog, int item, int position) {
    SendDlgItemMessage(dialog, item, CB_SETCURSEL, (WPARAM)position, 0);
    SendMessage(dialog, WM_COMMAND, (WPARAM)item, MAKELONG(GetDlgItem(dialog, item), CBN_SELCHANGE));
    lvt::RunUntilIdle();
  }

  HWND frame_ = 0, client_ = 0;

public:
  /* The Save As dialog's type list set to the format of extension ext. */
  static void SelectType(HWND d, const char *ext) {
    int n = (int)SendDlgItemMessage(d, 1136, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      char text[80];
      SendDlgItemMessage(d, 1136, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)text);
      if (!strncmp(text, ext, strlen(ext)) && text[strlen(ext)] == '(') {
        SelectInCombo(d, 1136, i);
        return;
      }
    }
    ADD_FAILURE() << "type " << ext << " not offered";
  }
  /* Types a name into the Save As dialog and presses Save. */
  static Step SaveAs(const std::string &name, const char *ext = nullptr) {
    return [name, ext](HWND d) {
      if (ext)
        SelectType(d, ext);
      SetDlgItemText(d, 1152, name.c_str());
      ClickItem(d, IDOK);
    };
  }
};

} // namespace fdlg
