/* Dialog 444, Threshold: one marker under the histogram graph sets the
 * channel's threshold; the share of pixels below it shows as the Black
 * Ratio; Median and Reset in the option menu; on the adjustment dialog
 * framework with Test views and Preview. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "appinstance.h"
#include "color.h"
#include "doc.h"
#include "inihelpers.h"
#include "msgbox.h"

#include <cstddef>

namespace {

// Keeps one threshold level per channel in TuneLevels[channel][0] and turns each change of it into
// lookup tables. Marker drags, the option menu and the framework's recorded exchange all end in
// ThresholdRebuild, with the ratio, marker and graph brought into line around it.
// TuneThresholdDlgProc offers a message to TuneDlgProc first and handles what that leaves over.
// Window handles and drawing state live in Thr, which Init clears and fills and Destroy releases.
enum : WORD {
  DLG_THRESHOLD = 444, ID_CHANNEL = 81, ID_LEVEL = 121, ID_RATIO = 125, ID_OPTION = 126, ID_CHANNELLABEL = 128,
  ID_BAR = 129, ID_ZOOMIN = 31, ID_ZOOMOUT = 32, ID_GRAPH = 140, ID_FRAME = 402, ID_PLACE = 403, ID_MEDIAN = 405,
  ID_RESET = 427
};
enum : UINT { IDS_RESET = 187, IDS_MEDIAN = 538, IDS_GRAPHCLASS = 529, IDS_THRESHOLDING = 1066 };
enum : WORD { BMP_OPTION_SMALL = 81, BMP_OPTION = 181 };

struct ThresholdDialogState {
  // TRUE while Show fills the controls, so that Channel does not report restored values as a new
  // edit.
  BOOL restoring;
  HWND graph;
  HMENU menu;
  HBITMAP option;
  BOOL optionDown;
} Thr;

// Passed to ThresholdRebuild, TRUE limits the work to table 0.
BOOL Single(void) { return TuneContext.type == DOC_GRAY; }

void Animate(void) {
  if (TuneContext.type != DOC_CMYK)
    AnimateTunePalette();
}

// Call this after TuneLevels and the tables are up to date, as it saves the settings and then
// announces them.
void Changed(void) {
  SaveTuneSettings();
  TuneDlgLiveSettingsChanged();
}

void RepaintGraph(void) {
  if (Thr.graph)
    InvalidateRect(Thr.graph, nullptr, TRUE);
}

void ShowRatio(HWND dialog) {
  const short t = TuneLevels[TuneChannel][0];
  ThresholdShowRatio(dialog, t > 0 ? HistogramSum(0, (short)(t - 1), TuneChannel) : 0,
                     HistogramSum(0, 255, TuneChannel));
}

void EnableZoom(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, ID_ZOOMIN), TuneHistZoom < 16);
  EnableWindow(GetDlgItem(dialog, ID_ZOOMOUT), TuneHistZoom > 1);
}

/* A new threshold of the channel: marker, ratio, tables, graph. */
void SetThreshold(HWND dialog, short t, BOOL moveMarker) {
  // Compared before the store below, so that setting the same level again does not mark the
  // channel as changed.
  if (t != TuneLevels[TuneChannel][0])
    TuneChannelChanged[TuneChannel] = 1;
  TuneLevels[TuneChannel][0] = (BYTE)t;
  // A drag passes FALSE, since the marker already stands where the user put it.
  if (moveMarker)
    TuneBarMoveMarker(dialog, 0, 0, t);
  ShowRatio(dialog);
  ThresholdRebuild(Single());
  RepaintGraph();
  Animate();
}

void Rebuild(HWND) { ThresholdRebuild(Single()); }

// Counterpart of Rebuild in kExchange: it brings the controls into line with the settings and
// builds no tables.
void Show(HWND dialog) {
  Thr.restoring = TRUE;
  SendDlgItemMessage(dialog, ID_CHANNEL, CB_SETCURSEL, TuneViewChannel >= 0 ? 0 : TuneChannel, 0);
  EnableZoom(dialog);
  TuneBarMoveMarker(dialog, 0, 0, TuneLevels[TuneChannel][0]);
  ShowRatio(dialog);
  RepaintGraph();
  Thr.restoring = FALSE;
}

const TUNEFIELD kFields[] = {
    {offsetof(TUNESETTINGS, channel), 6},
    {offsetof(TUNESETTINGS, channelChanged), 10},
    {offsetof(TUNESETTINGS, levels), 20},
};
// The 3 is the length of kFields and has to grow with it.
const TUNEEXCHANGE kExchange = {kFields, 3, IDS_THRESHOLDING, TUNE_CMD_THRESHOLD, Rebuild, Show};

