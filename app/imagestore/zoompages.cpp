/* The ribbon pages of the zoom tool (dialog 485) and the hand tool
 * (dialog 484), and the zoom slider they share with the active view: the
 * slider's value is 0 for 1:1, n - 1 for n:1 and 1 - n for 1:n, and
 * moving it runs the zoom command of that ratio. */
#include "paint.h"
#include "zoomcmd.h"

#include "../res/resource.h"
#include "fullscreen.h"
#include "msgbox.h"
#include "progstandins.h"
#include "standins.h"
#include "tooldisp.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

#include <kvui.h>

#include <cstdlib>

// Keeps the page controls, ZoomToolOptions and the active view's zoom in step. A change made on
// the zoom page goes through ZoomCommandItem to ZoomSliderChanged, which turns the slider position
// into a zoom command for the active view. The other way, ZoomUpdateControls reads the view's zoom
// back into the spin button, slider, ratio text and magnifier. The two handles are set at
// WM_INITDIALOG and cleared at WM_DESTROY, and the slider code tests ZoomPageDialog before
// touching a control, since a view can change zoom with no page open.
HWND ZoomPageDialog, HandPageDialog;

namespace {

enum { kMsgNotNumber = 2003, kMsgRange = 2004 };
// Slider range while there is no view to ask: 1:16 up to 16:1.
const short kNoViewLow = -15, kNoViewHigh = 15;

/* Set while the slider's own change runs: the ratio text waits. */
BOOL gSliderBusy;

void SetCheck(HWND dialog, int item, BOOL on) { SendDlgItemMessage(dialog, item, KVBM_SETCHECK, on ? 1 : 0, 0); }
BOOL GetCheck(HWND dialog, int item) { return SendDlgItemMessage(dialog, item, KVBM_GETCHECK, 0, 0) != 0; }

HWND Slider(HWND dialog) { return GetDlgItem(dialog, IDC_ZOOMSLIDER); }

/* The ratio of a slider value. */
void Ratio(short value, int *left, int *right) {
  *left = value >= 0 ? value + 1 : 1;
  *right = value >= 0 ? 1 : 1 - value;
}

/* The two checks mean nothing to the magnifier. */
void ShowMode(HWND dialog) {
  // The three mode buttons must have consecutive ids in the order of the mode values 0 to 2;
  // ZoomCommandItem relies on the same order.
  for (int i = 0; i < 3; i++)
    SendDlgItemMessage(dialog, IDC_ZOOMMODEIN + i, KVIBM_SETSTATE, ZoomToolOptions.mode == i ? 1 : 0, 0);
  BOOL checks = ZoomToolOptions.mode != ZOOM_TOOL_MAGNIFIER;
  EnableWindow(GetDlgItem(dialog, IDC_ZOOMALIGN), checks);
  EnableWindow(GetDlgItem(dialog, IDC_ZOOMADJUST), checks);
}

// The magnifier is opened or destroyed only when the mode really changes into or out of magnifier
// mode; choosing the current mode again just refreshes the buttons.
void SetMode(HWND dialog, short mode) {
  short was = ZoomToolOptions.mode;
  ZoomToolOptions.mode = mode;
  ShowMode(dialog);
  if (mode == ZOOM_TOOL_MAGNIFIER && was != mode)
    ZoomShowMagnifierAt(FALSE, POINT{0, 0});
  else if (mode != ZOOM_TOOL_MAGNIFIER && was == ZOOM_TOOL_MAGNIFIER)
    ZoomDestroyMagnifier();
}

/* 1:1 on the active view, restored from iconic first. */
HWND ActualView(void) {
  HWND view = ViewActiveWindow();
  if (!view || !IsWindow(view))
    return 0;
  if (IsIconic(view))
    ShowWindow(view, SW_RESTORE);
  ZoomCommand(view, ZOOM_CMD_ACTUAL);
  // The call fills both limits whether wanted or not; here only its refresh of the controls
  // matters.
  short low, high;
  ZoomUpdateControls(&low, &high);
  return view;
}

void FitView(void) {
  HWND view = ViewActiveWindow();
  if (!view || !IsWindow(view))
    return;
  // Restored before the fit is worked out, because ZoomFitEnlargeRange measures the frame from the
  // window as it stands.
  if (IsZoomed(view))
    ShowWindow(view, SW_RESTORE);
  ViewZoomToFit(view);
}

BOOL ZoomInit(HWND dialog) {
  // Set before anything else: ZoomUpdateControls below fills the slider and ratio only through
  // this handle.
  ZoomPageDialog = dialog;
  SetDlgItemInt(dialog, IDC_ZOOMINCREMENT, ZoomToolOptions.increment, FALSE);
  // The last argument packs the value in the low word and the id of the field it belongs to in the
  // high word.
  SETSPINBUTTONATTR(GetDlgItem(dialog, IDC_ZOOMINCSPIN), 1, 4, MAKELONG(ZoomToolOptions.increment, IDC_ZOOMINCREMENT));
  ShowMode(dialog);
  SetCheck(dialog, IDC_ZOOMALIGN, ZoomToolOptions.alignAll);
  SetCheck(dialog, IDC_ZOOMADJUST, ZoomToolOptions.adjustWindow);
  short low, high;
  ZoomUpdateControls(&low, &high);
  return TRUE;
}

/* A change of the increment field moves its spin button (which writes
 * the field again only when its value changes). */
void IncrementChanged(HWND dialog) {
  short value;
  // Runs on every edit, so an empty or out-of-range entry is passed over silently and the old
  // increment stays in force.
  if (!ZoomReadIntField(dialog, IDC_ZOOMINCREMENT, 1, 4, &value, FALSE))
    return;
  ZoomToolOptions.increment = value;
  HWND spin = GetDlgItem(dialog, IDC_ZOOMINCSPIN);
  if (GETSPINBUTTONATTR(spin, nullptr, nullptr, nullptr) != value)
    SETSPINBUTTONATTR(spin, 1, 4, MAKELONG(value, IDC_ZOOMINCREMENT));
}

BOOL ZoomCommandItem(HWND dialog, WORD item, WORD notify) {
  switch (item) {
  case IDC_ZOOMMODEIN:
  case IDC_ZOOMMODEOUT:
  // The distance from the first button's id is the mode number.
  case IDC_ZOOMMODEMAG: SetMode(dialog, (short)(item - IDC_ZOOMMODEIN)); return TRUE;
  case IDC_ZOOMALIGN: ZoomToolOptions.alignAll = GetCheck(dialog, item); return TRUE;
  case IDC_ZOOMADJUST: ZoomToolOptions.adjustWindow = GetCheck(dialog, item); return TRUE;
  // ZOOM_SLIDER_MOVED stands in the dialog argument to tell a slider move from an edit of the
  // ratio field.
  case IDC_ZOOMSLIDER: ZoomSliderChanged(ZOOM_SLIDER_MOVED, IDC_ZOOMSLIDER); return TRUE;
  case IDC_ZOOMRATIOFIELD:
    if (notify == EN_CHANGE)
      ZoomSliderChanged(dialog, IDC_ZOOMRATIOFIELD);
    return TRUE;
  case IDC_ZOOMINCREMENT:
    if (notify == EN_CHANGE)
      IncrementChanged(dialog);
    return TRUE;
  case IDOK: {
    short value;
    // Here a bad entry is reported, unlike during typing.
    if (ZoomReadIntField(dialog, IDC_ZOOMINCREMENT, 1, 4, &value, TRUE))
      ZoomToolOptions.increment = value;
    return TRUE;
  }
  case IDC_ZOOMACTUAL:
    if (HWND view = ActualView())
      ZoomAfterActualView(view);
    return TRUE;
  case IDC_ZOOMFIT: FitView(); return TRUE;
  default: return FALSE;
  }
}

/* A view was activated: the controls follow, the magnifier moves to it. */
void ZoomActivated(void) {
  short low, high;
  ZoomUpdateControls(&low, &high);
  if (ZoomToolOptions.mode == ZOOM_TOOL_MAGNIFIER)
    ZoomShowMagnifierAt(FALSE, POINT{0, 0});
}

void ZoomPageGone(void) {
  // The magnifier outlives the page as long as the zoom tool is still the current one.
  if (ToolGetCurrent() != TOOL_ZOOM)
    ZoomDestroyMagnifier();
  ZoomPageDialog = 0;
}

} // namespace

