/* Histogram (command 16407, dialog 802): the luminance histogram of the
 * whole image or of the selection per channel, with the count and share
 * of pixels at a value chosen by a marker and the mean, deviation and
 * median. It changes nothing. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "appinstance.h"
#include "color.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "doc.h"
#include "inihelpers.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

#include <cmath>
#include <cstring>

namespace {

// Shows a level histogram and its figures in a modal dialog. TuneHistogram computes the image's
// histogram and, with a mask, the selection's, and copies each aside because both computations end
// in the one HistogramBlock. The dialog loads the chosen copy back into that block, from which
// Stats takes its numbers. The marker's value sits in entry 0 of the current channel's TuneLevels,
// which links the mouse, the channel list and painting. The copies must outlive the dialog and are
// freed after it.
enum : WORD {
  DLG_HISTOGRAM = 802, ID_WHICH = 81, ID_CHANNEL = 82, ID_WHICHLABEL = 121, ID_VALUE = 123, ID_COUNT = 125,
  ID_TOTAL = 128, ID_PERCENT = 130, ID_MEAN = 132, ID_DEVIATION = 134, ID_MEDIAN = 136, ID_CHANNELLABEL = 137,
  ID_STRIP = 139, ID_ZOOMIN = 31, ID_ZOOMOUT = 32, ID_GRAPH = 140, ID_FRAME = 402, ID_PLACE = 403
};
enum : UINT { IDS_WHOLE = 5754, IDS_SELECTION = 5755, IDS_GRAPHCLASS = 529 };
constexpr short kHistogramOnly = 3;

/* The whole image's and the selection's histograms, copied aside. */
struct HistogramCopies {
  // Index 0 is the whole image, index 1 the selection or 0 without one; the indexes match the
  // entries of the ID_WHICH list.
  HGLOBAL copy[2];
  HWND graph;
} Hist;

// Returns a new block that the caller owns, or 0 when there is no histogram or no memory for the
// copy.
HGLOBAL Copy(void) {
  const DWORD n = HistogramBlock ? GlobalSize(HistogramBlock) : 0;
  HGLOBAL c = n ? GlobalAlloc(GMEM_MOVEABLE, n) : 0;
  if (!c)
    return 0;
  std::memcpy(GlobalLock(c), GlobalLock(HistogramBlock), n);
  GlobalUnlock(HistogramBlock);
  GlobalUnlock(c);
  return c;
}

// Overwrites the contents of HistogramBlock and keeps its handle, so whatever reads through that
// handle sees the chosen histogram. The smaller of the two sizes limits the copy, and a missing
// copy leaves the block as it was.
void Load(short which) {
  HGLOBAL c = Hist.copy[which];
  if (!c || !HistogramBlock)
    return;
  const DWORD n = GlobalSize(c) < GlobalSize(HistogramBlock) ? GlobalSize(c) : GlobalSize(HistogramBlock);
  std::memcpy(GlobalLock(HistogramBlock), GlobalLock(c), n);
  GlobalUnlock(c);
  GlobalUnlock(HistogramBlock);
}

void SetNumber(HWND dialog, int item, DWORD v) {
  char text[16];
  wsprintf(text, "%lu", v);
  SetDlgItemText(dialog, item, text);
}

void Stats(HWND dialog) {
  const short k = TuneChannel, v = TuneLevels[k][0];
  const DWORD total = HistogramSum(0, 255, k);
  DWORD mean = 0, median = 0, variance = 0, deviation = 0;
  // A single pixel has no spread, so the deviation stays 0 and the median is the pixel's own
  // level.
  if (total == 1) {
    mean = HistogramStats(total, &median, &variance, k);
    median = mean;
  } else if (total > 1) {
    mean = HistogramStats(total, &median, &variance, k);
    // The root is truncated: a variance of 10 shows as 3.
    deviation = (DWORD)std::sqrt((double)variance);
  }
  SetNumber(dialog, ID_COUNT, HistogramSum(v, v, k));
  SetNumber(dialog, ID_TOTAL, total);
  SetNumber(dialog, ID_MEAN, mean);
  SetNumber(dialog, ID_DEVIATION, deviation);
  SetNumber(dialog, ID_MEDIAN, median);
  // The share is cumulative, over levels 0 to v, while ID_COUNT above covers level v alone. Below
  // two pixels the text is a fixed 100.
  if (total >= 2)
    TuneShowPercent(dialog, ID_PERCENT, HistogramSum(0, v, k), total);
  else
    SetDlgItemText(dialog, ID_PERCENT, "100");
}