BOOL Init(HWND dialog) {
  Thr = ThresholdDialogState{};
  // Without the graph's window class or the test blocks the dialog ends with 0, the same result as
  // Cancel.
  if (!RegisterLinearMapClass() || !TuneAllocTestBlocks(Single())) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  TuneChannelFromView();
  TuneFillChannelList(dialog, ID_CHANNEL, ID_CHANNELLABEL, FALSE);
  TuneHistZoom = 1;
  EnableZoom(dialog);
  RECT r;
  TuneGetItemClientRect(dialog, ID_OPTION, &r);
  // An item 24 pixels high takes the small picture, one of 25 the large.
  Thr.option = LoadBitmap(AppInstance, MAKEINTRESOURCE(r.bottom - r.top < 25 ? BMP_OPTION_SMALL : BMP_OPTION));
  char text[64];
  if ((Thr.menu = CreatePopupMenu()) != 0) {
    AppendMenu(Thr.menu, MF_STRING, ID_MEDIAN, IniString(IDS_MEDIAN, text, sizeof text));
    AppendMenu(Thr.menu, MF_STRING, ID_RESET, IniString(IDS_RESET, text, sizeof text));
  }
  TuneBarInit(dialog, ID_BAR, 0, &r, TUNE_BAR_HORZ, 0, 255, 1, FALSE, FALSE);
  // Every channel starts at 128, which makes 0..127 black and 128..255 white, and counts as
  // unchanged.
  for (short k = 0; k < TUNE_CHANNELS; k++) {
    TuneLevels[k][0] = 128;
    TuneChannelChanged[k] = 0;
  }
  ThresholdRebuild(Single());
  TuneBarSetMarker(dialog, 0, 0, MAKELONG(ID_LEVEL, 128));
  ShowRatio(dialog);
  // The graph window takes the place and size of the ID_PLACE item.
  TuneGetItemClientRect(dialog, ID_PLACE, &r);
  MapGraphWidth = (short)(r.right - r.left);
  MapGraphHeight = (short)(r.bottom - r.top);
  Thr.graph = CreateWindow(IniString(IDS_GRAPHCLASS, text, sizeof text), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                           r.left, r.top, MapGraphWidth, MapGraphHeight, dialog, (HMENU)ID_GRAPH, AppInstance, 0);
  Animate();
  Changed();
  // A missing window is reported as -64; with the window present, a missing menu or coordinate
  // table is reported as lack of memory.
  if (!Thr.graph || !MapCoordTables || !Thr.menu) {
    ErrShowCode(dialog, Thr.graph ? TUNE_ERR_NOMEM : -64, 0, 0);
    EndDialog(dialog, 0);
  }
  return TRUE;
}

/* The framework validates the dialog in its own WM_PAINT first, so the
 * pictures are drawn through the window's device context. */
void Paint(HWND dialog) {
  HDC dc = GetDC(dialog);
  RECT r;
  TuneGetItemClientRect(dialog, ID_FRAME, &r);
  FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  InflateRect(&r, 1, 1);
  ColorDrawSunkenFrame(&r, dc);
  TuneDrawBarRamp(dialog, dc, ID_BAR, 0, TUNE_BAR_HORZ, 1, &r);
  TuneGetItemClientRect(dialog, ID_OPTION, &r);
  if (Thr.option) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, Thr.option);
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, Thr.optionDown ? NOTSRCCOPY : SRCCOPY);
    // The bitmap has to leave the memory context, or DeleteObject in Destroy could not delete it.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  ReleaseDC(dialog, dc);
  TuneBarSetMarker(dialog, 0, 0, MAKELONG(ID_LEVEL, TuneLevels[TuneChannel][0]));
}

BOOL Mouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The drag state is read before and after the bar handles the message, so that the message
  // ending a drag still delivers its last position.
  const short was = MarkerBar.drag;
  const BOOL used = TuneBarHandleMouse(dialog, message, wParam, lParam);
  if ((message == WM_MOUSEMOVE || message == WM_LBUTTONUP) && (was || MarkerBar.drag)) {
    const short t = TuneBarGetMarker(0, 0);
    if (t != TuneLevels[TuneChannel][0])
      SetThreshold(dialog, t, FALSE);
    Changed();
    return TRUE;
  }
  if (message == WM_LBUTTONDBLCLK && used) {
    ThresholdRebuild(Single());
    EndTunePreview();
    return TRUE;
  }
  // A press that started no drag may be on the option picture; the menu then opens at its lower
  // left corner, and the choice arrives as WM_COMMAND.
  if (message == WM_LBUTTONDOWN && !MarkerBar.drag) {
    RECT r;
    TuneGetItemClientRect(dialog, ID_OPTION, &r);
    // The casts to short keep negative coordinates negative.
    POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    if (PtInRect(&r, p) && Thr.menu) {
      POINT at{r.left, r.bottom};
      ClientToScreen(dialog, &at);
      TrackPopupMenu(Thr.menu, 0, at.x, at.y, 0, dialog, nullptr);
      return TRUE;
    }
  }
  return used;
}