// Turns the view's largest factors into slider values: maxMagnify 8 and maxReduce 4 give -3 to 7.
// If either stored factor is below 1, both are worked out again from the image size. Without a
// view that can be locked the fixed range stays.
void ZoomGetLimits(short FAR *minimum, short FAR *maximum) {
  *minimum = kNoViewLow;
  *maximum = kNoViewHigh;
  HWND view = ViewActiveWindow();
  LPVIEWRECORD v = view ? ViewLock(view) : nullptr;
  if (!v)
    return;
  short magnify = v->maxMagnify, reduce = v->maxReduce;
  ViewUnlock(view);
  if (magnify < 1 || reduce < 1)
    ZoomLimits(ViewGetInfo(view, 1), ViewGetInfo(view, 2), &magnify, &reduce);
  *minimum = (short)(1 - reduce);
  *maximum = (short)(magnify - 1);
}

void ZoomUpdateControls(short FAR *minimum, short FAR *maximum) {
  ZoomGetLimits(minimum, maximum);
  HWND view = ViewActiveWindow();
  if (view && !IsWindow(view))
    view = 0;
  // Without a view the controls show 1:1, and the slider is disabled below, as it is for an iconic
  // view.
  short value = view ? ZoomLevel(view) : 0;
  if (ZoomPageDialog && IsWindow(ZoomPageDialog)) {
    HWND slider = Slider(ZoomPageDialog);
    EnableWindow(slider, view && !IsIconic(view));
    SETSPINBUTTONATTR(GetDlgItem(ZoomPageDialog, IDC_ZOOMRATIOSPIN), *minimum, *maximum,
                      MAKELONG(value, IDC_ZOOMRATIOFIELD));
    SETSLIDERRANGE(slider, *minimum, *maximum);
    SETSLIDERPOS(slider, 0, value, 0);
    // During a slider move ZoomSliderChanged writes the text itself once the command is done.
    if (!gSliderBusy)
      ZoomShowRatio(ZoomPageDialog);
  }
  if (ZoomToolOptions.mode != ZOOM_TOOL_MAGNIFIER || !ZoomMagnifier.window || !view)
    return;
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  // A magnifier belongs to the view zoom it was opened at: after a change of mode or factor it is
  // destroyed and opened anew, otherwise only placed again.
  if (ViewGetInfo(view, 8) != ZoomMagnifier.viewMode || ViewGetInfo(view, 9) != ZoomMagnifier.viewFactor) {
    ZoomDestroyMagnifier();
    ZoomShowMagnifierAt(FALSE, POINT{0, 0});
  } else {
    ZoomPlaceMagnifier(2, canvas);
  }
}

