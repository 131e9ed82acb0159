/* The splash screen and About box. The picture is a document for as long
 * as the dialog is up: LVLOGO.TIF of the program directory opened without
 * a window, or a 240 x 214 RGB image whose left 204 columns hold the
 * colour pickers' spectrum. At start a countdown of three 600 ms ticks
 * keeps clicks and keys from closing it; then bitmap 251 replaces the
 * plate of bitmap 252 and any click or key (through the keyboard hook)
 * closes it. A second instance announcing itself closes it at once. */
#include "splash.h"

#include "appinit.h"
#include "appinstance.h"
#include "appstate.h"
#include "cmdline.h"
#include "color.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "fopen.h"
#include "inipaths.h"
#include "lvhelp.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "standins.h"
#include "status.h"
#include "strslots.h"
#include "tuneeng.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "docstandins.h"
#include "render.h"
#include "view.h"
#include "viewwnd.h"

// Runs one modal dialog in two modes over a picture document that lives just for that run:
// AppShowSplash makes gDoc, DlgProcSplash sizes, paints and closes the dialog, and AppShowSplash
// closes the document once the dialog has returned. In start-up mode the first paint starts a
// timer, and a gCountdown other than 0 holds back clicks and keys until OnTimer clears it. In
// About mode the countdown is 0 from the start. gFromFile, set while the picture is made, decides
// which texts are drawn.
short AppSplashMode = SPLASH_STARTUP;
HWND AppSplashWindow;
BOOL SplashShowsImage;

