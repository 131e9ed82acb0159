/* Numeric dialog fields in the current unit: the unit and resolution unit
 * combo boxes, and reading and writing numbers in edit and static items. */
#include "units.h"

#include "appinstance.h"

#include <cmath>

namespace {

// Matches the 19 characters UnitsTextToFloat accepts, so a copied text is never too long for it.
const int kFieldChars = 20; /* 19 characters and the zero */

void SetFloat(HWND dlg, int item, float value) {
  char text[UNITS_TEXT_CHARS];
  UnitsFloatToText(text, value, 2, sizeof text);
  SetDlgItemText(dlg, item, text);
}

// A name that cannot be loaded is still added, as an empty entry; skipping it would shift the
// later entries away from their codes.
void AddName(HWND combo, UINT id) {
  char name[UNITS_NAME_CHARS];
  if (LoadString(AppInstance, id, name, sizeof name) <= 0)
    name[0] = 0;
  SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)name);
}

} // namespace

/* Listed in code order, so that the list index is the unit code. */
void DlgFillUnitCombo(HWND dlg, int combo, short unit) {
  // The names are appended, so the box must be empty and unsorted for the index to equal the code.
  HWND box = GetDlgItem(dlg, combo);
  short last = UnitsRelativeImage || UnitsRelativeMask ? UNIT_PERCENT : UNIT_MM;
  for (short u = UNIT_PIXELS; u <= last; u++)
    AddName(box, UnitsNameId(u));
  // Percent with both relative flags at 0 is not in the list and falls back to pixels, like any
  // unknown code.
  if (unit < UNIT_PIXELS || unit > last)
    unit = UNIT_PIXELS;
  SendMessage(box, CB_SETCURSEL, (WPARAM)unit, 0);
  // The choice also becomes the current unit, so number fields that depend on it should be filled
  // after this call.
  UnitsSetUnit(unit);
}

void DlgFillResUnitCombo(HWND dlg, int combo, short resUnit) {
  HWND box = GetDlgItem(dlg, combo);
  // Per inch goes first, because the index serves as the RESUNIT_ code.
  AddName(box, UNITS_IDS_PERINCH);
  AddName(box, UNITS_IDS_PERCM);
  if (resUnit != RESUNIT_CM)
    resUnit = RESUNIT_INCH;
  SendMessage(box, CB_SETCURSEL, (WPARAM)resUnit, 0);
  UnitsSetResUnit(resUnit);
}

// Parsing works on a copy, so the decimal character replaced there leaves the field as typed. An
// empty field returns 0 and value is not written.
short DlgReadItemFloat(HWND dlg, int item, float *value) {
  char text[kFieldChars];
  GetDlgItemText(dlg, item, text, sizeof text);
  return UnitsTextToFloat(text, value);
}

short DlgGetItemFloat(HWND dlg, int item, float *value) {
  char text[kFieldChars];
  if (GetDlgItemText(dlg, item, text, sizeof text) <= 0)
    return 0;
  return UnitsTextToFloat(text, value);
}

void DlgSetItemFloat(HWND dlg, int item, float value) { SetFloat(dlg, item, value); }

void DlgSetItemUnits(HWND dlg, int item, float value) {
  short unit = UnitsCurrent();
  if (unit == UNIT_PIXELS || unit == UNIT_PERCENT)
    SetDlgItemInt(dlg, item, (UINT)(int)std::round(value), TRUE);
  else
    SetFloat(dlg, item, value);
}

void DlgSetItemUnitText(HWND dlg, int item, float value, WORD) {
  char text[UNITS_TEXT_CHARS + UNITS_NAME_CHARS + 2], name[UNITS_NAME_CHARS];
  short unit = UnitsCurrent();
  if (unit == UNIT_PERCENT) {
    // In percent the value is not used.
    lstrcpy(text, "100%");
  } else {
    UnitsGetName(nullptr, name);
    if (unit == UNIT_PIXELS) {
      wsprintf(text, "%d %s", (int)value, (LPSTR)name);
    } else {
      char number[UNITS_TEXT_CHARS];
      // wsprintf has no floating-point format, so the number is turned into text first.
      UnitsFloatToText(number, value, 2, sizeof number);
      UnitsFormatText(text, sizeof text, "%s %s", number, name);
    }
  }
  SetDlgItemText(dlg, item, text);
}

// The value is shown as given, without conversion: it must already be in the current resolution
// unit, which only selects the label.
void DlgSetItemResolution(HWND dlg, int item, float value, BOOL withUnit) {
  char text[UNITS_TEXT_CHARS + UNITS_NAME_CHARS + 2], number[UNITS_TEXT_CHARS], name[UNITS_NAME_CHARS];
  UnitsFloatToText(number, value, 2, sizeof number);
  if (!withUnit) {
    SetDlgItemText(dlg, item, number);
    return;
  }
  short resUnit;
  UnitsGetResUnit(&resUnit);
  if (LoadString(AppInstance, resUnit == RESUNIT_CM ? UNITS_IDS_PERCM : UNITS_IDS_PERINCH, name, sizeof name) <= 0)
    name[0] = 0;
  UnitsFormatText(text, sizeof text, "%s %s", number, name);
  SetDlgItemText(dlg, item, text);
}
