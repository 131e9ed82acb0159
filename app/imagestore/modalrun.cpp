/* Stand-in for the modal dialog runner of the application shell: the
 * dialog runs with DialogBoxParam over the owner it is given, through a
 * common procedure that gives it the light grey ground of the program's
 * dialogs and passes everything else to the caller's procedure. The
 * runner's memory guard, modal flags, status hint and choice of owner
 * come with the real one. */
#include "modalrun.h"

WORD HelpContext;

namespace {

/* The callers' procedures of the open dialogs, outermost first; a slot
 * whose dialog is 0 belongs to the dialog being made, whose first message
 * names it. */
struct Running {
  HWND dialog;
  DLGPROC proc;
};
constexpr int kSlots = 10;
Running gRunning[kSlots];
int gOpen;

DLGPROC ProcOf(HWND dialog) {
  for (int i = gOpen - 1; i >= 0; i--)
    if (gRunning[i].dialog == dialog)
      return gRunning[i].proc;
  if (gOpen > 0 && !gRunning[gOpen - 1].dialog) {
    gRunning[gOpen - 1].dialog = dialog;
    return gRunning[gOpen - 1].proc;
  }
  return nullptr;
}

BOOL CALLBACK CommonDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = ProcOf(dialog);
  if (message == WM_CTLCOLOR) {
    WORD type = HIWORD(lParam);
    if (type == CTLCOLOR_DLG || type == CTLCOLOR_STATIC || type == CTLCOLOR_BTN) {
      SetBkColor((HDC)wParam, RGB(192, 192, 192));
      return (BOOL)GetStockObject(LTGRAY_BRUSH);
    }
    if (type == CTLCOLOR_SCROLLBAR) {
      SetBkColor((HDC)wParam, RGB(255, 255, 255));
      return (BOOL)GetStockObject(WHITE_BRUSH);
    }
  }
  return proc ? proc(dialog, message, wParam, lParam) : FALSE;
}

} // namespace

int DlgRunModal(HINSTANCE instance, int id, HWND owner, DLGPROC proc) {
  if (gOpen == kSlots)
    return 0; /* refused, as the runner refuses an eleventh dialog */
  gRunning[gOpen++] = Running{0, proc};
  int r = DialogBoxParam(instance, MAKEINTRESOURCE(id), owner, CommonDlgProc, 0);
  gOpen--;
  return r;
}
