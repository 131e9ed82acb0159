/* FilterDlgProc: the one dialog procedure of the eleven filter templates,
 * on the adjustment framework. It keeps the seven settings words of the
 * running command in FilterParams, the ranges of the two value fields and
 * the last ids of the two radio groups; answers the framework's Test,
 * Preview and restore requests; and checks the typed values on OK. A
 * typed number beyond 16 bits is out of every range rather than taken
 * modulo 65,536. */
#include "filter.h"
#include "tune.h"

#include "appinstance.h"
#include "dlgutil.h"
#include "kvui.h"
#include "msgbox.h"
#include "ribbon.h"

#include <cstdlib>
#include <cstring>

namespace {

enum : int {
  ID_VALUE1 = 71,
  ID_VALUE2 = 72,
  ID_SLIDER1 = 151,
  ID_SLIDER2 = 152,
  ID_SPIN1 = 161,
  ID_SPIN2 = 162,
  ID_RADIO1 = 31,
  ID_RADIO1_LAST = 33,
  ID_RADIO2 = 34,
  ID_RADIO2_LAST = 41,
  ID_CHECK = 51,
  ID_LIST1 = 81,
  ID_LIST2 = 82,
  ID_SQUARE = 256,
};
enum : UINT { IDS_RANGE = 2004, IDS_DIRECTION0 = 569 };

/* The open dialog's ranges, radio groups and flags. */
struct FilterDlgRec {
  short min1, max1, min2, max2;
  // For example, Emboss has 33 and 41: three coating buttons 31..33 and eight light directions
  // 34..41.
  short last1, last2; /* last radio ids, 0 when the group is unused */
  // Set while OnInit fills the controls, so that OnValue ignores the EN_CHANGE messages this
  // causes.
  BOOL initialising;
  // Set while OnRestore writes the fields, so that Mosaic's Square does not copy one unit over the
  // other.
  BOOL restoring;
};
// One record serves all templates, so only one filter dialog can be open at a time. OnInit clears
// it for each dialog.
FilterDlgRec Dlg;

/* A command's ranges, radio groups and caption string (0: its own). */
struct Setup {
  WORD id;
  short min1, max1, min2, max2, last1, last2;
  WORD caption;
};
// A range of 0, 0 belongs to a value the command does not use, and a last id of 0 to an absent
// radio group. Captions are given where several commands share a template. Keep the ranges within
// what the kernels accept: FilterEmboss, for one, returns an error for a depth outside 1..5.
const Setup kSetups[] = {
    {FILTER_CMD_BLUR, 1, 5, 0, 0, 0, 0, 565},
    {FILTER_CMD_SHARPEN, 1, 5, 0, 0, 0, 0, 568},
    {FILTER_CMD_EDGEENHANCE, 1, 5, 0, 0, 0, 0, 567},
    {FILTER_CMD_DESPECKLE, 1, 5, 0, 0, 0, 0, 566},
    {FILTER_CMD_AVERAGE, 2, 50, 0, 0, 0, 0, 560},
    {FILTER_CMD_DIFFUSE, 2, 50, 0, 0, 0, 0, 561},
    {FILTER_CMD_MAXIMUM, 2, 50, 0, 0, 0, 0, 562},
    {FILTER_CMD_MEDIAN, 2, 50, 0, 0, 0, 0, 563},
    {FILTER_CMD_MINIMUM, 2, 50, 0, 0, 0, 0, 564},
    {FILTER_CMD_FOCUS, -5, 5, 0, 0, 0, 0, 0},
    {FILTER_CMD_GAUSSBLUR, 1, 100, 0, 0, 0, 0, 0},
    {FILTER_CMD_TRACECONTOUR, 2, 254, 0, 0, 32, 35, 0},
    {FILTER_CMD_MOTIONBLUR, 2, 50, -180, 180, 33, 0, 0},
    {FILTER_CMD_ADDNOISE, 1, 100, 0, 0, 32, 0, 0},
    {FILTER_CMD_MOSAIC, 2, 50, 2, 50, 0, 0, 0},
    {FILTER_CMD_MONOCHROME, 0, 0, 0, 0, 33, 0, 0},
    {FILTER_CMD_EMBOSS, 1, 5, 0, 0, 33, 41, 0},
    {FILTER_CMD_FINDEDGE, 0, 0, 0, 0, 0, 0, 0},
};

const Setup *SetupFor(WORD id) {
  for (const Setup &s : kSetups)
    if (s.id == id)
      return &s;
  return nullptr;
}

BOOL Used(short word) { return word != FILTER_UNUSED; }

/* A signed decimal number between blanks; FILTER_NOTNUMBER for anything
 * else, and for a number beyond 16 bits. */
short ReadNumber(HWND dialog, int id) {
  char text[32] = {0};
  GetDlgItemText(dialog, id, text, sizeof text);
  const char *p = text;
  while (*p == ' ')
    p++;
  const char *digits = (*p == '-' || *p == '+') ? p + 1 : p;
  // strtol returns 0 when it finds no digits, so an empty field or a lone sign has to be caught
  // here or it would count as a typed 0.
  if (*digits < '0' || *digits > '9')
    return FILTER_NOTNUMBER;
  char *end = nullptr;
  // strtol stops at the limits of a long, 32 bits on Windows, so even a very long number fails the
  // 16-bit test below: 70000 becomes FILTER_NOTNUMBER, not 4464.
  long v = strtol(p, &end, 10);
  while (*end == ' ')
    end++;
  // Anything left after the trailing blanks spoils the number: "12 " gives 12, "12a" does not.
  if (*end || v < -32768 || v > 32767)
    return FILTER_NOTNUMBER;
  return (short)v;
}

void SetNumber(HWND dialog, int id, short value) {
  // The longest text, "-32768", takes seven bytes with its terminator.
  char text[8];
  wsprintf(text, "%d", value);
  SetDlgItemText(dialog, id, text);
}

/* Edit, slider and spin button of one value field. */
void InitValue(HWND dialog, int edit, int slider, int spin, short value, short minimum, short maximum) {
  SetNumber(dialog, edit, value);
  SETSLIDERRANGE(GetDlgItem(dialog, slider), minimum, maximum);
  SETSLIDERPOS(GetDlgItem(dialog, slider), 0, value, (WORD)edit);
  SETSPINBUTTONATTR(GetDlgItem(dialog, spin), minimum, maximum, MAKELONG(value, edit));
}

// The words hold indices, the buttons consecutive ids: a radio1 of 2 checks button 33.
void CheckRadios(HWND dialog) {
  if (Dlg.last1)
    CheckRadioButton(dialog, ID_RADIO1, Dlg.last1, ID_RADIO1 + FilterParams.radio1);
  if (Dlg.last2)
    CheckRadioButton(dialog, ID_RADIO2, Dlg.last2, ID_RADIO2 + FilterParams.radio2);
}

void FillDirections(HWND dialog) {
  // The selected index goes unchanged to FilterFindEdge, so the order of these strings must match
  // the directions 0 to 2.
  const WORD ids[3] = {IDS_DIRECTION0, IDS_DIRECTION0 + 1, IDS_DIRECTION0 + 2};
  RibbonFillListFromStrings(dialog, ID_LIST1, ids, 3, FilterParams.list1, RIBBON_NO_SKIP);
}

void OnInit(HWND dialog) {
  Dlg = FilterDlgRec{};
  Dlg.initialising = TRUE;
  const WORD id = FilterGeometry.command;
  // Comes before the controls are touched: words the command does not use arrive as FILTER_UNUSED,
  // and the tests below skip their controls, which the template need not have.
  FilterLoadSettings(id, &FilterParams);
  if (const Setup *s = SetupFor(id)) {
    Dlg.min1 = s->min1;
    Dlg.max1 = s->max1;
    Dlg.min2 = s->min2;
    Dlg.max2 = s->max2;
    Dlg.last1 = s->last1;
    Dlg.last2 = s->last2;
    if (s->caption) {
      char caption[129];
      LoadString(AppInstance, s->caption, caption, sizeof caption);
      SetWindowText(dialog, caption);
    }
  }
  if (const FILTERCOMMAND *c = FilterFindCommand(id))
    FilterGeometry.progressText = (short)c->progressText;
  if (Used(FilterParams.check))
    SendDlgItemMessage(dialog, ID_CHECK, KVBM_SETCHECK, (WPARAM)FilterParams.check, 0);
  if (Used(FilterParams.list1))
    FillDirections(dialog);
  if (id == FILTER_CMD_MOSAIC)
    SendDlgItemMessage(dialog, ID_SQUARE, KVBM_SETCHECK, (WPARAM)FilterMosaicSquare, 0);
  if (Used(FilterParams.value1)) {
    InitValue(dialog, ID_VALUE1, ID_SLIDER1, ID_SPIN1, FilterParams.value1, Dlg.min1, Dlg.max1);
    SetFocus(GetDlgItem(dialog, ID_VALUE1));
  }
  if (Used(FilterParams.value2))
    InitValue(dialog, ID_VALUE2, ID_SLIDER2, ID_SPIN2, FilterParams.value2, Dlg.min2, Dlg.max2);
  CheckRadios(dialog);
  WndCenterPopup(dialog, POPUP_CENTRE);
  // From here on an EN_CHANGE counts as a change of the settings.
  Dlg.initialising = FALSE;
}

BOOL InRange(short v, short minimum, short maximum) { return v >= minimum && v <= maximum; }

/* A typed value: stored, the slider following within range, and Mosaic's
 * Square mirrored into the other unit. */
BOOL OnValue(HWND dialog, int id, LPARAM lParam) {
  // The notification code is expected in the high word of lParam, here and for the lists in
  // OnSetting.
  if (HIWORD(lParam) != EN_CHANGE || Dlg.initialising)
    return FALSE;
  const BOOL first = id == ID_VALUE1;
  // The value is stored even when it is out of range or not a number, so that FilterCheckFields
  // can refuse it. FILTER_NOTNUMBER is -32767, below the lowest minimum in the table, -180.
  short v = ReadNumber(dialog, id);
  (first ? FilterParams.value1 : FilterParams.value2) = v;
  if (v == FILTER_NOTNUMBER)
    return TRUE;
  // An out-of-range value leaves the slider where it was, while the edit keeps the typed text.
  if (InRange(v, first ? Dlg.min1 : Dlg.min2, first ? Dlg.max1 : Dlg.max2))
    SETSLIDERPOS(GetDlgItem(dialog, first ? ID_SLIDER1 : ID_SLIDER2), 0, v, 0);
  if (FilterGeometry.command == FILTER_CMD_MOSAIC && FilterMosaicSquare && !Dlg.restoring) {
    const int other = first ? ID_VALUE2 : ID_VALUE1;
    // Writing the other edit raises its own EN_CHANGE, which stores the other word through this
    // same function. The comparison ends the exchange: typing 12 beside an 8 sets the second field
    // to 12, whose own call finds 12 in the first and writes nothing.
    if (ReadNumber(dialog, other) != v)
      SetNumber(dialog, other, v);
  }
  return TRUE;
}

BOOL OnRadio(HWND dialog, int id) {
  if (id <= ID_RADIO1_LAST) {
    // The group test covers the widest template, so ids past this command's last button are turned
    // away here: Trace Contour ends at 32, and 33 is not handled.
    if (!Dlg.last1 || id > Dlg.last1)
      return FALSE;
    CheckRadioButton(dialog, ID_RADIO1, Dlg.last1, id);
    FilterParams.radio1 = (short)(id - ID_RADIO1);
  } else {
    if (!Dlg.last2 || id > Dlg.last2)
      return FALSE;
    CheckRadioButton(dialog, ID_RADIO2, Dlg.last2, id);
    FilterParams.radio2 = (short)(id - ID_RADIO2);
  }
  return TRUE;
}

BOOL OnTest(LPARAM lParam) {
  LPTESTRECORD r = (LPTESTRECORD)lParam;
  if (!r)
    return TRUE;
  FILTERPARAMS p = FilterParams;
  // Mode 1 computes with the dialog's present settings; any other mode repeats those stored in the
  // record.
  if (r->mode != 1)
    memcpy(&p, r->settings, sizeof p);
  // Both must be set before FilterApply, which in test mode computes into TuneTestDoc instead of
  // the active document. The flag is cleared straight afterwards, whatever the result.
  TuneTestActive = 1;
  TuneTestDoc = r->doc;
  r->result = FilterApply(&p);
  TuneTestActive = 0;
  // Only a successful run in mode 1 stores its settings, so after a cancel or an error the record
  // keeps the ones it had.
  if (r->result == 0 && r->mode == 1)
    memcpy(r->settings, &FilterParams, sizeof FilterParams);
  return TRUE;
}

BOOL OnRestore(HWND dialog, LPARAM lParam) {
  LPTESTRECORD r = (LPTESTRECORD)lParam;
  if (!r)
    return TRUE;
  // Without this flag, restoring Mosaic's 12 and 20 with Square on would first copy 12 into the
  // second field and then 20 back into the first, showing 20 and 20.
  Dlg.restoring = TRUE;
  memcpy(&FilterParams, r->settings, sizeof FilterParams);
  // SetNumber makes OnValue write into FilterParams while the fields are being filled, so the
  // controls are set from this copy and the whole block is put back afterwards.
  const FILTERPARAMS p = FilterParams;
  if (Used(p.value1))
    SetNumber(dialog, ID_VALUE1, p.value1);
  if (Used(p.value2))
    SetNumber(dialog, ID_VALUE2, p.value2);
  FilterParams = p;
  CheckRadios(dialog);
  if (Used(p.list1))
    SendDlgItemMessage(dialog, ID_LIST1, CB_SETCURSEL, (WPARAM)p.list1, 0);
  if (Used(p.list2))
    SendDlgItemMessage(dialog, ID_LIST2, CB_SETCURSEL, (WPARAM)p.list2, 0);
  if (Used(p.check))
    SendDlgItemMessage(dialog, ID_CHECK, KVBM_SETCHECK, (WPARAM)p.check, 0);
  Dlg.restoring = FALSE;
  TuneDlgSettingsChanged(&FilterParams);
  return TRUE;
}

BOOL OnOk(HWND dialog) {
  // In a validating pass OK only checks the fields: -1 reports a failure and the dialog stays
  // open. Otherwise it closes with 1, the one result on which FilterRunCommand applies the filter.
  if (TuneValidating == 1) {
    if (!FilterCheckFields(dialog, TRUE))
      TuneValidating = -1;
    return TRUE;
  }
  EndDialog(dialog, 1);
  return TRUE;
}

BOOL OnCancel(HWND dialog) {
  EndDialog(dialog, 0);
  // EndDialog only marks the dialog for closing, so this still runs. The result 0 keeps
  // FilterRunCommand from computing the filter, but the settings of an accepted preview are
  // remembered.
  if (TuneDlg.acceptPreview)
    FilterSaveSettings(&FilterParams);
  return TRUE;
}

/* The commands that change a setting; 0 when not handled, 1 when it was,
 * 2 when a setting changed. */
short OnSetting(HWND dialog, int id, LPARAM lParam) {
  switch (id) {
  case ID_CHECK:
    // The word is the box's state: it is flipped here and the box is then drawn from it.
    FilterParams.check = FilterParams.check ? 0 : 1;
    SendDlgItemMessage(dialog, ID_CHECK, KVBM_SETCHECK, (WPARAM)FilterParams.check, 0);
    return 2;
  case ID_VALUE1:
  case ID_VALUE2:
    return OnValue(dialog, id, lParam) ? 2 : 1;
  case ID_LIST1:
  case ID_LIST2:
    if (HIWORD(lParam) != CBN_SELCHANGE)
      return 1;
    (id == ID_LIST1 ? FilterParams.list1 : FilterParams.list2) =
        (short)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    return 2;
  default:
    // Spans both radio groups, 31..41; a button the command does not use gives 0, not handled.
    if (id >= ID_RADIO1 && id <= ID_RADIO2_LAST)
      return OnRadio(dialog, id) ? 2 : 0;
    return 0;
  }
}

BOOL OnCommand(HWND dialog, int id, LPARAM lParam) {
  switch (id) {
  case IDOK: return OnOk(dialog);
  case IDCANCEL: return OnCancel(dialog);
  case ID_SQUARE:
    // Square is not one of the settings words, so no change is reported. The two units are not
    // made equal at once either; that waits for the next edit of one of them.
    FilterMosaicSquare = !FilterMosaicSquare;
    SendDlgItemMessage(dialog, ID_SQUARE, KVBM_SETCHECK, (WPARAM)FilterMosaicSquare, 0);
    return TRUE;
  case TUNE_ID_BUTTON1:
  case TUNE_ID_BUTTON2: return OnTest(lParam);
  case TUNE_ID_TEST1:
  case TUNE_ID_TEST2: return OnRestore(dialog, lParam);
  default: break;
  }
  short r = OnSetting(dialog, id, lParam);
  // While a field fails its range the framework gets null in place of the settings. The check is
  // silent here, since a half-typed number is normal.
  if (r == 2)
    TuneDlgSettingsChanged(FilterCheckFields(dialog, FALSE) ? &FilterParams : nullptr);
  return r != 0;
}

} // namespace

short FilterCheckFields(HWND dialog, BOOL report) {
  // Checks the stored words, not the text of the edits; OnValue keeps the two in step. Value 1
  // comes first, so with two bad fields only its range is reported.
  const short values[2] = {FilterParams.value1, FilterParams.value2};
  const short lows[2] = {Dlg.min1, Dlg.min2}, highs[2] = {Dlg.max1, Dlg.max2};
  for (int i = 0; i < 2; i++) {
    if (!Used(values[i]) || InRange(values[i], lows[i], highs[i]))
      continue;
    if (report) {
      MsgBoxById(dialog, IDS_RANGE, lows[i], highs[i]);
      DlgFocusItem(dialog, i == 0 ? ID_VALUE1 : ID_VALUE2);
    }
    return 0;
  }
  return 1;
}

BOOL CALLBACK FilterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework sees every message first, and one it handles goes no further.
  if (TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  // FALSE keeps Windows from setting the focus itself, so the focus OnInit gave to the first value
  // field stands.
  case WM_INITDIALOG: OnInit(dialog); return FALSE;
  case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), lParam);
  default: return FALSE;
  }
}
