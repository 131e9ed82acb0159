/* The Open dialog's preview panel (class OpenView1, control 111): it holds
 * the canvas (OpenPaint1) in its first window word and, while there is no
 * image to show, paints why: several names, no name, a file no plug-in
 * knows or one without a main image. */
#include "fopendlg.h"

#include "appinstance.h"
#include "files.h"

namespace {

// Registers the panel and canvas window classes, creates the canvas as a child of the panel and
// paints the panel's text. Creation stores the canvas handle in the panel's window word 0, from
// which the canvas lookup, the crop-frame toggle and the panel's destruction read it back. The
// text is chosen anew from FileOpenDlg at each message paint, so nothing here has to remember it.
// Both classes must be registered before a dialog that uses them is created.
const char kPanelClass[] = "OpenView1", kCanvasClass[] = "OpenPaint1";
const UINT kIdsMultiple = 5542, kIdsSelect = 5506, kIdsUnknown = 6043, kIdsNoMain = 6044;

/* The panel's message id, 0 for none. */
UINT MessageId() {
  const FileOpenDlgRec &d = FileOpenDlg;
  if (d.nameCount > 1)
    return kIdsMultiple;
  if (d.nameCount == 1)
    return 0;
  switch (d.messageState) {
  case FOD_MSG_SELECT: return kIdsSelect;
  case FOD_MSG_UNKNOWN: return kIdsUnknown;
  case FOD_MSG_NOMAIN: return kIdsNoMain;
  default: return 0;
  }
}

LRESULT OnCreate(HWND panel) {
  // Without WS_VISIBLE and with no size, the canvas stays hidden until FileLoadPreview places and
  // shows it.
  HWND canvas = CreateWindow(kCanvasClass, "", WS_CHILD, 0, 0, 0, 0, panel, (HMENU)1, AppInstance, nullptr);
  if (!canvas)
    return -1;
  SetWindowWord(panel, 0, (WORD)canvas);
  ShowWindow(panel, SW_SHOW);
  return 0;
}

void OnPaint(HWND panel) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(panel, &ps);
  if (!FilePreviewState.buttonShown && FilePreviewState.messageMode)
    FilePreviewMessage(dc, panel);
  EndPaint(panel, &ps);
}

} // namespace

short FileRegisterPreviewClasses(void) {
  WNDCLASS wc = {};
  if (GetClassInfo(AppInstance, kPanelClass, &wc) && GetClassInfo(AppInstance, kCanvasClass, &wc))
    return 1;
  // GetClassInfo may have filled wc from an existing class, so its leftovers are cleared before
  // registering.
  wc = WNDCLASS{};
  wc.lpfnWndProc = WNDPROCOPENVIEW;
  wc.cbWndExtra = 4;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  wc.lpszClassName = kPanelClass;
  wc.style = CS_GLOBALCLASS;
  if (!RegisterClass(&wc))
    return 0;
  wc.lpfnWndProc = WNDPROCOPENPAINT;
  wc.cbWndExtra = 0;
  wc.hbrBackground = 0;
  wc.lpszClassName = kCanvasClass;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  if (!RegisterClass(&wc)) {
    // Both classes or neither: a panel class left behind would make the next call's RegisterClass
    // fail.
    UnregisterClass(kPanelClass, AppInstance);
    return 0;
  }
  return 1;
}

HWND FilePreviewCanvas(HWND dialog) {
  HWND panel = GetDlgItem(dialog, FOD_PANEL);
  return panel ? (HWND)GetWindowWord(panel, 0) : 0;
}

void FilePreviewMessage(HDC dc, HWND panel) {
  RECT client;
  GetClientRect(panel, &client);
  int a = client.bottom / 6, b = client.right / 6;
  RECT ground = {b - 4, a - 4, client.right - b + 4, client.bottom - a + 4};
  // Filled before the id is looked up, so an old text is wiped even when no new one follows.
  FillRect(dc, &ground, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  UINT id = MessageId();
  char text[80];
  if (!id || !LoadString(AppInstance, id, text, sizeof text))
    return;
  RECT box = {b, a, client.right - b, client.bottom - a};
  RECT need = box;
  HGDIOBJ font = SelectObject(dc, (HFONT)SendMessage(GetParent(panel), WM_GETFONT, 0, 0));
  DrawText(dc, text, -1, &need, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  int top = a + ((box.bottom - box.top) - (need.bottom - need.top)) / 2;
  // With a at 15 and a box 60 high, text 20 high starts at 35; text 80 high would start at 5 and
  // is held at 15.
  box.top = top > a ? top : a;
  int mode = SetBkMode(dc, TRANSPARENT);
  DrawText(dc, text, -1, &box, DT_CENTER | DT_WORDBREAK);
  SetBkMode(dc, mode);
  SelectObject(dc, font);
}

void FileToggleCropFrame(HWND dialog, int panel) {
  HWND p = GetDlgItem(dialog, panel);
  if (HWND canvas = p ? (HWND)GetWindowWord(p, 0) : 0)
    SendMessage(canvas, WM_COMMAND, FOD_CMD_CROPFRAME, 0);
}

LRESULT CALLBACK WNDPROCOPENVIEW(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    return OnCreate(panel);
  case WM_PAINT:
    OnPaint(panel);
    return 0;
  case WM_DESTROY:
    // Frees the display copy and its palette only; the loaded block stays until
    // FileFreeLoadedPreview.
    FilePreviewPaint((HWND)GetWindowWord(panel, 0), 0, 0, 0, TRUE);
    return 0;
  default:
    return DefWindowProc(panel, message, wParam, lParam);
  }
}
