/* Halftone Screen (dialog 317): the dot shape and the frequency and angle
 * of the cyan, magenta, yellow and black screens. Only OK stores; Default
 * shows the settings file's defaults without storing them. */
#include "printopts.h"
#include "printoptsint.h"

#include "appinstance.h"
#include "dlgutil.h"

namespace {

const short kShapeFirstSpot = 3;
const short kShapeLast = 8;
const UINT kShapeNames = 170; /* 170 None ... 178 Cross */
const short kPlates = 4;
const short kFreqMin = 10, kFreqMax = 2400, kAngleMin = 0, kAngleMax = 360;

/* The list holds only the spot shapes when the printer screens
 * (PostScript, Screen 0). */
BOOL SpotsOnly(void) { return PrintOptIsPostScript() && PrintSettings.psScreen == 0; }

int FreqItem(short plate) { return HT_FREQ_CYAN + 3 * plate; }
int AngleItem(short plate) { return HT_ANGLE_CYAN + 3 * plate; }

short ListedShape(HWND dialog) {
  short index = (short)SendDlgItemMessage(dialog, HT_SHAPE, CB_GETCURSEL, 0, 0);
  if (index < 0)
    index = 0;
  return SpotsOnly() ? (short)(index + kShapeFirstSpot) : index;
}

/* Shows the screens of the settings. */
void ShowScreens(HWND dialog) {
  char text[16];
  for (short p = 0; p < kPlates; p++) {
    PrintFormatTenths(text, PrintSettings.screens.freq[p]);
    SetDlgItemText(dialog, FreqItem(p), text);
    PrintFormatTenths(text, PrintSettings.screens.angle[p]);
    SetDlgItemText(dialog, AngleItem(p), text);
  }
  short shape = PrintSettings.screens.shape;
  short index = SpotsOnly() ? (short)(shape - kShapeFirstSpot) : shape;
  SendDlgItemMessage(dialog, HT_SHAPE, CB_SETCURSEL, (WPARAM)(index < 0 ? 0 : index), 0);
  PrintHalftoneEnable(dialog, ListedShape(dialog));
}

void OnInit(HWND dialog) {
  char text[64];
  for (short s = SpotsOnly() ? kShapeFirstSpot : 0; s <= kShapeLast; s++) {
    LoadString(AppInstance, kShapeNames + s, text, sizeof text);
    SendDlgItemMessage(dialog, HT_SHAPE, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  ShowScreens(dialog);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* The swatches are hidden statics that only mark where the dialog paints
 * the four inks. */
void OnPaint(HWND dialog) {
  static const COLORREF inks[kPlates] = {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0)};
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  for (short p = 0; p < kPlates; p++) {
    HWND swatch = GetDlgItem(dialog, HT_SWATCH_CYAN + 3 * p);
    if (!swatch)
      continue;
    RECT r;
    GetWindowRect(swatch, &r);
    ScreenToClient(dialog, (POINT *)&r.left);
    ScreenToClient(dialog, (POINT *)&r.right);
    HBRUSH brush = CreateSolidBrush(inks[p]);
    FillRect(dc, &r, brush);
    FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    DeleteObject(brush);
  }
  EndPaint(dialog, &ps);
}

/* Reads one edit in tenths; FALSE (message shown) when out of range. */
BOOL ReadChecked(HWND dialog, int item, short minimum, short maximum, short *tenths) {
  char text[32];
  GetDlgItemText(dialog, item, text, sizeof text);
  *tenths = PrintParseTenths(text);
  return !PrintCheckTenths(dialog, item, *tenths, minimum, maximum);
}

void OnOk(HWND dialog) {
  short shape = ListedShape(dialog);
  short freq[kPlates], angle[kPlates];
  for (short p = 0; p < kPlates; p++) {
    freq[p] = PrintSettings.screens.freq[p];
    angle[p] = PrintSettings.screens.angle[p];
  }
  if (shape >= kShapeFirstSpot) {
    for (short p = 0; p < kPlates; p++)
      if (IsWindowEnabled(GetDlgItem(dialog, FreqItem(p))) &&
          !ReadChecked(dialog, FreqItem(p), kFreqMin, kFreqMax, &freq[p]))
        return;
    for (short p = 0; p < kPlates; p++)
      if (IsWindowEnabled(GetDlgItem(dialog, AngleItem(p))) &&
          !ReadChecked(dialog, AngleItem(p), kAngleMin, kAngleMax, &angle[p]))
        return;
  }
  PrintSettings.screens.shape = shape;
  for (short p = 0; p < kPlates; p++) {
    PrintSettings.screens.freq[p] = freq[p];
    PrintSettings.screens.angle[p] = angle[p];
  }
  EndDialog(dialog, 1);
}

/* Shows the [Default] screens, then puts back what the dialog opened
 * with: only OK stores. */
void OnDefault(HWND dialog) {
  PrintScreensRec kept = PrintSettings.screens;
  PrintReadDefaultScreens();
  ShowScreens(dialog);
  PrintSettings.screens = kept;
}

} // namespace

void PrintHalftoneEnable(HWND dialog, short shape) {
  const BOOL spot = shape >= kShapeFirstSpot;
  for (int id = HT_LABEL_FIRST; id < HT_LABEL_FIRST + 4; id++)
    EnableWindow(GetDlgItem(dialog, id), spot);
  const BOOL colour = PrintLayout.cmykFourPages || PrintOptColor() == 0;
  for (int id = HT_SWATCH_CYAN; id < HT_SWATCH_BLACK; id++)
    EnableWindow(GetDlgItem(dialog, id), spot && colour);
  for (int id = HT_SWATCH_BLACK; id <= HT_ANGLE_BLACK; id++)
    EnableWindow(GetDlgItem(dialog, id), spot);
}

BOOL CALLBACK PrintHalftoneDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: OnInit(dialog); return TRUE;
  case WM_PAINT: OnPaint(dialog); return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case HT_DEFAULT: OnDefault(dialog); return TRUE;
    case HT_SHAPE:
      if (HIWORD(lParam) == CBN_SELCHANGE)
        PrintHalftoneEnable(dialog, ListedShape(dialog));
      return TRUE;
    }
    break;
  }
  return FALSE;
}
