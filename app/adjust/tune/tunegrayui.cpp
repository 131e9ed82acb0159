/* What the level dialogs share: the calling order of a table-based Tune
 * command, the channel from the view and the channel list, the gamma
 * field (the reciprocal of the exponent with two decimals) and its spin
 * button, and the owner-drawn tracks of the level sliders. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tuneint.h"

#include "appinstance.h"
#include "disp.h"
#include "dlgrun.h"
#include "doc.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

#include "kvui.h"

#include <cstring>

namespace {

// Runs a table-based Tune command from start to finish and supplies the parts its dialogs have in
// common. TuneRunTableDialog checks the view, loads TuneContext, computes the histogram if asked,
// allocates the tables, shows the dialog and applies the result only when it is above 0; it frees
// the tables and the histogram before returning. The other functions serve the dialogs while they
// run. TuneChannelFromView must come before TuneFillChannelList and TuneChannelOfEntry, as both
// read the TuneViewChannel and TuneChannel it sets.
enum : UINT { IDS_GRAY = 397, IDS_RGBNAMES = 5750, IDS_CMYKNAMES = 5891 };
enum : WORD { ID_CONTRAST = 152 };

bool Indexed(short type) { return type == DOC_INDEXED || type == DOC_INDEXED16; }

/* A gradient across the rectangle, from one colour to the other. */
void DrawGradient(HDC dc, const RECT &r, COLORREF from, COLORREF to) {
  const int w = r.right - r.left;
  for (int x = 0; x < w; x++) {
    // Dividing by w - 1 makes the last column exactly the end colour; a width of 1 divides by 1.
    // From 128 to 255 over 5 columns, column 2 gets 128 + 127 * 2 / 4 = 191.
    auto mix = [&](int a, int b) { return (BYTE)(a + (b - a) * x / (w > 1 ? w - 1 : 1)); };
    HPEN pen = CreatePen(PS_SOLID, 1,
                         RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                             mix(GetBValue(from), GetBValue(to))));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, r.left + x, r.top);
    LineTo(dc, r.left + x, r.bottom);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

} // namespace

/* On a 256-colour palette display a gray or indexed image is shown by
 * the system palette while a dialog runs, so that the live preview can
 * animate it; the document's views are repainted on each change. */
BOOL TuneSystemPaletteOn(HWND view, short type) {
  // FALSE when the preference is already on, so that TuneSystemPaletteOff doesn't clear a setting
  // it did not make.
  if (DisplayClass != DISP_PALETTE || PrefsBlock.systemPalette || (type != DOC_GRAY && !Indexed(type)))
    return FALSE;
  PrefsBlock.systemPalette = 1;
  ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, FALSE);
  return TRUE;
}

void TuneSystemPaletteOff(HWND view, BOOL was) {
  if (!was)
    return;
  PrefsBlock.systemPalette = 0;
  if (IsWindow(view))
    ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, FALSE);
}

short TuneRunTableDialog(const TUNETABLERUN *run) {
  HWND view = ViewActiveWindow();
  if (!IsWindow(view) || IsIconic(view))
    return 0;
  const short type = ViewGetDocType(view);
  if (type == DOC_BW || (Indexed(type) && ViewGetInfo(view, 10) > 0)) {
    MessageBeep(MB_ICONHAND);
    return 0;
  }
  if (GetTuneContext(view, &TuneContext) < 0)
    return 0;
  // HistCompute has already freed its block and shown the error when it returns nonzero.
  if (run->histogram && HistCompute(&TuneContext))
    return 0;
  const BOOL single = TuneContext.type == DOC_GRAY;
  LutKeepSecondSet = run->secondSet;
  short result = 0;
  // workOnly skips the map tables. If the second allocation fails, the frees below still release
  // the first.
  if ((run->workOnly || LutAllocMap(single)) && LutAllocWork(single)) {
    if (TuneDlgBegin(TUNE_SETTINGS_COPY)) {
      TuneDlg.command = run->label;
      const BOOL switched = TuneSystemPaletteOn(view, TuneContext.type);
      result = (short)DlgRunModal(AppInstance, run->dialog, AppFrameWindow, run->proc);
      TuneDlgEnd();
      TuneSystemPaletteOff(view, switched);
    }
    TuneEndPreviewPalette();
    if (result > 0)
      ApplyTuneLut(run->progressText, run->label, &TuneContext);
  }
  LutFreeWork();
  LutFreeMap();
  LutKeepSecondSet = FALSE;
  if (run->histogram)
    HistFree();
  return result;
}