void Channel(HWND dialog) {
  const short entry = (short)SendDlgItemMessage(dialog, ID_CHANNEL, CB_GETCURSEL, 0, 0);
  // With nothing selected CB_GETCURSEL gives -1, which is taken as the first entry.
  TuneChannel = TuneChannelOfEntry(entry < 0 ? 0 : entry);
  TuneBarMoveMarker(dialog, 0, 0, TuneLevels[TuneChannel][0]);
  ShowRatio(dialog);
  // For channel 0 this copies the master's table over the others.
  ThresholdRebuild(Single());
  RepaintGraph();
  if (!Thr.restoring)
    Changed();
}

void Zoom(HWND dialog, short delta) {
  const short z = (short)(TuneHistZoom + delta);
  // Held within 1..16: zooming in at 16 stays at 16.
  TuneHistZoom = z < 1 ? (short)1 : z > 16 ? (short)16 : z;
  EnableZoom(dialog);
  RepaintGraph();
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  const WORD note = HIWORD(lParam);
  // Exchange requests are answered before the switch, so they do not reach the ordinary commands.
  if (LPTESTRECORD record = TuneRequestRecord(id, lParam))
    return TuneTestExchange(dialog, id, record, &kExchange);
  switch (id) {
  case IDOK:
    // While TuneValidating is 1, OK is swallowed and the dialog stays open.
    if (TuneValidating == 1)
      return TRUE;
    ThresholdRebuild(Single());
    EndDialog(dialog, 1);
    return TRUE;
  case IDCANCEL: EndDialog(dialog, 0); return TRUE;
  case TUNE_ID_PREVIEW:
    ThresholdRebuild(Single());
    // With Shift held the button ends the preview instead of starting it.
    if (GetKeyState(VK_SHIFT) & 0x8000)
      EndTunePreview();
    else
      BeginTunePreview();
    return TRUE;
  case ID_MEDIAN: {
    // Half the channel's pixel count, rounded down: 1001 pixels give 500. It travels as a high and
    // a low word.
    const DWORD half = HistogramSum(0, 255, TuneChannel) / 2;
    SetThreshold(dialog, (short)HistogramSplitPoint(TuneChannel, HIWORD(half), LOWORD(half)), TRUE);
    Changed();
    return TRUE;
  }
  case ID_RESET:
    SetThreshold(dialog, 128, TRUE);
    Changed();
    return TRUE;
  case ID_ZOOMIN: Zoom(dialog, 1); return TRUE;
  case ID_ZOOMOUT: Zoom(dialog, -1); return TRUE;
  case ID_CHANNEL:
    if (note == CBN_SELCHANGE)
      Channel(dialog);
    return TRUE;
  default: return FALSE;
  }
}

void Destroy(void) {
  if (Thr.menu)
    DestroyMenu(Thr.menu);
  if (Thr.option)
    DeleteObject(Thr.option);
  // Clearing the handles keeps RepaintGraph from using the graph window, which goes with its
  // parent.
  Thr = ThresholdDialogState{};
}

} // namespace

void ThresholdShowRatio(HWND dialog, DWORD part, DWORD total) { TuneShowPercent(dialog, ID_RATIO, part, total); }

BOOL CALLBACK TuneThresholdDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework comes first; a message it reports as handled does not get any further.
  if (TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_DESTROY: Destroy(); return FALSE;
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK: return Mouse(dialog, message, wParam, lParam);
  default: return FALSE;
  }
}

short TuneThreshold(void) {
  // Set for the whole run of the dialog and cleared once TuneRunTableDialog returns.
  TuneBarInTuneDlg = TRUE;
  TUNETABLERUN run{DLG_THRESHOLD, TuneThresholdDlgProc, IDS_THRESHOLDING, TUNE_CMD_THRESHOLD, FALSE, TRUE, FALSE};
  TuneRunTableDialog(&run);
  TuneBarInTuneDlg = FALSE;
  return 0;
}