namespace {

const WORD kTimer = 888;
const UINT kTickMs = 600, kDebugTickMs = 100;
const short kTicks = 5;
// The least width keeps the plate of AppSplashBitmapRect inside the dialog: the plate's right edge
// lies 482 pixels from the picture's left edge, so the 240-pixel spectrum is laid out as if it
// were 486 wide.
const int kSpectrumWidth = 240, kSpectrumHeight = 214, kSpectrumFilled = 204, kLeastWidth = 486;
const UINT kPictureName = 401;
const int kTitle = 122, kVersion = 123, kNotFound = 125;
const WORD kAnnounceLow = 13406, kAnnounceHigh = 14;

short gDoc = -1;
BOOL gFromFile;
short gCountdown;
BOOL gTimerStarted;

BOOL Narrow() { return AppScreen.width < 800; }

void Register(HWND dialog, BOOL on) { LVMISC(LVM_FORWARD, on ? 1 : 0, (WORD)dialog, 0); }

// The state is cleared before EndDialog, so SplashIsUp answers FALSE from here on. The capture
// given back is the one OnPaint takes.
void Close(HWND dialog) {
  ReleaseCapture();
  AppSplashWindow = 0;
  SplashShowsImage = FALSE;
  EndDialog(dialog, 1);
}

void PictureSize(int *w, int *h) {
  short image = DocGetAttr(gDoc, 16);
  *w = image > 0 ? BufGetInfo(image, 1) : 0;
  *h = image > 0 ? BufGetInfo(image, 2) : 0;
}

/* The picture document, -1 when there is none. */
short MakePicture(void) {
  char path[INI_PATH_MAX];
  LPCSTR name = SlotText(kPictureName);
  if (lstrlen(IniPaths.programDir) + 1 + lstrlen(name) >= INI_PATH_MAX)
    return -1;
  wsprintf(path, "%s\\%s", (LPSTR)IniPaths.programDir, (LPSTR)name);
  OFSTRUCT of;
  if (OpenFile(path, &of, OF_EXIST) != HFILE_ERROR) {
    gFromFile = TRUE;
    short doc = FileOpenByName(AppFrameWindow, OPEN_ROAD_DOCCOPY, path);
    return doc > 0 ? doc : (short)-1;
  }
  gFromFile = FALSE;
  short doc = DocCreateWithBuffer(24, kSpectrumWidth, kSpectrumHeight, 1, 4, 0, 72.0f, 72.0f, 0, DOC_RGB);
  if (doc <= 0)
    return -1;
  const BYTE black[4] = {0, 0, 0, 0};
  short image = DocGetAttr(doc, 16);
  BufFill(image, black);
  short spectrum = TuneBuildSpectrumImage(0, kSpectrumFilled, kSpectrumHeight, FALSE);
  if (spectrum > 0) {
    // The spectrum covers columns 0 to 203, and the other 36 stay black. When it cannot be built,
    // the black picture is used as it is.
    BufCopyRect(image, 0, 0, spectrum, 0, 0, kSpectrumFilled, kSpectrumHeight);
    BufFree(spectrum);
  }
  return doc;
}

BOOL OnInit(HWND dialog) {
  AppSplashWindow = dialog;
  SplashShowsImage = AppSplashMode == SPLASH_STARTUP;
  int w, h;
  PictureSize(&w, &h);
  w = w < kLeastWidth ? kLeastWidth : w;
  int grow = Narrow() ? 26 : 34;
  SetWindowPos(dialog, 0, 0, 0, w + grow, h + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  WndCenterPopup(dialog, POPUP_CENTRE);
  if (AppSplashMode == SPLASH_ABOUT)
    Register(dialog, TRUE);
  return TRUE;
}

void OnPaint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  // With the capture, clicks outside the client area can reach the dialog and close it. Close
  // releases it.
  SetCapture(dialog);
  RECT client;
  GetClientRect(dialog, &client);
  FillRect(dc, &client, AppBrushes.black);
  int w, h, pw, ph;
  PictureSize(&pw, &ph);
  w = pw < kLeastWidth ? kLeastWidth : pw;
  h = ph;
  const int m = Narrow() ? 6 : 8, n = Narrow() ? 12 : 16;
  RECT plate = {m, m, 3 * m + w, 3 * m + h};
  FillRect(dc, &plate, AppBrushes.lightGray);
  FrameRect(dc, &plate, AppBrushes.black);
  // The preference is shared, so it is switched off just around this rendering and put back.
  short saved = PrefsBlock.systemPalette;
  PrefsBlock.systemPalette = 0;
  RenderBuffer(dc, (short)n, (short)n, (short)(n + pw), (short)(n + ph), DocGetAttr(gDoc, 36), DocGetAttr(gDoc, 16),
               (HPALETTE)DocGetAttr(gDoc, 15), FALSE);
  PrefsBlock.systemPalette = saved;
  /* The frame's rectangle, grown so that its rings lie round the picture. */
  RECT picture = {n - 2, n - 2, n + pw + 3, n + ph + 3};
  ColorDrawSunkenFrame(&picture, dc);
  if (AppSplashMode == SPLASH_STARTUP)
    AppDrawSplashBitmapA(dc);
  AppDrawSplashText(dialog, dc, n + 270, n + 8);
  EndPaint(dialog, &ps);
  // Starting the timer after the first paint counts the ticks from when the picture is visible,
  // and the flag keeps a later paint from restarting the countdown. If no timer can be had, the
  // count drops to 0 at once; otherwise clicks and keys would stay locked out.
  if (AppSplashMode == SPLASH_STARTUP && !gTimerStarted) {
    gTimerStarted = TRUE;
    gCountdown = kTicks;
    if (!SetTimer(dialog, kTimer, IniPaths.debugMode ? kDebugTickMs : kTickMs, nullptr)) {
      gCountdown = 0;
      Register(dialog, TRUE);
    }
  }
}

void OnTimer(HWND dialog) {
  // The count runs 5, 4, 3: two ticks return here, and the third finds 3 and unlocks closing. That
  // is after about 1,800 ms, or 300 ms in debug mode.
  if (gCountdown-- != 3)
    return;
  AppDrawSplashBitmapB(dialog);
  gCountdown = 0;
  KillTimer(dialog, kTimer);
  Register(dialog, TRUE);
}

void OnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
  // The announcement shares id 2 with the Escape key, so lParam tells them apart. This test comes
  // first because it has to work during the countdown too.
  if (id == 2 && LOWORD(lParam) == kAnnounceLow && HIWORD(lParam) == kAnnounceHigh) {
    KillTimer(dialog, kTimer);
    gCountdown = 0;
    Close(dialog);
  } else if ((id == 1 || id == 2) && gCountdown == 0) {
    Close(dialog);
  }
}

