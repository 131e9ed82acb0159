/* The Convert To dialogs: the palette and dither radios of 430, 431, 434
 * and 435, the cell size and scale-down of 432, and 433 with the
 * resolution, the halftone shape, frequency and angle (held in tenths).
 * OK keeps the choices for the run; Cancel leaves them. */
#include "convert.h"

#include "appinstance.h"
#include "dlgutil.h"
#include "localesettings.h"
#include "msgbox.h"
#include "units.h"

#include <cstdio>
#include <cstdlib>

// The values follow the member order of ConvChoicesRec. The first seven are radio ids that go
// straight to CheckRadioButton, so each has to lie within the range its dialog offers. The
// frequency 530 and the angle 450 are tenths, shown as 53.0 and 45.0.
ConvChoicesRec ConvChoices = {403, 412, 402, 412, 400, 412, 400, 3, 530, 450, 1, 1};
float ConvBwResolution = 72;

namespace {

// Each scroll bar's id is one below its edit field's (420 and 421, 422 and 423), and
// ConvGrayDlgProc relies on that when it finds the bar as id - 1. The radio ids must stay
// consecutive, because Checked walks them one by one.
enum {
  kPal0 = 400, kPal3 = 403, kDitherNone = 410, kDitherPattern = 411, kDitherDiffusion = 412,
  kCellEdit = 421, kCellBar = 420, kScaleEdit = 423, kScaleBar = 422,
  kResCurrent = 430, kResDisplay = 431, kResPrinter = 432, kResOther = 433, kResEdit = 434,
  kShape = 458, kFrequency = 452, kAngle = 455,
  kMsgInvalid = 2003, kMsgRange = 2004, kShapeText = 170, kShapes = 9,
};

/* The checked radio of first..last, or first. */
WORD Checked(HWND dialog, WORD first, WORD last) {
  for (WORD id = first; id <= last; id++)
    if (IsDlgButtonChecked(dialog, id))
      return id;
  // With nothing checked the caller still gets an id of the range, so the word it stores can be
  // checked again when the dialog next opens.
  return first;
}

/* A dialog of palette and dither radios on two remembered words. */
BOOL RadioDialog(HWND dialog, UINT message, WPARAM wParam, WORD *palette, WORD *dither, WORD firstPalette,
                 WORD lastPalette) {
  switch (message) {
  case WM_INITDIALOG:
    WndCenterPopup(dialog, 1);
    CheckRadioButton(dialog, firstPalette, lastPalette, *palette);
    // A null dither means the dialog has no dither radios; the OK branch makes the same test
    // before it stores.
    if (dither)
      CheckRadioButton(dialog, kDitherNone, kDitherDiffusion, *dither);
    return TRUE;
  case WM_COMMAND:
    // The remembered words change only in this branch, so Cancel has nothing to restore.
    if (LOWORD(wParam) == IDOK) {
      *palette = Checked(dialog, firstPalette, lastPalette);
      if (dither)
        *dither = Checked(dialog, kDitherNone, kDitherDiffusion);
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    return FALSE;
  default:
    return FALSE;
  }
}

/* An integer field in min..max; else the message, the field focused and
 * FALSE. */
BOOL ReadRange(HWND dialog, int item, int min, int max, short *out) {
  char text[16];
  GetDlgItemText(dialog, item, text, sizeof text);
  char *end = nullptr;
  long v = std::strtol(text, &end, 10);
  // An empty field leaves end at text, and "12x" leaves it at the "x"; both count as invalid.
  // Leading blanks pass, because strtol skips them.
  if (end == text || *end) {
    MsgBoxById(dialog, kMsgInvalid, 0, 0);
  } else if (v < min || v > max) {
    MsgBoxById(dialog, kMsgRange, min, max);
  } else {
    *out = (short)v;
    return TRUE;
  }
  SetFocus(GetDlgItem(dialog, item));
  return FALSE;
}

void SetBar(HWND dialog, int bar, short value) {
  HWND h = GetDlgItem(dialog, bar);
  // The range has to be set before the position, which Windows clamps to the current range.
  // Redrawing is left to the second call.
  SetScrollRange(h, SB_CTL, 1, 16, FALSE);
  SetScrollPos(h, SB_CTL, value, TRUE);
}

void ShowResolution(HWND dialog, float res) {
  char text[24];
  // A whole value is shown without decimals, 72 as "72"; a value such as 72.5 goes through the
  // units formatter instead.
  if (res == (float)(long)res)
    std::snprintf(text, sizeof text, "%ld", (long)res);
  else
    UnitsFloatToText(text, res, 2, sizeof text);
  SetDlgItemText(dialog, kResEdit, text);
}

// Methods 0 to 2 take no screen, so controls 451 to 456 are disabled and both fields blanked. From
// 3 on the fields are filled from ConvChoices, which replaces anything typed but not yet
// confirmed.
void EnableScreen(HWND dialog, short method) {
  BOOL on = method >= 3;
  for (int id = 451; id <= 456; id++)
    EnableWindow(GetDlgItem(dialog, id), on);
  char text[16] = "";
  if (on)
    ConvFormatTenths(text, ConvChoices.bwFrequency);
  SetDlgItemText(dialog, kFrequency, text);
  text[0] = 0;
  if (on)
    ConvFormatTenths(text, ConvChoices.bwAngle);
  SetDlgItemText(dialog, kAngle, text);
}

/* A tenths field within min..max tenths; else message 2004 in whole
 * units and the field focused. */
BOOL ReadTenths(HWND dialog, int item, short min, short max, short *out) {
  char text[24];
  GetDlgItemText(dialog, item, text, sizeof text);
  // A malformed text comes back as -30000 and an oversized one as 30000. Both lie outside the
  // ranges used here, so the one range test also catches them.
  short v = ConvParseTenths(text);
  if (v >= min && v <= max) {
    *out = v;
    return TRUE;
  }
  MsgBoxById(dialog, kMsgRange, min / 10, max / 10);
  SetFocus(GetDlgItem(dialog, item));
  return FALSE;
}

BOOL BwOk(HWND dialog) {
  char text[24];
  GetDlgItemText(dialog, kResEdit, text, sizeof text);
  // atof gives 0 for empty or non-numeric text, which the lower bound then rejects.
  float res = (float)std::atof(text);
  if (res < 1 || res >= 4801) {
    MsgBoxById(dialog, kMsgRange, 1, 4800);
    SetFocus(GetDlgItem(dialog, kResEdit));
    return FALSE;
  }
  short method = (short)SendDlgItemMessage(dialog, kShape, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected; that counts as the first entry.
  if (method < 0)
    method = 0;
  // The locals start from the stored values, because the fields are blank for methods 0 to 2 and
  // are not read then. The earlier frequency and angle so survive a run without a screen.
  short frequency = ConvChoices.bwFrequency, angle = ConvChoices.bwAngle;
  if (method >= 3 && (!ReadTenths(dialog, kFrequency, 10, 24000, &frequency) ||
                      !ReadTenths(dialog, kAngle, 0, 3600, &angle)))
    return FALSE;
  // Nothing is stored until every field has passed; a bad angle therefore cannot leave a new
  // frequency behind.
  ConvChoices.bwMethod = method;
  ConvChoices.bwFrequency = frequency;
  ConvChoices.bwAngle = angle;
  ConvBwResolution = res;
  return TRUE;
}

} // namespace

// Line and page codes both move by one, and codes not listed keep the value. The result is held to
// 1..16: a step down from 16 gives 17, which returns as 16.
short ConvGrayScrollStep(short value, WORD code, short thumb) {
  switch (code) {
  case SB_LINEUP:
  case SB_PAGEUP:
    value--;
    break;
  case SB_LINEDOWN:
  case SB_PAGEDOWN:
    value++;
    break;
  case SB_TOP:
    value = 1;
    break;
  case SB_BOTTOM:
    value = 16;
    break;
  case SB_THUMBPOSITION:
  case SB_THUMBTRACK:
    value = thumb;
    break;
  default:
    break;
  }
  return value < 1 ? 1 : value > 16 ? 16 : value;
}

// The buffer must hold 16 bytes and the value be 0 or more. 530 gives "53.0" and 455 gives "45.5",
// with the locale's decimal sign if one is set.
void ConvFormatTenths(LPSTR out, short tenths) {
  std::snprintf(out, 16, "%d%s%d", tenths / 10, LocaleSettings.decimal[0] ? LocaleSettings.decimal : ".",
                tenths % 10);
}

// Further decimals are dropped, not rounded: "12.57" gives whole 12 and tenth 5, so 125. Empty
// text gives 0.
short ConvParseTenths(LPCSTR text) {
  const char *p = text;
  while (*p == ' ')
    p++;
  while (*p == '0')
    p++;
  char point = LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.';
  long whole = 0;
  // Once past 2400 the number is pinned at 2401, and each further digit pins it again, so a long
  // row of digits cannot overflow.
  for (; *p >= '0' && *p <= '9'; p++)
    if ((whole = whole * 10 + (*p - '0')) > 2400)
      whole = 2401;
  int tenth = 0;
  if (*p == point || *p == '.') {
    p++;
    if (*p >= '0' && *p <= '9')
      tenth = *p++ - '0';
    while (*p >= '0' && *p <= '9')
      p++;
  }
  // Any character left over, such as a minus sign or a trailing blank, makes the text malformed.
  if (*p)
    return -30000;
  long v = whole * 10 + tenth;
  // 2400.0 gives 24000 and passes, while 2400.1 gives 24001 and becomes the too-large mark 30000,
  // which still fits a short.
  return (short)(v > 24000 ? 30000 : v);
}

BOOL CALLBACK ConvPaletteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  /* 430 has dither radios, 431 none. */
  bool dithers = GetDlgItem(dialog, kDitherPattern) != 0;
  return RadioDialog(dialog, message, wParam, dithers ? &ConvChoices.gray16Palette : &ConvChoices.gray256Palette,
                     dithers ? &ConvChoices.gray16Dither : nullptr, kPal0, kPal0 + 2);
}

BOOL CALLBACK ConvIndexed16DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // The range starts at 402, so the stored palette must be 402 or 403.
  return RadioDialog(dialog, message, wParam, &ConvChoices.rgb16Palette, &ConvChoices.rgb16Dither, kPal0 + 2, kPal3);
}

