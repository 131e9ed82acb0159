/* The magic wand's range dialogs (761 RGB, 762 HSB, 763 CMYK, 764 Gray):
 * a minus and a plus field per component, each with its spin button, kept
 * in WandSettings only when every field is valid; the range texts the
 * wand's page shows for them; and the integer field check the page and
 * the dialogs share. */
#include "wandtool.h"

#include "selmask.h"

#include "doc.h"

#include "kvui.h"

#include "appinstance.h"
#include "dlgutil.h"
#include "mainloop.h"
#include "msgbox.h"

#include <cstdlib>
#include <cstring>

namespace {

enum : UINT { IDS_INVALID = 2003, IDS_RANGE = 2004, IDS_GRAYTEXT = 5919, IDS_TEXT = 5920 };
// Component letters are consecutive strings from these bases: CMYK component 3 loads 362.
enum : UINT { IDS_LETTER_RGB = 350, IDS_LETTER_HSB = 353, IDS_LETTER_CMYK = 359 };
// Fields and spin buttons are numbered in minus and plus pairs: component 2's plus field is 71 + 2
// * 2 + 1 = 76, its spin button 166.
const int kFirstField = 71, kFirstSpin = 161, kFieldChars = 14;

/* One dialog: its components' largest values and where their minus and
 * plus values live. */
struct RangeDialog {
  short count;
  short maximum[4];
  // These point straight into WandSettings, so Store's writes take effect at once.
  short *minus, *plus;
};

// Any id other than the three color dialogs gives the gray one, whose single pair lies in
// grayRange[0] and grayRange[1].
RangeDialog Of(WORD id) {
  WANDSETTINGS &w = WandSettings;
  switch (id) {
  case WAND_DLG_RGBRANGE: return RangeDialog{3, {255, 255, 255, 0}, w.rgbRange, w.rgbRange + 3};
  case WAND_DLG_HSBRANGE: return RangeDialog{3, {359, 100, 100, 0}, w.hsbRange, w.hsbRange + 3};
  case WAND_DLG_CMYKRANGE: return RangeDialog{4, {100, 100, 100, 100}, w.cmykRange, w.cmykRange + 4};
  default: return RangeDialog{1, {255, 0, 0, 0}, w.grayRange, w.grayRange + 1};
  }
}

void Init(HWND dialog, const RangeDialog &r) {
  for (int i = 0; i < r.count; i++)
    for (int side = 0; side < 2; side++) {
      const int field = kFirstField + 2 * i + side;
      const short v = side ? r.plus[i] : r.minus[i];
      SetDlgItemInt(dialog, field, (UINT)v, FALSE);
      // The spin button gets its field's id along with the start value, which ties the two
      // together.
      SETSPINBUTTONATTR(GetDlgItem(dialog, kFirstSpin + 2 * i + side), 0, r.maximum[i], MAKELONG(v, field));
    }
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* Every field valid (the first bad one reported and focused): stored. */
BOOL Store(HWND dialog, const RangeDialog &r) {
  // Holds the largest case, four components with two sides each. Everything is checked into this
  // buffer before anything is stored, so a bad last field leaves all settings as they were.
  short values[8];
  for (int i = 0; i < r.count; i++)
    for (int side = 0; side < 2; side++)
      if (!WandCheckField(dialog, kFirstField + 2 * i + side, 0, r.maximum[i], TRUE, &values[2 * i + side]))
        return FALSE;
  for (int i = 0; i < r.count; i++) {
    r.minus[i] = values[2 * i];
    r.plus[i] = values[2 * i + 1];
  }
  return TRUE;
}

BOOL RangeProc(WORD id, HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog, Of(id)); return TRUE;
  case WM_COMMAND:
    // A failed check leaves the dialog open for correction. The end value 1 tells OpenRange that
    // new values were stored.
    if (LOWORD(wParam) == IDOK && Store(dialog, Of(id)))
      EndDialog(dialog, 1);
    else if (LOWORD(wParam) == IDCANCEL)
      EndDialog(dialog, 0);
    return TRUE;
  default: return FALSE;
  }
}