// Reads the slider, not the view, so the position must be set first: 3 shows " (4:1)" and -3 shows
// " (1:4)".
void ZoomShowRatio(HWND dialog) {
  HWND slider = Slider(dialog);
  if (!slider)
    return;
  int left, right;
  Ratio(GETSLIDERPOS(slider, 0), &left, &right);
  char text[32];
  wsprintf(text, " (%d:%d)", left, right);
  SetDlgItemText(dialog, IDC_ZOOMRATIO, text);
}

void ZoomSliderChanged(HWND dialog, short item) {
  if (!ZoomPageDialog || !IsWindow(ZoomPageDialog))
    return;
  short low, high;
  ZoomGetLimits(&low, &high);
  if (dialog != ZOOM_SLIDER_MOVED) {
    short value;
    // The ratio field takes a slider value, not a ratio. A valid one moves the spin button, slider
    // and text; this branch itself sends no zoom command.
    if (ZoomReadIntField(dialog, item, low, high, &value, FALSE)) {
      HWND spin = GetDlgItem(dialog, IDC_ZOOMRATIOSPIN);
      // Setting the spin button only when it differs keeps an edit from being written back into
      // the field being typed in.
      if (GETSPINBUTTONATTR(spin, nullptr, nullptr, nullptr) != value)
        SETSPINBUTTONATTR(spin, low, high, MAKELONG(value, IDC_ZOOMRATIOFIELD));
      SETSLIDERPOS(Slider(dialog), 0, value, 0);
      ZoomShowRatio(dialog);
    }
    return;
  }
  HWND view = ViewActiveWindow();
  if (!view || !IsWindow(view))
    return;
  short value = GETSLIDERPOS(Slider(ZoomPageDialog), 0);
  // Commands are numbered by factor, so the slider value is shifted by one: 3 gives ZOOM_CMD_IN +
  // 4 and -3 gives ZOOM_CMD_OUT + 4.
  WORD command = value == 0  ? (WORD)ZOOM_CMD_ACTUAL
                 : value > 0 ? (WORD)(ZOOM_CMD_IN + 1 + value)
                             : (WORD)(ZOOM_CMD_OUT + 1 - value);
  gSliderBusy = TRUE;
  ZoomCommand(view, command);
  gSliderBusy = FALSE;
  ZoomShowRatio(ZoomPageDialog);
  // The mode and factor are read after the command, so the window is sized for the zoom the view
  // really reached. Other views are aligned last, to the finished state.
  if (ZoomToolOptions.adjustWindow && !ViewFullScreenViewOnly())
    ZoomFitWindow(view, ViewGetInfo(view, 8), ViewGetInfo(view, 9), ViewGetInfo(view, 1), ViewGetInfo(view, 2));
  if (ZoomToolOptions.alignAll)
    ZoomSyncViews(view, FALSE);
}

