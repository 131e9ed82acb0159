/* The Painting Options float (dialog 572): a small captioned window
 * showing all five brush quantities of the airbrush or the spray can,
 * whichever record was selected last. It only displays; the ribbon page's
 * button 103 and tool changes show and hide it, a double click on its
 * caption closes it. Its place survives it ([UI] "OptionsFloatPos"). */
#include "brushpage.h"

#include "appinstance.h"
#include "appstate.h"
#include "dlgutil.h"
#include "mainloop.h"
#include "msgbox.h"
#include "paint.h"
#include "status.h"

#include <cstdio>

// Creates, fills and destroys one modeless window that mirrors a tool option record.
// OptionsFloatShow stores the record, makes the window if needed and fills it; OptionsFloatHide
// destroys it, and WM_DESTROY saves its position before Forget clears the shared handles. A
// caption double click does not destroy the window directly but posts a command, which
// ToolOnFloatClosed answers by hiding it.
ToolOptionRecord FAR *OptionsFloatRecord;
BOOL OptionsFloatShown;

namespace {

constexpr int kFloatDialog = 572;
constexpr WORD kFirstItem = 121, kLastItem = 138;
constexpr WORD kFloatFlagWord = 12;

HWND FloatWindow;

void Place(HWND dialog) {
  SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The saved corner is used if it lies inside the frame's client area; a negative or too large
  // coordinate centres the window instead.
  const POINT at = ToolOptionsFloatPos;
  RECT client;
  GetClientRect(AppFrameWindow, &client);
  if (at.x >= 0 && at.y >= 0 && at.x <= client.right && at.y <= client.bottom) {
    RECT own;
    GetWindowRect(dialog, &own);
    MoveWindow(dialog, at.x, at.y, own.right - own.left, own.bottom - own.top, FALSE);
  } else {
    WndCenterPopup(dialog, POPUP_CENTRE);
  }
}

void KeepPosition(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  POINT p = {r.left, r.top};
  ScreenToClient(AppFrameWindow, &p);
  // A corner left of or above the frame's client area is stored as -1, which Place rejects: (-5,
  // 40) is kept as (-1, 40) and the window is centred next time.
  ToolOptionsFloatPos.x = p.x < 0 ? -1 : p.x;
  ToolOptionsFloatPos.y = p.y < 0 ? -1 : p.y;
}

void Init(HWND dialog) {
  if (StatusState && StatusState->font)
    for (WORD id = kFirstItem; id <= kLastItem; id++)
      SendDlgItemMessage(dialog, id, WM_SETFONT, (WPARAM)StatusState->font, 0);
  Place(dialog);
}

void PaintPanel(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT client;
  GetClientRect(dialog, &client);
  RibbonDraw3DFrame(dc, &client, 1);
  EndPaint(dialog, &ps);
}

// Posting lets the double-click message finish before the window is taken down. The command goes
// to the ribbon while there is one, else to the frame.
void Closed(void) {
  if (RibbonState.window)
    PostMessage(RibbonState.window, WM_COMMAND, RIBBON_CMD_FLOAT, 0);
  else
    PostMessage(AppFrameWindow, WM_COMMAND, RIBBON_CMD_FLOAT, 0);
  if (OptionsFloatRecord)
    OptionsFloatRecord->w[kFloatFlagWord] = 0;
}

void Forget(void) {
  FloatWindow = 0;
  ModelessWindows.paintOptions = 0;
  OptionsFloatShown = FALSE;
}

} // namespace

BOOL CALLBACK DLGPROCOPTIONSFLOAT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_DESTROY:
    KeepPosition(dialog);
    // The position is read first, while the window still has its rectangle. The test leaves the
    // shared state alone if another window is the current float.
    if (dialog == FloatWindow)
      Forget();
    return FALSE;
  case WM_PAINT: PaintPanel(dialog); return TRUE;
  case WM_CLOSE: DestroyWindow(dialog); return TRUE;
  case WM_CTLCOLOR:
    if (HIWORD(lParam) == CTLCOLOR_DLG || HIWORD(lParam) == CTLCOLOR_STATIC || HIWORD(lParam) == CTLCOLOR_BTN) {
      // The text background has to match the returned light gray brush, or the labels would show
      // as boxes. A stock brush needs no deletion.
      SetBkColor((HDC)wParam, RGB(192, 192, 192));
      return (BOOL)GetStockObject(LTGRAY_BRUSH);
    }
    return FALSE;
  case WM_NCLBUTTONDBLCLK: Closed(); return TRUE;
  default: return FALSE;
  }
}

void OptionsFloatFill(const ToolOptionRecord FAR *record) {
  if (!record)
    return;
  // The first two values are crossed: w[1] goes to item 121 and w[0] to item 122.
  OptionsFloatSetItem(121, record->w[1]);
  OptionsFloatSetItem(122, record->w[0]);
  OptionsFloatSetItem(123, record->w[2]);
  OptionsFloatSetItem(124, record->w[3]);
  OptionsFloatSetItem(125, record->w[4]);
}

void OptionsFloatSetItem(WORD item, short value) {
  if (FloatWindow)
    SetDlgItemInt(FloatWindow, item, (UINT)(int)value, TRUE);
}

void OptionsFloatShow(ToolOptionRecord FAR *record) {
  OptionsFloatRecord = record;
  if (!FloatWindow && AppFrameWindow) {
    // WM_INITDIALOG runs inside CreateDialog, before FloatWindow is set, so OptionsFloatSetItem
    // would do nothing there; the values are filled in afterwards.
    FloatWindow = CreateDialog(AppInstance, MAKEINTRESOURCE(kFloatDialog), AppFrameWindow,
                               (DLGPROC)DLGPROCOPTIONSFLOAT);
    ModelessWindows.paintOptions = FloatWindow;
  }
  if (!FloatWindow)
    return;
  OptionsFloatShown = TRUE;
  OptionsFloatFill(record);
  ShowWindow(FloatWindow, SW_SHOWNORMAL);
  BringWindowToTop(FloatWindow);
}

void OptionsFloatHide(void) {
  if (FloatWindow && IsWindow(FloatWindow))
    DestroyWindow(FloatWindow);
  // DestroyWindow has already led to Forget through WM_DESTROY; this call also clears a handle
  // whose window no longer exists.
  Forget();
}

HWND OptionsFloatWindow(void) { return FloatWindow; }

void ToolOnFloatClosed(WORD command) {
  if (command != RIBBON_CMD_FLOAT)
    return;
  OptionsFloatHide();
  const short tool = ToolGetCurrent();
  if (tool == TOOL_AIRBRUSH || tool == TOOL_SPRAY)
    if (ToolOptionRecord *rec = ToolOptionsOf(tool))
      rec->w[kFloatFlagWord] = 0;
}
