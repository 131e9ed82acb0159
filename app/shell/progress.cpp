/* The progress meter in the status bar. It runs inside the operation's
 * own message: it never dispatches, it only drops pending mouse messages
 * and reads pending keys for Esc. Only the outermost Begin/End pair shows;
 * inner pairs only count. */
#include "progress.h"
#include "status.h"

#include "appinstance.h"
#include "appstate.h"
#include "msgbox.h"
#include "print.h"
#include "tooldisp.h"
#include "uisettings.h"

#include <cstdio>

// Shows the progress of a long operation as a bar and a percentage in the status bar and lets Esc
// cancel it. ProgressBegin sets up the record inside StatusState and takes a device context,
// ProgressStep turns a position into a bar edge and polls for Esc, and ProgressEnd gives back
// capture, font and context. The nesting count in that record decides which Begin and End do this
// work.
short ProgressActive;
short ProgressCountingMode;
short ProgressSuppressed;
short ProgressCancelAll;
LONG ProgressPosMirror;

namespace {

const LONG kDefaultTotal = 100;
const LONG kIntegerPathTotal = 65536;

bool MeterOff() { return !StatusState || !UiSettings.showStatus || ProgressSuppressed; }

void DropMessages(UINT first, UINT last) {
  MSG msg;
  while (PeekMessage(&msg, 0, first, last, PM_REMOVE | PM_NOYIELD)) {
  }
}

// Rounds to the nearest percent: 2 of 3 gives (1 + 200) / 3 = 67. Totals above 65536 go through
// double, because position * 100 could overflow a LONG.
short PercentOf(LONG position, LONG total) {
  if (position == total)
    return 100;
  if (total > kIntegerPathTotal)
    return (short)((double)position / (double)total * 100.0 + 0.5);
  return (short)((total / 2 + position * 100) / total);
}

/* Draws the bar out to edge and, when it changed, the percentage. */
void GrowBar(short edge, short percent) {
  StatusStateRec *s = StatusState;
  StatusProgressRec &p = s->progress;
  // The bar only grows. Inverting a strip a second time would erase it, so just the part beyond
  // the old edge is inverted.
  if (edge <= p.barEdge)
    return;
  RECT growth = {p.barEdge, s->textY, edge, s->height - 2};
  p.barEdge = edge;
  if (!p.dc)
    return;
  if (percent != p.lastPercent) {
    p.lastPercent = percent;
    char format[8];
    if (LoadString(AppInstance, STATUS_IDS_PERCENT, format, sizeof format) <= 0)
      lstrcpy(format, "%d%%");
    snprintf(s->percentText, sizeof s->percentText, format, percent);
    StatusDrawText(p.dc, s->textX, s->percentText, &s->percentExtent);
  }
  InvertRect(p.dc, &growth);
}

/* Esc, or Shift+Esc, among the pending keys, which are consumed. */
void ReadEscape() {
  StatusProgressRec &p = StatusState->progress;
  MSG msg;
  while (PeekMessage(&msg, 0, WM_KEYDOWN, WM_SYSDEADCHAR, PM_REMOVE | PM_NOYIELD)) {
    if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) && msg.wParam == VK_ESCAPE) {
      p.cancelled = 1;
      // GetKeyState follows the messages already taken from the queue, so Shift is read as it was
      // at this Esc.
      if (GetKeyState(VK_SHIFT) < 0)
        ProgressCancelAll = 1;
    }
  }
}

} // namespace

void ProgressBegin(LPCSTR message, LONG total, BOOL escAllowed) {
  if (MeterOff() || !IsWindow(AppStatusWindow))
    return;
  StatusStateRec *s = StatusState;
  StatusProgressRec &p = s->progress;
  if (!AppIsActive)
    escAllowed = FALSE;
  p.escAllowed = escAllowed ? 1 : 0;
  p.cancelled = 0;
  if (++p.nesting != 1)
    return;
  if (!PrintJob.printing)
    p.oldCapture = SetCapture(AppStatusWindow);
  // textSaved is set when the last meter ended without restoring; savedText then still holds the
  // text from before it and must not be overwritten.
  if (!p.textSaved)
    lstrcpyn(p.savedText, s->messageText, sizeof p.savedText);
  // A total of zero or less becomes 100, which also keeps PercentOf from dividing by zero.
  p.total = total <= 0 ? kDefaultTotal : total;
  p.position = ProgressPosMirror = 0;
  p.barEdge = (short)(s->percentWidth + 2);
  p.lastPercent = 0;
  p.escHint = p.escAllowed;
  s->percentText[0] = 0;
  if (s->layout != STATUS_LAYOUT_PROGRESS) {
    p.savedLayout = s->layout;
    StatusSetLayout(STATUS_LAYOUT_PROGRESS);
  }
  StatusShowText(message);
  s->progressActive = ProgressActive = 1;
  StatusHookBusy(0);
  // Painted at once, since no WM_PAINT is dispatched while the operation runs.
  UpdateWindow(AppStatusWindow);
  p.dc = GetDC(AppStatusWindow);
  if (p.dc) {
    SetBkColor(p.dc, s->face);
    p.oldFont = (HFONT)SelectObject(p.dc, s->font);
  }
}