// The limits 1 and 16 are those Command clamps the zoom to, so a button goes grey when its next
// step would have no effect.
void EnableZoom(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, ID_ZOOMIN), TuneHistZoom < 16);
  EnableWindow(GetDlgItem(dialog, ID_ZOOMOUT), TuneHistZoom > 1);
}

void Repaint(BOOL erase) {
  if (Hist.graph)
    InvalidateRect(Hist.graph, nullptr, erase);
}

BOOL Init(HWND dialog) {
  // After a selection was computed the block still holds its counts, but the list starts on the
  // whole image.
  Load(0);
  if (!RegisterLinearMapClass()) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  WndCenterPopup(dialog, POPUP_CENTRE);
  TuneHistZoom = 1;
  EnableZoom(dialog);
  TuneChannelFromView();
  TunePickedColor = 0;
  char text[32];
  SendDlgItemMessage(dialog, ID_WHICH, CB_ADDSTRING, 0, (LPARAM)IniString(IDS_WHOLE, text, sizeof text));
  // The selection is offered just when its copy exists, which keeps list entry 1 equal to copy
  // index 1.
  if (Hist.copy[1])
    SendDlgItemMessage(dialog, ID_WHICH, CB_ADDSTRING, 0, (LPARAM)IniString(IDS_SELECTION, text, sizeof text));
  SendDlgItemMessage(dialog, ID_WHICH, CB_SETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(dialog, ID_WHICH), Hist.copy[1] != 0);
  EnableWindow(GetDlgItem(dialog, ID_WHICHLABEL), Hist.copy[1] != 0);
  TuneFillChannelList(dialog, ID_CHANNEL, ID_CHANNELLABEL, TRUE);
  RECT r;
  TuneBarInit(dialog, ID_STRIP, 0, &r, TUNE_BAR_HORZ, 0, 255, 1, FALSE, FALSE);
  TuneBarSetMarker(dialog, 0, 0, MAKELONG(ID_VALUE, 128));
  // Every channel keeps a marker value of its own. Stats below reads it, so the reset has to come
  // first.
  for (short k = 0; k < TUNE_CHANNELS; k++)
    TuneLevels[k][0] = 0;
  Stats(dialog);
  TuneGetItemClientRect(dialog, ID_PLACE, &r);
  // The placeholder control gives the size, which CreateWindow uses below.
  MapGraphWidth = (short)(r.right - r.left);
  MapGraphHeight = (short)(r.bottom - r.top);
  Hist.graph = CreateWindow(IniString(IDS_GRAPHCLASS, text, sizeof text), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                            r.left, r.top, MapGraphWidth, MapGraphHeight, dialog, (HMENU)ID_GRAPH, AppInstance,
                            (LPVOID)(intptr_t)kHistogramOnly);
  SetCursor(old);
  if (!Hist.graph) {
    ErrShowCode(dialog, -64, 0, 0);
    EndDialog(dialog, 0);
  }
  return TRUE;
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT r;
  TuneGetItemClientRect(dialog, ID_FRAME, &r);
  FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  // The frame is drawn one pixel outside the white area, so that it does not cover the graph's
  // place.
  InflateRect(&r, 1, 1);
  ColorDrawSunkenFrame(&r, dc);
  TuneDrawBarRamp(dialog, dc, ID_STRIP, 0, TUNE_BAR_HORZ, 1, &r);
  EndPaint(dialog, &ps);
  TuneBarSetMarker(dialog, 0, 0, MAKELONG(ID_VALUE, TuneLevels[TuneChannel][0]));
}