void CloseAfterCountdown(HWND dialog) {
  if (gCountdown == 0)
    Close(dialog);
}

} // namespace

BOOL SplashIsUp(void) { return AppSplashWindow != 0; }

void AppSplashBitmapRect(RECT *rect, short flag) {
  if (flag != 0)
    return;
  const int a = Narrow() ? 12 : 16;
  // a equals the picture offset n in OnPaint, so the plate keeps its place on the picture: (286,
  // 132) to (498, 223) on a screen at least 800 wide, 4 less on a narrower one.
  SetRect(rect, a + 270, a + 116, a + 482, a + 207);
}

void AppDrawSplashBitmapA(HDC dc) {
  HBITMAP bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(252));
  if (!bitmap)
    return;
  RECT r;
  AppSplashBitmapRect(&r, 0);
  BITMAP info;
  GetObject(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, r.left, r.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

// This runs from the timer, outside a paint, so it fetches and releases a window DC of its own.
void AppDrawSplashBitmapB(HWND window) {
  HBITMAP bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(251));
  if (!bitmap)
    return;
  HDC dc = GetDC(window);
  RECT r;
  AppSplashBitmapRect(&r, 0);
  BITMAP info;
  GetObject(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, r.left, r.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  DeleteObject(bitmap);
}

// A built picture gets three lines in white, since its ground is black there: from y = 24 with a
// line height of 16 the result is 72. With a picture file and debugValue 0 nothing is drawn and y
// comes back unchanged.
int AppDrawSplashText(HWND dialog, HDC dc, int x, int y) {
  SetBkMode(dc, TRANSPARENT);
  if (!gFromFile)
    SetTextColor(dc, RGB(255, 255, 255));
  TEXTMETRIC tm;
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(dc, &tm);
  const int line = tm.tmHeight;
  auto draw = [&](int id) {
    char text[128];
    int n = GetDlgItemText(dialog, id, text, sizeof text);
    TextOut(dc, x, y, text, n);
    y += line;
  };
  if (!gFromFile || IniPaths.debugValue != 0) {
    draw(kTitle);
    draw(kVersion);
  }
  if (!gFromFile)
    draw(kNotFound);
  SelectObject(dc, old);
  return y;
}

BOOL CALLBACK DlgProcSplash(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    return OnInit(dialog);
  case WM_PAINT:
    OnPaint(dialog);
    return TRUE;
  case WM_TIMER:
    OnTimer(dialog);
    return TRUE;
  case WM_MOUSEMOVE:
    // Windows sends no WM_SETCURSOR while the mouse is captured, so the arrow is set here.
    SetCursor(LoadCursor(0, IDC_ARROW));
    return TRUE;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_NCLBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
  case WM_NCMBUTTONDOWN:
  case WM_KEYDOWN:
    CloseAfterCountdown(dialog);
    return TRUE;
  case WM_COMMAND:
    OnCommand(dialog, wParam, lParam);
    return TRUE;
  case WM_DESTROY:
    Register(dialog, FALSE);
    return FALSE;
  }
  return FALSE;
}

void AppShowSplash(void) {
  if (!AppIsActive || !AppSplashEnabled)
    return;
  gTimerStarted = FALSE;
  // Set before the dialog exists, so that a key arriving ahead of the first paint cannot close the
  // start-up splash.
  gCountdown = AppSplashMode == SPLASH_STARTUP ? kTicks : 0;
  gDoc = MakePicture();
  if (gDoc <= 0) {
    gDoc = -1;
    return;
  }
  // The program may have become inactive while the picture was made. No dialog runs then, so the
  // document has to be closed here.
  if (!AppIsActive) {
    DocClose(gDoc);
    gDoc = -1;
    return;
  }
  DlgRunModal(AppInstance, 102, AppFrameWindow, DlgProcSplash);
  DocClose(gDoc);
  gDoc = -1;
  if (DisplayClass == DISP_PALETTE && PrefsBlock.systemPalette)
    ViewInvalidateAll();
  if (HWND view = ViewActiveWindow())
    ViewActivate(view, VIEW_ACTIVATE);
  else
    StatusSetResolution(0, 0);
  ColorInvalidateFbWindow();
}
