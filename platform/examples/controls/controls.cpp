/* The controls demonstration: a dialog with every standard control (one
 * combo box dropped down), a frame with a menu bar and an open popup, the
 * file Open dialog, the colour dialog and a message box. With --out DIR it
 * drives itself with injected input and saves controls.png, menu.png,
 * fileopen.png, color.png and msgbox.png there; without it, it shows the
 * controls dialog on the screen backend until it is closed. */
#include "lvdisplay/display.h"
#include "lvtest/desktop.h"

#include "internal/input.h"
#include "internal/module.h"
#include "internal/resource.h"

#include <commdlg.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

std::string gOut;
bool gSaved = true;

/* Steps run whenever the desktop waits, inside modal loops too. */
std::deque<std::function<void()>> gSteps;

bool Feed() {
  if (gSteps.empty())
    return false;
  auto step = gSteps.front();
  gSteps.pop_front();
  step();
  return true;
}

void Press(UINT vk) {
  lv::InputKey(vk, true, 0);
  lv::InputKey(vk, false, 0);
}

void Shot(const char *name) {
  std::string path = gOut + "/" + name;
  if (!lvt::SaveScreenPng(path)) {
    std::fprintf(stderr, "controls: cannot write %s\n", path.c_str());
    gSaved = false;
  } else {
    std::printf("%s\n", path.c_str());
  }
}

void ClickAt(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  lv::InputMouse(p.x, p.y, 0);
  lv::InputMouse(p.x, p.y, MK_LBUTTON);
  lv::InputMouse(p.x, p.y, 0);
}

BOOL CALLBACK ControlsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_INITDIALOG: {
    SetDlgItemText(h, 20, "Single line");
    SetDlgItemText(h, 21, "secret");
    SetDlgItemText(h, 22, "Read only");
    SetDlgItemText(h, 23, "A multi-line edit\r\nwraps its lines\r\nand scrolls them.");
    for (const char *s : {"Bitmap", "Grayscale", "Indexed 16", "Indexed 256", "RGB", "CMYK"})
      SendDlgItemMessage(h, 30, LB_ADDSTRING, 0, (LPARAM)s);
    SendDlgItemMessage(h, 30, LB_SETCURSEL, 2, 0);
    for (const char *s : {"Inches", "Centimetres", "Points", "Pixels"})
      SendDlgItemMessage(h, 40, CB_ADDSTRING, 0, (LPARAM)s);
    SendDlgItemMessage(h, 40, CB_SETCURSEL, 1, 0);
    for (const char *s : {"25%", "50%", "100%", "200%"})
      SendDlgItemMessage(h, 41, CB_ADDSTRING, 0, (LPARAM)s);
    SetDlgItemText(h, 41, "100%");
    for (const char *s : {"TIFF", "Targa", "PCX", "GIF", "JPEG", "BMP"})
      SendDlgItemMessage(h, 42, CB_ADDSTRING, 0, (LPARAM)s);
    SendDlgItemMessage(h, 42, CB_SETCURSEL, 0, 0);
    CheckDlgButton(h, 12, 1);
    CheckDlgButton(h, 14, 2);
    CheckRadioButton(h, 15, 17, 16);
    SendDlgItemMessage(h, 50, STM_SETICON, (WPARAM)LoadIcon(0, IDI_ASTERISK), 0);
    SetScrollRange(GetDlgItem(h, 60), SB_CTL, 0, 100, FALSE);
    SetScrollPos(GetDlgItem(h, 60), SB_CTL, 30, FALSE);
    SetScrollRange(GetDlgItem(h, 61), SB_CTL, 0, 10, FALSE);
    SetScrollPos(GetDlgItem(h, 61), SB_CTL, 7, FALSE);
    return TRUE;
  }
  case WM_DRAWITEM: {
    /* The owner-drawn button: a colour swatch with its caption. */
    auto *di = (DRAWITEMSTRUCT *)lp;
    HBRUSH b = CreateSolidBrush(RGB(0, 128, 128));
    FillRect(di->hDC, &di->rcItem, b);
    DeleteObject(b);
    FrameRect(di->hDC, &di->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
    SetBkMode(di->hDC, TRANSPARENT);
    SetTextColor(di->hDC, RGB(255, 255, 255));
    DrawText(di->hDC, "Owner", -1, &di->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return TRUE;
  }
  case WM_COMMAND:
    if (wp == IDOK || wp == IDCANCEL)
      EndDialog(h, (int)wp);
    return TRUE;
  }
  return FALSE;
}

const BYTE *Template() {
  const lv::ResourceEntry *e = lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(100), RT_DIALOG);
  return e ? (const BYTE *)e->data : nullptr;
}