BOOL Mouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The drag flag is read before and after the bar handles the message, so the release that ends a
  // drag still updates the figures.
  const short was = MarkerBar.drag;
  const BOOL used = TuneBarHandleMouse(dialog, message, wParam, lParam);
  if ((message == WM_MOUSEMOVE || message == WM_LBUTTONUP) && (was || MarkerBar.drag)) {
    TuneLevels[TuneChannel][0] = (BYTE)TuneBarGetMarker(0, 0);
    Stats(dialog);
    // The figures follow each move of the drag, the graph is repainted at its end.
    if (message == WM_LBUTTONUP)
      Repaint(FALSE);
    return TRUE;
  }
  return used;
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  // The notification code is in the high word of lParam, the 16-bit message layout.
  const WORD note = HIWORD(lParam);
  switch (id) {
  case IDOK:
  case IDCANCEL: EndDialog(dialog, 1); return TRUE;
  case ID_ZOOMIN:
  case ID_ZOOMOUT: {
    const short z = (short)(TuneHistZoom + (id == ID_ZOOMIN ? 1 : -1));
    TuneHistZoom = z < 1 ? (short)1 : z > 16 ? (short)16 : z;
    EnableZoom(dialog);
    Repaint(TRUE);
    return TRUE;
  }
  case ID_CHANNEL:
    if (note == CBN_SELCHANGE) {
      const short entry = (short)SendDlgItemMessage(dialog, ID_CHANNEL, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL gives a negative value without a choice, which counts as entry 0.
      TuneChannel = TuneChannelOfEntry(entry < 0 ? 0 : entry);
      TuneBarMoveMarker(dialog, 0, 0, TuneLevels[TuneChannel][0]);
      Stats(dialog);
      Repaint(TRUE);
    }
    return TRUE;
  case ID_WHICH:
    if (note == CBN_SELCHANGE) {
      const short which = (short)SendDlgItemMessage(dialog, ID_WHICH, CB_GETCURSEL, 0, 0);
      // TunePickedColor serves here as the index of the histogram shown. Load must run before
      // Stats, which reads the live block.
      TunePickedColor = which > 0 ? 1 : 0;
      Load((short)TunePickedColor);
      Stats(dialog);
      Repaint(TRUE);
    }
    return TRUE;
  default: return FALSE;
  }
}

void FreeCopies(void) {
  for (HGLOBAL &c : Hist.copy)
    if (c) {
      GlobalFree(c);
      c = 0;
    }
}

} // namespace

BOOL CALLBACK HistogramDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  // Clearing the handle makes Repaint do nothing once the graph window is gone.
  case WM_DESTROY: Hist.graph = 0; return FALSE;
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP: return Mouse(dialog, message, wParam, lParam);
  default: return FALSE;
  }
}

short TuneHistogram(void) {
  HWND view = ViewActiveWindow();
  if (!IsWindow(view) || IsIconic(view))
    return 0;
  if (ViewGetDocType(view) == DOC_BW) {
    MessageBeep(MB_ICONHAND);
    return 0;
  }
  Hist = HistogramCopies{};
  GetWholeImageContext(view, &TuneContext);
  // The order matters: the whole image is computed and copied before GetTuneContext refills
  // TuneContext and the selection's computation replaces the counts. HistComputeLuminance returns
  // 0 on success.
  if (!HistComputeLuminance(&TuneContext, FALSE) && (Hist.copy[0] = Copy()) != 0 &&
      GetTuneContext(view, &TuneContext) >= 0) {
    BOOL ready = TRUE;
    if (TuneContext.mask > 0) {
      HGLOBAL whole = Hist.copy[0];
      ready = !HistComputeLuminance(&TuneContext, TRUE) && (Hist.copy[1] = Copy()) != 0;
      Hist.copy[0] = whole;
    }
    const BOOL single = TuneContext.type == DOC_GRAY;
    if (ready) {
      TuneInkPercentOn = FALSE;
      TuneBarInTuneDlg = TRUE;
      // The chain stops at the first failure. The two Lut frees run in either case, the tonal one
      // just after its own allocation succeeded.
      if (LutAllocMap(single) && LutAllocWork(single) && TuneAutoTonalAlloc()) {
        DlgRunModal(AppInstance, DLG_HISTOGRAM, AppFrameWindow, HistogramDlgProc);
        TuneAutoTonalFree();
      }
      LutFreeWork();
      LutFreeMap();
    }
  } else if (!Hist.copy[0] && HistogramBlock) {
    ErrShowCode(view, TUNE_ERR_NOMEM, 0, 0);
  }
  // Reached with and without a dialog, so the copies, the histogram and the two flags are reset on
  // failure too.
  FreeCopies();
  HistFree();
  TuneInkPercentOn = TRUE;
  TuneBarInTuneDlg = FALSE;
  return 0;
}