// Returns 1 and writes *place only for a whole number within the inclusive range; otherwise *place
// keeps its old value. Blanks around the number are allowed, but an empty field or "3x" is
// refused.
short ZoomReadIntField(HWND dialog, short item, short minimum, short maximum, short FAR *place, BOOL report) {
  char text[32];
  GetDlgItemText(dialog, item, text, sizeof text);
  char *end = nullptr;
  long value = strtol(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t'))
    end++;
  BOOL number = end && end != text && *end == 0;
  // Compared as a long before narrowing: 65538 cut to a short would become 2 and pass as an
  // increment.
  if (number && value >= minimum && value <= maximum) {
    *place = (short)value;
    return 1;
  }
  if (report) {
    if (number)
      MsgBoxById(dialog, kMsgRange, minimum, maximum);
    else
      MsgBoxById(dialog, kMsgNotNumber, 0, 0);
    HWND field = GetDlgItem(dialog, item);
    SetFocus(field);
    // Start 0 and end -1 select the whole text, so the next key replaces the refused entry.
    SendMessage(field, EM_SETSEL, 0, MAKELONG(0, -1));
  }
  return 0;
}

BOOL CALLBACK ZoomToolPage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return ZoomInit(dialog);
  // The item id comes in wParam and the notification code in the high word of lParam.
  case WM_COMMAND: return ZoomCommandItem(dialog, (WORD)wParam, HIWORD(lParam));
  case WM_MDIACTIVATE: ZoomActivated(); return TRUE;
  case WM_DESTROY: ZoomPageGone(); return FALSE;
  default: return FALSE;
  }
}

BOOL CALLBACK HandToolPage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    HandPageDialog = dialog;
    SetCheck(dialog, IDC_HANDALIGN, HandToolAlignAll);
    return TRUE;
  case WM_COMMAND:
    switch ((WORD)wParam) {
    case IDC_HANDALIGN: HandToolAlignAll = GetCheck(dialog, IDC_HANDALIGN); return TRUE;
    case IDC_HANDACTUAL:
      // The other views are aligned only if there was a view to set to 1:1.
      if (HWND view = ActualView(); view && HandToolAlignAll)
        ZoomSyncViews(view, FALSE);
      return TRUE;
    case IDC_HANDFIT: FitView(); return TRUE;
    default: return FALSE;
    }
  case WM_DESTROY: HandPageDialog = 0; return FALSE;
  default: return FALSE;
  }
}
