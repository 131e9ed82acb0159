/* Dialog 309, "Print": the message switch, its opening and its OK and
 * Cancel. The dialog edits PrintLayout in place and keeps a copy of it
 * and of the kept device mode, which Cancel puts back; OK checks every
 * enabled field, the title's width on the printer and the copies, and
 * writes orientation and copies into the kept device mode. */
#include "printdlgint.h"

#include "appinstance.h"
#include "cms.h"
#include "dlgutil.h"
#include "doc.h"
#include "kvui.h"
#include "msgbox.h"
#include "printopts.h"
#include "printsettings.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

const short kMaxCopies = 32767;

/* The active view's image: its document, buffer, size, type and
 * resolution. */
BOOL TakeImage(void) {
  PrintDlgStateRec &s = PrintDlgState;
  HWND view = ViewActiveWindow();
  if (!view)
    return FALSE;
  short floating = 0, mask = 0;
  ViewGetDocImages(view, &s.doc, &s.buffer, &floating, &mask);
  s.imageWidth = ViewGetInfo(view, 1);
  s.imageHeight = ViewGetInfo(view, 2);
  s.type = DocGetAttr(s.doc, 36);
  LPDOCRECORD d = DocLock(s.doc);
  if (!d)
    return FALSE;
  s.resolution = d->xRes > 0 ? d->xRes : 72.0f;
  DocUnlock(s.doc);
  return s.imageWidth > 0 && s.imageHeight > 0;
}

/* The caption font: the system font's size, fixed pitch, modern family
 * and the face of string 6088. */
HFONT MakeCaptionFont(void) {
  LOGFONT lf{};
  GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  LoadString(AppInstance, PRINT_IDS_FACE, lf.lfFaceName, sizeof lf.lfFaceName);
  return CreateFontIndirect(&lf);
}

BOOL InitDialog(HWND dialog) {
  PrintDlgStateRec &s = PrintDlgState;
  s = PrintDlgStateRec{};
  s.dialog = dialog;
  s.guard = TRUE;
  if (!TakeImage() || PrintPreview(dialog, 0) < 1) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (!PrintFacts.devMode)
    PrintDriverExtDeviceMode(dialog, PrinterSettings.device, PrinterSettings.driver, PrinterSettings.port, TRUE, 0);
  PrintDeviceModeCopy(&s.devModeCopy, PRINT_SAVE);

  PrintRereadPage(dialog, TRUE);
  if (!PrintDlgOpened) {
    PrintLayout.centerH = PrintLayout.centerV = 1;
    PrintDlgOpened = TRUE;
  }

  lstrcpy(PrintLayout.title, "&f");
  SetDlgItemText(dialog, PRINT_ID_TITLE, PrintLayout.title);
  PrintExpandTitle();
  s.titleWasEmpty = PrintPageTitle[0] == 0;
  SendDlgItemMessage(dialog, PRINT_ID_TITLE, EM_LIMITTEXT, 127, 0);
  s.captionFont = MakeCaptionFont();

  s.saved = PrintLayout;
  PrintLayoutFromImage();
  PrintUpdateTileControls(dialog);
  PrintKeepPlacement(TRUE);
  PrintPreviewData.layoutChanged = TRUE;
  PrintPreview(dialog, 1);
  if (InSendMessage())
    SetSysModalWindow(dialog);

  PrintShowAll(dialog);
  PrintEnableFields(dialog);
  PrintUpdateTileControls(dialog);

  SAVEWINDOWSIZETOSTATICTEXT(dialog, PRINT_ID_FOLD);
  EXPANDDIALOGBOX(PrintPreviewData.shown, dialog, PRINT_ID_FOLD, PRINT_ID_PREVIEW);
  WndCenterPopup(dialog, POPUP_CENTRE);
  s.guard = FALSE;
  DlgFocusItem(dialog, PRINT_ID_TITLE);
  return FALSE;
}

/* Reads and checks one enabled field; FALSE after the message. */
BOOL CheckField(HWND dialog, int item, float *value) {
  if (!IsWindowEnabled(GetDlgItem(dialog, item)))
    return TRUE;
  char text[40] = "";
  GetDlgItemText(dialog, item, text, sizeof text);
  if (!DlgCheckNumberText(dialog, item, text, TRUE))
    return FALSE;
  UnitsTextToFloat(text, value);
  float lo = 0, hi = 0;
  PrintFieldLimits(item, FALSE, &lo, &hi);
  return UnitsCheckRangeFloat(*value, lo, hi, dialog, item) != 0;
}

/* A length field's value in twips: the layout's own while the field
 * still shows it, since two decimals of an inch would move or size the
 * block by a device pixel or more; else what was typed. */
LONG FieldTwips(HWND dialog, int item, float value, LONG current, float unit) {
  char shown[UNITS_TEXT_CHARS], now[40] = "";
  UnitsFloatToText(shown, current / unit, 2, sizeof shown);
  GetDlgItemText(dialog, item, now, sizeof now);
  return lstrcmp(shown, now) == 0 ? current : (LONG)(value * unit + 0.5f);
}

/* The title's width on the printer in device pixels; -1 without a
 * printer DC. */