/* A signed decimal integer with nothing else; FALSE otherwise. */
BOOL ParseInt(const char *text, long *value) {
  const char *p = text;
  if (*p == '-' || *p == '+')
    p++;
  // Rejects an empty text and a sign standing alone.
  if (!*p)
    return FALSE;
  for (const char *q = p; *q; q++)
    if (*q < '0' || *q > '9')
      return FALSE;
  // At most six digits, so the value fits a long. Leading zeros count too: 0000012 is refused.
  if (strlen(p) > 6)
    return FALSE;
  *value = strtol(text, nullptr, 10);
  return TRUE;
}

} // namespace

// The value is written only on success, so callers keep their old one after a failure. "+12"
// passes as 12, while " 12" fails because of the space.
BOOL WandCheckField(HWND dialog, int id, short minimum, short maximum, BOOL report, short *value) {
  char text[kFieldChars + 1];
  GetDlgItemText(dialog, id, text, sizeof text);
  long v = 0;
  const BOOL number = ParseInt(text, &v);
  if (number && v >= minimum && v <= maximum) {
    *value = (short)v;
    return TRUE;
  }
  if (report) {
    // For a field on the ribbon the message box belongs to the application's frame window, not to
    // the ribbon.
    HWND owner = dialog == ModelessWindows.ribbon ? AppFrameWindow : dialog;
    // A number outside the limits, such as 300 for 0 to 255, gets the message naming them;
    // anything else is reported as not valid.
    if (number)
      MsgBoxById(owner, IDS_RANGE, minimum, maximum);
    else
      MsgBoxById(owner, IDS_INVALID, 0, 0);
    // After the message the bad field gets the focus with its text selected, so typing replaces
    // it.
    HWND field = GetDlgItem(dialog, id);
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
  }
  return FALSE;
}

void WandRangeText(short imageClass, short component, LPSTR text, int size) {
  const WANDSETTINGS &w = WandSettings;
  char format[32], letter[8] = "";
  // Emptied first, so each early return below leaves an empty string for the page to show.
  text[0] = 0;
  if (imageClass == DOC_BW || size < 16)
    return;
  // Gray has one pair, so component is not looked at.
  if (imageClass == DOC_GRAY) {
    LoadString(AppInstance, IDS_GRAYTEXT, format, sizeof format);
    wsprintf(text, format, w.grayRange[0], w.grayRange[1]);
    return;
  }
  const short *minus, *plus;
  UINT first;
  if (imageClass == DOC_CMYK) {
    minus = w.cmykRange, plus = w.cmykRange + 4, first = IDS_LETTER_CMYK;
  } else if (w.colorComparedBy == WAND_CMP_HSBRANGE) {
    minus = w.hsbRange, plus = w.hsbRange + 3, first = IDS_LETTER_HSB;
  } else {
    minus = w.rgbRange, plus = w.rgbRange + 3, first = IDS_LETTER_RGB;
  }
  // CMYK has components 0 to 3, the color models 0 to 2; others leave the text empty.
  if (component < 0 || component >= (imageClass == DOC_CMYK ? 4 : 3))
    return;
  LoadString(AppInstance, IDS_TEXT, format, sizeof format);
  LoadString(AppInstance, first + (UINT)component, letter, sizeof letter);
  // Only the first character of the loaded letter string is used.
  wsprintf(text, format, letter[0], minus[component], plus[component]);
}

// A dialog procedure is not told its template id, so each dialog has a small procedure of its own
// that passes the id to RangeProc.
BOOL CALLBACK WandRgbRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RangeProc(WAND_DLG_RGBRANGE, dialog, message, wParam);
}
BOOL CALLBACK WandHsbRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RangeProc(WAND_DLG_HSBRANGE, dialog, message, wParam);
}
BOOL CALLBACK WandCmykRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RangeProc(WAND_DLG_CMYKRANGE, dialog, message, wParam);
}
BOOL CALLBACK WandGrayRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RangeProc(WAND_DLG_GRAYRANGE, dialog, message, wParam);
}