HWND gFrame = 0;

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&New...\tCtrl+N");
    AppendMenu(file, MF_STRING, 101, "&Open...\tCtrl+O");
    AppendMenu(file, MF_STRING | MF_GRAYED, 102, "&Save\tCtrl+S");
    AppendMenu(file, MF_STRING | MF_CHECKED, 103, "Show &Rulers");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 104, "E&xit");
    AppendMenu(edit, MF_STRING, 200, "&Undo\tCtrl+Z");
    AppendMenu(bar, MF_POPUP, (UINT)file, "&File");
    AppendMenu(bar, MF_POPUP, (UINT)edit, "&Edit");
    AppendMenu(bar, MF_STRING, 300, "&Help");
    SetMenu(h, bar);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

int Script() {
  lv::InputSetFeeder(Feed);
  /* The controls, with the drop-down list open. */
  HWND d = CreateDialogIndirectParam(0, Template(), gFrame, ControlsProc, 0);
  if (!d)
    return 1;
  ShowWindow(d, SW_SHOWNORMAL);
  lvt::RunUntilIdle();
  SetFocus(GetDlgItem(d, 20));
  lvt::RunUntilIdle();
  SendDlgItemMessage(d, 42, CB_SHOWDROPDOWN, TRUE, 0);
  lvt::RunUntilIdle();
  Shot("controls.png");
  SendDlgItemMessage(d, 42, CB_SHOWDROPDOWN, FALSE, 0);
  DestroyWindow(d);
  lvt::RunUntilIdle();

  /* The menu bar with File open, the mouse on Open. */
  SetActiveWindow(gFrame);
  lvt::RunUntilIdle();
  gSteps.push_back([] { Press(VK_MENU); });
  gSteps.push_back([] { Press(VK_DOWN); });
  gSteps.push_back([] { Press(VK_DOWN); });
  gSteps.push_back([] { Shot("menu.png"); });
  gSteps.push_back([] { Press(VK_ESCAPE); });
  gSteps.push_back([] { Press(VK_ESCAPE); });
  lvt::RunUntilIdle();

  /* The file Open dialog over the common dialogs' own sources. */
  char file[260] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = gFrame;
  ofn.lpstrFilter = "C++ sources (*.cpp)\0*.cpp\0Headers (*.h)\0*.h\0All Files (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  std::string dir = std::string("C:") + LV_EXAMPLE_DIR;
  for (char &c : dir)
    if (c == '/')
      c = '\\';
  ofn.lpstrInitialDir = dir.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_SHOWHELP;
  gSteps.push_back([] {
    HWND dlg = GetActiveWindow();
    HWND list = GetDlgItem(dlg, lst1);
    RECT rc;
    SendMessage(list, LB_GETITEMRECT, 1, (LPARAM)&rc);
    ClickAt(list, rc.left + 10, (rc.top + rc.bottom) / 2);
  });
  gSteps.push_back([] { Shot("fileopen.png"); });
  gSteps.push_back([] { Press(VK_ESCAPE); });
  GetOpenFileName(&ofn);

  /* The colour dialog opened in full, a basic colour chosen. */
  COLORREF custom[16];
  for (int i = 0; i < 16; ++i)
    custom[i] = i < 4 ? RGB(60 * i, 200 - 40 * i, 120) : RGB(255, 255, 255);
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = gFrame;
  cc.lpCustColors = custom;
  cc.rgbResult = RGB(255, 128, 0);
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  gSteps.push_back([] { Shot("color.png"); });
  gSteps.push_back([] { Press(VK_ESCAPE); });
  ChooseColor(&cc);

  /* A message box. */
  gSteps.push_back([] { Shot("msgbox.png"); });
  gSteps.push_back([] { Press(VK_RETURN); });
  MessageBox(gFrame, "Save changes to the image \"UNTITLED-1\" before closing?", "Lumivex",
             MB_YESNOCANCEL | MB_ICONQUESTION);
  lv::InputSetFeeder(nullptr);
  return gSaved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
      gOut = argv[++i];
  if (!gOut.empty())
    setenv("LUMIVEX_DISPLAY", "headless", 1);
  std::printf("display: %s\n", lvd::DisplayStart());
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "ControlsFrame";
  RegisterClass(&wc);
  gFrame = CreateWindow("ControlsFrame", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 760, 560,
                        0, 0, 0, nullptr);
  if (!gFrame)
    return 1;
  if (!gOut.empty()) {
    mkdir(gOut.c_str(), 0755);
    return Script();
  }
  const lv::ResourceEntry *e = lv::FindResourceEntry(&lv_module_resources, MAKEINTRESOURCE(100), RT_DIALOG);
  if (!e)
    return 1;
  HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE, e->size);
  std::memcpy(GlobalLock(t), e->data, e->size);
  GlobalUnlock(t);
  int r = DialogBoxIndirectParam(0, t, gFrame, ControlsProc, 0);
  GlobalFree(t);
  return r < 0 ? 1 : 0;
}