BOOL CALLBACK ConvIndexed256DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RadioDialog(dialog, message, wParam, &ConvChoices.rgb256Palette, &ConvChoices.rgb256Dither, kPal0, kPal3);
}

BOOL CALLBACK ConvGrayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    WndCenterPopup(dialog, 1);
    SetDlgItemInt(dialog, kCellEdit, (UINT)ConvChoices.cellSize, FALSE);
    SetDlgItemInt(dialog, kScaleEdit, (UINT)ConvChoices.scaleDown, FALSE);
    SetBar(dialog, kCellBar, ConvChoices.cellSize);
    SetBar(dialog, kScaleBar, ConvChoices.scaleDown);
    return TRUE;
  case WM_HSCROLL: {
    // The bar's handle is in the high word of lParam and the thumb position in the low word;
    // wParam holds the scroll code.
    HWND bar = (HWND)HIWORD(lParam);
    int edit = bar == GetDlgItem(dialog, kCellBar) ? kCellEdit : kScaleEdit;
    short v = ConvGrayScrollStep((short)GetScrollPos(bar, SB_CTL), (WORD)wParam, (short)LOWORD(lParam));
    SetScrollPos(bar, SB_CTL, v, TRUE);
    SetDlgItemInt(dialog, edit, (UINT)v, FALSE);
    return TRUE;
  }
  case WM_COMMAND: {
    WORD id = LOWORD(wParam);
    // SetDlgItemInt raises EN_CHANGE too. The focus test lets only typing move the bar, not the
    // texts set by the scroll handler or at start-up.
    if ((id == kCellEdit || id == kScaleEdit) && HIWORD(lParam) == EN_CHANGE && GetFocus() == GetDlgItem(dialog, id)) {
      BOOL ok = FALSE;
      UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
      // While the field is empty or out of range the bar stays where it was; the complaint waits
      // for OK.
      if (ok && v >= 1 && v <= 16)
        SetScrollPos(GetDlgItem(dialog, id - 1), SB_CTL, (int)v, TRUE);
      return TRUE;
    }
    if (id == IDOK) {
      // Both fields are read into locals first, so a bad scale does not leave a new cell size
      // stored. ReadRange has already shown the message, and the dialog stays open.
      short cell, scale;
      if (!ReadRange(dialog, kCellEdit, 1, 16, &cell) || !ReadRange(dialog, kScaleEdit, 1, 16, &scale))
        return TRUE;
      ConvChoices.cellSize = cell;
      ConvChoices.scaleDown = scale;
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    if (id == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    return FALSE;
  }
  default:
    return FALSE;
  }
}