void TuneChannelFromView(void) {
  const short c = ViewGetChannel(ViewActiveWindow());
  TuneViewChannel = c >= 0 ? c : (short)-1;
  // Table channel 0 is the master, so view channel 2 becomes 3; a negative view channel means no
  // single channel and gives 0.
  TuneChannel = c >= 0 ? (short)(c + 1) : (short)0;
}

/* Gray: "Gray"; RGB and indexed: "RGB", "Red", "Green", "Blue"; CMYK:
 * "CMYK" .. "Black". With masterGray the master entry reads "Gray". */
void TuneFillChannelList(HWND dialog, int combo, int label, BOOL masterGray) {
  HWND box = GetDlgItem(dialog, combo);
  SendMessage(box, CB_RESETCONTENT, 0, 0);
  const short type = TuneContext.type;
  const short names = type == DOC_GRAY ? 1 : type == DOC_CMYK ? 5 : 4;
  char text[32];
  for (short k = 0; k < names; k++) {
    // In a one-channel view only that channel is listed: view channel 1 of an RGB image leaves
    // "Green" alone at index 0, which is why the selection below is 0 then.
    if (TuneViewChannel >= 0 && k != TuneChannel)
      continue;
    UINT id = type == DOC_GRAY || (k == 0 && masterGray) ? IDS_GRAY
              : type == DOC_CMYK                       ? IDS_CMYKNAMES + k
                                                       : IDS_RGBNAMES + k;
    LoadString(AppInstance, id, text, sizeof text);
    SendMessage(box, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  const BOOL one = type == DOC_GRAY || TuneViewChannel >= 0;
  SendMessage(box, CB_SETCURSEL, one ? 0 : TuneChannel, 0);
  EnableWindow(box, !one);
  EnableWindow(GetDlgItem(dialog, label), !one);
}

/* The channel a list entry names. */
short TuneChannelOfEntry(short entry) { return TuneViewChannel >= 0 ? TuneChannel : entry; }

// Gives 1 for a usable number, -1 for a zero still being typed and 0 otherwise; *value is set only
// with 1. The buffer takes four characters, enough for "7.99".
short TuneReadGammaText(HWND dialog, int item, double FAR *value) {
  char text[5];
  GetDlgItemText(dialog, item, text, sizeof text);
  const short n = (short)lstrlen(text);
  if (!lstrcmp(text, ".") || !lstrcmp(text, "0"))
    return 0;
  float v = 0.0f;
  if (!n || !UnitsTextToFloat(text, &v))
    return 0;
  // Beginnings such as "0." and "0.0" may still become 0.05, so they are not refused; "0.00" has
  // four characters and falls to the range test.
  if (v == 0.0f && (n == 2 || n == 3) && text[0] == '0')
    return -1;
  // Float limits: 0.01f lies slightly below 0.01, so a double limit could refuse a typed "0.01".
  if (v < 0.01f || v > 7.99f)
    return 0;
  *value = v;
  return 1;
}

void TuneShowGammaText(HWND dialog, int item, double exponent) {
  char text[16];
  UnitsFloatToText(text, (float)(1.0 / exponent), 2, sizeof text);
  SetDlgItemText(dialog, item, text);
}

short TuneSpinGamma(HWND dialog, int item, short delta, double FAR *exponent) {
  char text[5];
  GetDlgItemText(dialog, item, text, sizeof text);
  float shown = 0.0f;
  if (!text[0] || !UnitsTextToFloat(text, &shown))
    return 0;
  // Steps are hundredths of the shown reciprocal but start from the exponent, not from the text:
  // exponent 0.5 and delta 1 give 2.01.
  const double v = 1.0 / *exponent + delta * 0.01;
  // Slightly wider than the field's 0.01 to 7.99, so rounding in the sum doesn't refuse the end
  // values; 8.00 and 0 are still out.
  if (v < 0.001 || v > 7.999)
    return -1;
  *exponent = 1.0 / v;
  TuneShowGammaText(dialog, item, *exponent);
  return 1;
}

BOOL TuneDlgProcOwnPalette(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(wParam);
  if (message != WM_COMMAND || (id != TUNE_ID_PICK && id != TUNE_ID_WHOLE) || !Indexed(TuneContext.type))
    return TuneDlgProc(dialog, message, wParam, lParam);
  // For these two commands on an indexed image the document's palette is replaced for the length
  // of the call; the one returned here is put back afterwards.
  const HPALETTE shown = TuneSetDocPalette(TuneContext.palette);
  const BOOL handled = TuneDlgProc(dialog, message, wParam, lParam);
  TuneSetDocPalette(shown);
  return handled;
}

// lParam may carry a record or, after an ordinary press, a window handle. The button ids go by
// TuneDlg.sending, the Test ids by IsWindow; null tells the caller to treat the message as a plain
// command.
LPTESTRECORD TuneRequestRecord(WORD id, LPARAM lParam) {
  if (!lParam)
    return nullptr;
  if (id == TUNE_ID_BUTTON1 || id == TUNE_ID_BUTTON2)
    return TuneDlg.sending ? (LPTESTRECORD)lParam : nullptr;
  if (id == TUNE_ID_TEST1 || id == TUNE_ID_TEST2)
    return IsWindow((HWND)lParam) ? nullptr : (LPTESTRECORD)lParam;
  return nullptr;
}

/* A contrast track shows gray to white above and gray to black below,
 * any other the input ramp. The handle's column: black above, the
 * lower brush below. */
void TuneSliderTrack(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint, BOOL contrast, int lowerBrush) {
  HWND control = GetDlgItem(dialog, slider);
  RECT r;
  GetClientRect(control, &r);
  InflateRect(&r, -2, -2);
  if (r.right <= r.left || r.bottom <= r.top)
    return;
  HDC dc = paint->hdc;
  const int mid = (r.top + r.bottom) / 2;
  if (contrast) {
    RECT upper = r, lower = r;
    upper.bottom = mid;
    lower.top = mid;
    DrawGradient(dc, upper, RGB(128, 128, 128), RGB(255, 255, 255));
    DrawGradient(dc, lower, RGB(128, 128, 128), RGB(0, 0, 0));
  } else {
    DrawRampStrip(dc, (short)r.right, (short)r.bottom, (short)r.left, (short)r.top, FALSE, TuneContext.type, FALSE);
  }
  RECT handle;
  GETSLIDERHANDLERECT(control, 0, &handle, (short)HIWORD(GETSLIDERHANDLESIZE(0)));
  RECT top{handle.left, r.top, handle.right, mid}, bottom{handle.left, mid, handle.right, r.bottom};
  FillRect(dc, &top, (HBRUSH)GetStockObject(BLACK_BRUSH));
  FillRect(dc, &bottom, (HBRUSH)GetStockObject(lowerBrush));
}

void TuneSliderTrackColors(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint, COLORREF from, COLORREF to) {
  HWND control = GetDlgItem(dialog, slider);
  RECT r;
  GetClientRect(control, &r);
  InflateRect(&r, -2, -2);
  if (r.right <= r.left || r.bottom <= r.top)
    return;
  DrawGradient(paint->hdc, r, from, to);
  RECT handle;
  GETSLIDERHANDLERECT(control, 0, &handle, (short)HIWORD(GETSLIDERHANDLESIZE(0)));
  const int mid = (r.top + r.bottom) / 2;
  RECT top{handle.left, r.top, handle.right, mid}, bottom{handle.left, mid, handle.right, r.bottom};
  FillRect(paint->hdc, &top, (HBRUSH)GetStockObject(BLACK_BRUSH));
  FillRect(paint->hdc, &bottom, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
}

void TuneSliderPaint(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint) {
  TuneSliderTrack(dialog, slider, paint, slider == ID_CONTRAST, LTGRAY_BRUSH);
}

// Hands on a zero-padded copy of TUNE_SETTINGS_COPY bytes, so TuneSettings must not outgrow that
// size. The static buffer is overwritten by the next call.
void TuneDlgLiveSettingsChanged(void) {
  static BYTE snapshot[TUNE_SETTINGS_COPY];
  std::memset(snapshot, 0, sizeof snapshot);
  std::memcpy(snapshot, &TuneSettings, sizeof TuneSettings);
  TuneDlgSettingsChanged(snapshot);
}

// TuneBarInit comes first because it fills *r, from which strip and frame are drawn. It sets up
// the bar again, so the caller has to set the markers afterwards.
void TuneDrawBarRamp(HWND dialog, HDC dc, int item, short bar, short orientation, short markers, RECT *r) {
  TuneBarInit(dialog, item, bar, r, orientation, 0, 255, markers, FALSE, FALSE);
  const BOOL vertical = orientation == TUNE_BAR_VERT;
  DrawRampStrip(dc, (short)r->right, (short)r->bottom, (short)r->left, (short)r->top, vertical, TuneContext.type, FALSE);
  DrawStripFrame(dc, (short)r->right, (short)r->bottom, (short)r->left, (short)r->top);
}