short ProgressSetTotal(LONG total) {
  if (!StatusState)
    return 0;
  StatusProgressRec &p = StatusState->progress;
  // Refused once a step has advanced the position, as the bar already drawn cannot shrink to a new
  // scale.
  if (p.nesting <= 0 || total <= 0 || p.position > 0)
    return 0;
  p.total = total;
  return 1;
}

short ProgressStep(LONG position) {
  if (MeterOff())
    return 0;
  StatusStateRec *s = StatusState;
  StatusProgressRec &p = s->progress;
  if (p.nesting <= 0)
    return 0;
  // An inner pair knows nothing of the outer total, so its steps ignore their argument and advance
  // the position by one.
  if (ProgressCountingMode || p.nesting != 1)
    position = p.position + 1;
  if (position >= p.total)
    position = p.total;
  p.position = ProgressPosMirror = position;
  short percent = PercentOf(position, p.total);
  short edge;
  if (percent == 100)
    edge = (short)(s->width - 2);
  else
    edge = (short)((LONG)(s->width - s->percentWidth - 4) * percent / 100 + s->percentWidth + 2);
  GrowBar(edge, percent);
  // Without Esc, pending mouse and key messages stay in the queue.
  if (!p.escAllowed)
    return 0;
  DropMessages(WM_MOUSEMOVE, WM_MBUTTONDBLCLK);
  if (p.cancelled)
    return 1;
  // Cleared before each poll; after a cancel the return above keeps Shift+Esc readable.
  ProgressCancelAll = 0;
  ReadEscape();
  return p.cancelled;
}

/* The count always comes down, so that a meter begun before the bar was
 * hidden or the meter suppressed still ends; only the drawing is skipped
 * then. */
void ProgressEnd(BOOL restoreText) {
  StatusStateRec *s = StatusState;
  if (!s || s->progress.nesting <= 0)
    return;
  StatusProgressRec &p = s->progress;
  if (--p.nesting > 0)
    return;
  if (!PrintJob.printing) {
    if (p.oldCapture)
      SetCapture(p.oldCapture);
    else
      ReleaseCapture();
  }
  p.oldCapture = 0;
  bool draw = !MeterOff() && IsWindow(AppStatusWindow);
  // A cancelled bar stays where it stopped.
  if (draw && !p.cancelled)
    GrowBar((short)(s->width - 2), 100);
  s->progressActive = ProgressActive = 0;
  // Released even when nothing may be drawn any more, with the old font selected back first.
  if (p.dc) {
    SelectObject(p.dc, p.oldFont);
    ReleaseDC(AppStatusWindow, p.dc);
    p.dc = 0;
  }
  if (restoreText) {
    lstrcpyn(s->messageText, p.savedText, sizeof s->messageText);
    p.escHint = 0;
    s->messageId = 0;
    StatusSetLayout(ModalDepth > 0 ? p.savedLayout : STATUS_LAYOUT_IDLE);
    if (draw)
      UpdateWindow(AppStatusWindow);
  } else if (draw) {
    s->percentText[0] = 0;
    HDC dc = GetDC(AppStatusWindow);
    StatusDrawText(dc, s->textX, s->percentText, &s->percentExtent);
    ReleaseDC(AppStatusWindow, dc);
  }
  p.textSaved = restoreText ? 0 : 1;
  // Keys typed during the run are discarded, releases included, so they cannot act as commands
  // afterwards.
  DropMessages(WM_KEYDOWN, WM_SYSDEADCHAR);
  ToolReadKeyStates();
  StatusHookBusy(1);
}