BOOL CALLBACK ConvBwDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: {
    WndCenterPopup(dialog, 1);
    CheckRadioButton(dialog, kResCurrent, kResOther, kResCurrent);
    EnableWindow(GetDlgItem(dialog, kResPrinter), ConvPrinterResolution() > 0);
    ShowResolution(dialog, ConvBwResolution);
    // The position in the list is the method number, so strings 170 to 178 must stay in method
    // order.
    for (int i = 0; i < kShapes; i++) {
      char text[32];
      LoadString(AppInstance, (UINT)(kShapeText + i), text, sizeof text);
      SendDlgItemMessage(dialog, kShape, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
    }
    SendDlgItemMessage(dialog, kShape, CB_SETCURSEL, (WPARAM)ConvChoices.bwMethod, 0);
    EnableScreen(dialog, ConvChoices.bwMethod);
    return TRUE;
  }
  case WM_COMMAND: {
    WORD id = LOWORD(wParam);
    switch (id) {
    // ConvBwResolution changes only in BwOk, so during the dialog it still holds the value it was
    // opened with, and this radio brings that back.
    case kResCurrent:
      ShowResolution(dialog, ConvBwResolution);
      return TRUE;
    case kResDisplay: {
      HDC dc = GetDC(0);
      ShowResolution(dialog, (float)GetDeviceCaps(dc, LOGPIXELSX));
      ReleaseDC(0, dc);
      return TRUE;
    }
    case kResPrinter:
      if (ConvPrinterResolution() > 0)
        ShowResolution(dialog, ConvPrinterResolution());
      return TRUE;
    case kResOther:
      SetFocus(GetDlgItem(dialog, kResEdit));
      return TRUE;
    case kResEdit:
      // Typing switches the radio to Other. ShowResolution changes the same field from code, and
      // without the focus test it could undo the radio just clicked.
      if (HIWORD(lParam) == EN_CHANGE && GetFocus() == GetDlgItem(dialog, kResEdit))
        CheckRadioButton(dialog, kResCurrent, kResOther, kResOther);
      return TRUE;
    case kShape:
      if (HIWORD(lParam) == CBN_SELCHANGE) {
        short method = (short)SendDlgItemMessage(dialog, kShape, CB_GETCURSEL, 0, 0);
        EnableScreen(dialog, method);
      }
      return TRUE;
    case IDOK:
      if (BwOk(dialog))
        EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
    }
  }
  default:
    return FALSE;
  }
}