LONG TitleWidth(void) {
  HDC dc = PrintCreateDC();
  if (!dc)
    return -1;
  LONG width = PrintPageTitle[0] ? LOWORD(GetTextExtent(dc, PrintPageTitle, lstrlen(PrintPageTitle))) : 0;
  DeleteDC(dc);
  return width;
}

} // namespace

BOOL PrintDlgOk(HWND dialog) {
  PrintLayoutRec &l = PrintLayout;
  PrintDlgStateRec &s = PrintDlgState;
  const float u = (float)PrintUnitTwips();
  float x = l.x / u, y = l.y / u, w = l.width / u, h = l.height / u, scale = 0;
  if (!CheckField(dialog, PRINT_ID_X, &x) || !CheckField(dialog, PRINT_ID_Y, &y) ||
      !CheckField(dialog, PRINT_ID_WIDTH, &w) || !CheckField(dialog, PRINT_ID_HEIGHT, &h) ||
      !CheckField(dialog, PRINT_ID_SCALE, &scale))
    return FALSE;
  if (IsWindowEnabled(GetDlgItem(dialog, PRINT_ID_X)))
    l.x = FieldTwips(dialog, PRINT_ID_X, x, l.x, u);
  if (IsWindowEnabled(GetDlgItem(dialog, PRINT_ID_Y)))
    l.y = FieldTwips(dialog, PRINT_ID_Y, y, l.y, u);
  if (IsWindowEnabled(GetDlgItem(dialog, PRINT_ID_WIDTH))) {
    l.width = FieldTwips(dialog, PRINT_ID_WIDTH, w, l.width, u);
    l.height = FieldTwips(dialog, PRINT_ID_HEIGHT, h, l.height, u);
  }

  PrintExpandTitle();
  LONG titleWidth = TitleWidth();
  if (titleWidth < 0)
    return FALSE;
  PrintLayoutToDevice();
  if (titleWidth > PrintGeometry.printableW) {
    MsgBoxById(dialog, PRINT_IDS_TOOWIDE, 0, 0);
    SendDlgItemMessage(dialog, PRINT_ID_TITLE, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    SetFocus(GetDlgItem(dialog, PRINT_ID_TITLE));
    return FALSE;
  }
  PrintRelayout(dialog, TRUE);

  BOOL ok = FALSE;
  UINT copies = GetDlgItemInt(dialog, PRINT_ID_COPIES, &ok, FALSE);
  if (!UnitsCheckRangeInt(ok ? (int)copies : 0, 1, kMaxCopies, dialog, PRINT_ID_COPIES))
    return FALSE;
  l.copies = (short)copies;

  if (!s.tileAvailable)
    l.tile = 0;
  if (s.devModeCopy)
    GlobalFree(s.devModeCopy);
  s.devModeCopy = 0;
  PrintDriverExtDeviceMode(dialog, PrinterSettings.device, PrinterSettings.driver, PrinterSettings.port, FALSE,
                           PDM_ORIENTATION | PDM_COPIES);
  EndDialog(dialog, 1);
  return TRUE;
}

void PrintDlgCancel(HWND dialog) {
  PrintDlgStateRec &s = PrintDlgState;
  PrintLayout = s.saved;
  if (s.devModeCopy) {
    PrintDeviceModeCopy(&s.devModeCopy, PRINT_RESTORE);
    GlobalFree(s.devModeCopy);
    s.devModeCopy = 0;
  } else {
    PrintDriverExtDeviceMode(dialog, PrinterSettings.device, PrinterSettings.driver, PrinterSettings.port, FALSE,
                             PDM_ORIENTATION | PDM_COPIES);
  }
  EndDialog(dialog, 0);
}

/* The frame's sunken border, then the preview or the cleared frame. */
static void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT r = PrintPreviewData.frame;
  InflateRect(&r, 1, 1);
  HGDIOBJ old = SelectObject(dc, CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
  MoveTo(dc, r.left, r.bottom - 1);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right, r.top);
  DeleteObject(SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255))));
  MoveTo(dc, r.right - 1, r.top + 1);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  DeleteObject(SelectObject(dc, old));
  EndPaint(dialog, &ps);
  if (PrintPreviewData.off) {
    PrintPreview(dialog, 3);
    return;
  }
  if (PrintDlgState.titlePending)
    PrintTitleChanged(dialog);
  PrintPreview(dialog, 2);
}

BOOL CALLBACK PrintDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    return InitDialog(dialog);
  case WM_COMMAND:
    PrintDlgCommand(dialog, (int)wParam, HIWORD(lParam));
    return TRUE;
  case WM_LBUTTONDOWN: {
    POINT at = MAKEPOINT(lParam);
    if (PtInRect(&PrintPreviewData.frame, at))
      InvalidateRect(dialog, &PrintPreviewData.frame, FALSE);
    return TRUE;
  }
  case WM_PAINT:
    Paint(dialog);
    return TRUE;
  case WM_DESTROY:
    PrintPreviewFree();
    if (PrintDlgState.captionFont)
      DeleteObject(PrintDlgState.captionFont);
    PrintDlgState.captionFont = 0;
    if (PrintDlgState.devModeCopy)
      GlobalFree(PrintDlgState.devModeCopy);
    PrintDlgState.devModeCopy = 0;
    return FALSE;
  }
  return FALSE;
}
