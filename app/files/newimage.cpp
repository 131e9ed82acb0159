/* The Create New Image dialog's procedure: it opens on the last accepted
 * choices of the run in the current measurement unit, keeps the record,
 * the fields and the limits in step as the user picks presets, units and
 * types or types sizes and resolutions, and shows the working size. A size
 * in a physical unit keeps its length when the resolution changes; a size
 * typed in pixels keeps its pixels. Cancel puts every choice back. */
#include "newimage.h"

#include "appinstance.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "units.h"

namespace {

const UINT kIdsTypes = 5510;          /* 5510 .. 5515 */
// In the order of the NIS_ presets, because a list position is used directly as the preset number.
const UINT kIdsSizes[12] = {5516, 5517, 5518, 5519, 5520, 5521, 5498, 5497, 5522, 5523, 5524, 5525};
// In the order of the NIR_ presets, for the same reason.
const UINT kIdsResolutions[4] = {5523, 5531, 5524, 5525};
const float kInchPerCm = 0.3937008f, kCmPerInch = 2.54f;

struct NewImageDlgRec {
  HGLOBAL saved;      /* the record as the dialog opened, for Cancel */
  // Setting an edit's text sends EN_CHANGE at once; without this flag the dialog would take its
  // own writing for the user's typing.
  BOOL guard;         /* the dialog writes its own fields */
  short unitAtOpen, resUnitAtOpen;
} gDlg;

/* The resolution in the record's resolution unit. */
float ResInUnit(float perInch) { return NewImageSettings.resUnit == RESUNIT_CM ? perInch * kInchPerCm : perInch; }

/* Pixels as the current unit at a resolution per inch, and back. */
float ToUnit(float pixels, float perInch) {
  // The units module converts by its current resolution unit, while the figure passed here is per
  // inch. The unit is switched to inches for the one conversion and then put back.
  short was;
  UnitsGetResUnit(&was);
  UnitsSetResUnit(RESUNIT_INCH);
  float v = 0;
  UnitsFromPixels(perInch, pixels, &v);
  UnitsSetResUnit(was);
  return v;
}

float ToPixels(float value, float perInch) {
  short was;
  UnitsGetResUnit(&was);
  UnitsSetResUnit(RESUNIT_INCH);
  float v = 0;
  UnitsToPixels(perInch, value, &v);
  UnitsSetResUnit(was);
  return v;
}

void Fill(HWND dialog, int item, const UINT *ids, int count, short selection) {
  HWND box = GetDlgItem(dialog, item);
  char text[64];
  // Strings are added in the order of the ids, so position i in the list stands for ids[i].
  for (int i = 0; i < count; i++) {
    LoadString(AppInstance, ids[i], text, sizeof text);
    SendMessage(box, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  SendMessage(box, CB_SETCURSEL, (WPARAM)selection, 0);
}

short Selection(HWND dialog, int item) { return (short)SendDlgItemMessage(dialog, item, CB_GETCURSEL, 0, 0); }

// CB_SETCURSEL sends no CBN_SELCHANGE, so putting a selection back does not run the change
// handlers again.
void Select(HWND dialog, int item, short position) {
  SendDlgItemMessage(dialog, item, CB_SETCURSEL, (WPARAM)position, 0);
}

void WriteSize(HWND dialog) {
  float w, h;
  NewImageSizeInUnit(&w, &h);
  gDlg.guard = TRUE;
  DlgSetItemUnits(dialog, NID_WIDTH, w);
  DlgSetItemUnits(dialog, NID_HEIGHT, h);
  gDlg.guard = FALSE;
}

void WriteResolution(HWND dialog) {
  gDlg.guard = TRUE;
  DlgSetItemFloat(dialog, NID_RES, ResInUnit(NewImageSettings.resolution));
  gDlg.guard = FALSE;
}

// Takes pixels per inch and converts to the unit the user sees. The limits also depend on the data
// type, so both kinds of change call this.
void SetLimits(HWND dialog, float perInch) {
  UnitsSetSizeLimits(dialog, ResInUnit(perInch), NewImageDocType(NewImageSettings.typeIndex), FALSE,
                     NID_WIDTHRANGE, NID_HEIGHTRANGE);
}

void ShowWorkingSize(HWND dialog) {
  DWORD bytes = 0;
  // Height goes before width, and fractions of a pixel are dropped for the estimate.
  UnitsImageBytes(&bytes, NewImageDocType(NewImageSettings.typeIndex), (int)NewImageSettings.height,
                  (int)NewImageSettings.width);
  char text[UNITS_TEXT_CHARS];
  UnitsFormatBytes(bytes, text, sizeof text);
  SetDlgItemText(dialog, NID_WORKING, text);
}

/* The record's size scaled by a change of resolution. */
void ScaleSize(float factor) {
  // The custom size is scaled along with the current one, so both keep their physical length. From
  // 72 to 144 per inch the factor is 2, and 288 by 360 pixels become 576 by 720, still 4 by 5
  // inches.
  NewImageSettingsRec &s = NewImageSettings;
  s.width *= factor;
  s.height *= factor;
  s.customWidth *= factor;
  s.customHeight *= factor;
}

BOOL OnInitDialog(HWND dialog) {
  NewImageSettingsRec &s = NewImageSettings;
  // Taken before anything below changes the record. If the memory cannot be had the dialog still
  // opens, but Cancel then has no record to restore.
  gDlg.saved = GlobalAlloc(GMEM_MOVEABLE, sizeof s);
  if (LPVOID p = gDlg.saved ? GlobalLock(gDlg.saved) : nullptr) {
    *(NewImageSettingsRec *)p = s;
    GlobalUnlock(gDlg.saved);
  }
  gDlg.guard = TRUE;
  UnitsGetName(&gDlg.unitAtOpen, nullptr);
  UnitsGetResUnit(&gDlg.resUnitAtOpen);
  s.sizeUnit = gDlg.unitAtOpen;
  // Metric size units bring the resolution per centimetre, all others per inch.
  s.resUnit = s.sizeUnit == UNIT_CM || s.sizeUnit == UNIT_MM ? RESUNIT_CM : RESUNIT_INCH;
  float w, h, r;
  // The clipboard or the active document may have gone since the last use. A nonzero result is the
  // reason, and the preset falls back to one that needs neither.
  if ((s.sizePreset == NIS_CLIPBOARD || s.sizePreset == NIS_ACTIVE) && NewImageSizeForPreset(&w, &h, s.sizePreset))
    s.sizePreset = NIS_4BY5;
  if ((s.resPreset == NIR_PRINTER || s.resPreset == NIR_ACTIVE) && NewImageResForPreset(&r, s.resPreset))
    s.resPreset = NIR_SCREEN;
  if (s.customRes == 0)
    s.customRes = 72.0f;
  // The first custom size is 4 by 5 inches at the custom resolution: 288 by 360 pixels at 72.
  if (s.customWidth == 0 || s.customHeight == 0) {
    s.customWidth = 4 * s.customRes;
    s.customHeight = 5 * s.customRes;
  }
  // The resolution has to be settled before the size, because paper sizes are computed from it: 4
  // by 5 inches at 96 per inch is 384 by 480.
  if (!NewImageResForPreset(&r, s.resPreset))
    s.resolution = r;
  NewImageSizeForPreset(&s.width, &s.height, s.sizePreset);
  UnitsSetResUnit(s.resUnit);

  UINT types[6];
  for (int i = 0; i < 6; i++)
    types[i] = kIdsTypes + (UINT)i;
  Fill(dialog, NID_TYPE, types, 6, s.typeIndex);
  Fill(dialog, NID_SIZE, kIdsSizes, 12, s.sizePreset);
  Fill(dialog, NID_RESLIST, kIdsResolutions, 4, s.resPreset);
  DlgFillUnitCombo(dialog, NID_UNIT, s.sizeUnit);
  DlgFillResUnitCombo(dialog, NID_RESUNIT, s.resUnit);
  WriteSize(dialog);
  WriteResolution(dialog);
  UnitsSetResLimits(dialog, NID_RESRANGE);
  SetLimits(dialog, s.resolution);
  ShowWorkingSize(dialog);
  WndCenterPopup(dialog, POPUP_CENTRE);
  gDlg.guard = FALSE;
  return TRUE;
}

void OnSizePreset(HWND dialog) {
  NewImageSettingsRec &s = NewImageSettings;
  short preset = Selection(dialog, NID_SIZE);
  if (preset == s.sizePreset)
    return;
  // Worked out in locals, so a preset that cannot be used leaves the record alone. The reason is
  // shown and the list goes back to the previous entry.
  float w = s.width, h = s.height;
  if (UINT reason = NewImageSizeForPreset(&w, &h, preset)) {
    MsgBoxById(dialog, reason, 0, 0);
    Select(dialog, NID_SIZE, s.sizePreset);
    return;
  }
  s.sizePreset = preset;
  s.width = w;
  s.height = h;
  WriteSize(dialog);
}

void OnSizeUnit(HWND dialog) {
  NewImageSettingsRec &s = NewImageSettings;
  short unit = Selection(dialog, NID_UNIT);
  if (unit == s.sizeUnit)
    return;
  s.sizeUnit = unit;
  // The unit must be current before the limits and the size are computed, as both are expressed in
  // it. The record's pixels do not change, only the figures shown.
  UnitsSetUnit(unit);
  SetLimits(dialog, s.resolution);
  float w, h;
  NewImageSizeInUnit(&w, &h);
  UnitsClampToMaxSize(&w, &h);
  gDlg.guard = TRUE;
  DlgSetItemUnits(dialog, NID_WIDTH, w);
  DlgSetItemUnits(dialog, NID_HEIGHT, h);
  gDlg.guard = FALSE;
}

// Film, clipboard, screen, active document and custom sizes are counts of pixels and keep them
// while the unit is pixels. Paper sizes, numbered below NIS_FILM2K, follow the resolution in every
// unit.
BOOL KeepsPixels() {
  const NewImageSettingsRec &s = NewImageSettings;
  return s.sizePreset >= NIS_FILM2K && UnitsCurrent() == UNIT_PIXELS;
}

void OnResPreset(HWND dialog) {
  NewImageSettingsRec &s = NewImageSettings;
  short preset = Selection(dialog, NID_RESLIST);
  if (preset == s.resPreset)
    return;
  float r = s.resolution;
  if (UINT reason = NewImageResForPreset(&r, preset)) {
    MsgBoxById(dialog, reason, 0, 0);
    Select(dialog, NID_RESLIST, s.resPreset);
    return;
  }
  s.resPreset = preset;
  // Scaling needs the old resolution, so it comes before the assignment below; the test also keeps
  // a zero out of the division.
  if (!KeepsPixels() && s.resolution > 0)
    ScaleSize(r / s.resolution);
  s.resolution = r;
  WriteResolution(dialog);
  SetLimits(dialog, s.resolution);
  // In a physical unit the length is the same as before and the fields already show it; only pixel
  // figures need rewriting.
  if (UnitsCurrent() == UNIT_PIXELS)
    WriteSize(dialog);
}

void OnResUnit(HWND dialog) {
  NewImageSettingsRec &s = NewImageSettings;
  short unit = Selection(dialog, NID_RESUNIT);
  if (unit == s.resUnit)
    return;
  // The record stays in pixels per inch and only the display changes: 300 per inch is shown as
  // about 118.11 per centimetre.
  s.resUnit = unit;
  UnitsSetResUnit(unit);
  WriteResolution(dialog);
  UnitsSetResLimits(dialog, NID_RESRANGE);
}

/* A typed width or height. */
void OnSizeTyped(HWND dialog, int item) {
  NewImageSettingsRec &s = NewImageSettings;
  float v = 0;
  // An empty or half-typed number is passed over silently, because this runs at each keystroke.
  // The smallest size taken is 1 pixel, or 0.01 of any other unit.
  if (!DlgGetItemFloat(dialog, item, &v) || v < (UnitsCurrent() == UNIT_PIXELS ? 1.0f : 0.01f))
    return;
  if (!(item == NID_WIDTH ? UnitsCheckWidth(v, 0, item) : UnitsCheckHeight(v, 0, item))) {
    MessageBeep(0);
    return;
  }
  (item == NID_WIDTH ? s.width : s.height) = ToPixels(v, s.resolution);
  // Both sides are copied, so the side not typed carries over from the earlier preset when the
  // size becomes Custom.
  s.customWidth = s.width;
  s.customHeight = s.height;
  s.sizePreset = NIS_CUSTOM;
  Select(dialog, NID_SIZE, NIS_CUSTOM);
}

void OnResTyped(HWND dialog) {
  NewImageSettingsRec &s = NewImageSettings;
  float v = 0;
  if (!DlgReadItemFloat(dialog, NID_RES, &v) || v < 0.01f)
    return;
  if (!UnitsCheckResolution(v, 0, NID_RES)) {
    MessageBeep(0);
    return;
  }
  // The field is in the shown unit, the record per inch: 100 per centimetre becomes 254.
  float perInch = s.resUnit == RESUNIT_CM ? v * kCmPerInch : v;
  // The limits move to the new resolution before the size is checked; a refusal below puts the old
  // ones back.
  SetLimits(dialog, perInch);
  BOOL differs = perInch != s.resolution;
  float w = s.width, h = s.height;
  // A custom size in pixels stays as typed. Otherwise the size is scaled to keep its length: 288
  // pixels at 72 per inch become 576 at 144.
  if (differs && !(s.sizePreset == NIS_CUSTOM && UnitsCurrent() == UNIT_PIXELS) && s.resolution > 0) {
    w *= perInch / s.resolution;
    h *= perInch / s.resolution;
  }
  // Nothing has been written to the record yet, so a size that would not fit at the new resolution
  // leaves it as it was.
  if (!UnitsCheckWidth(ToUnit(w, perInch), 0, NID_WIDTH) || !UnitsCheckHeight(ToUnit(h, perInch), 0, NID_HEIGHT)) {
    MessageBeep(0);
    SetLimits(dialog, s.resolution);
    return;
  }
  s.width = s.customWidth = w;
  s.height = s.customHeight = h;
  s.resolution = perInch;
  if (s.resPreset == NIR_CUSTOM)
    s.customRes = perInch;
  if (differs)
    ShowWorkingSize(dialog);
  if (UnitsCurrent() == UNIT_PIXELS && s.sizePreset != NIS_CUSTOM)
    WriteSize(dialog);
  // Any accepted entry makes the preset Custom, even one equal to the old resolution.
  if (s.resPreset != NIR_CUSTOM) {
    s.resPreset = NIR_CUSTOM;
    Select(dialog, NID_RESLIST, NIR_CUSTOM);
  }
  s.customRes = s.resolution;
}

// The units belong to the whole program and the dialog changes them while it is open, so both OK
// and Cancel restore them.
void PutUnitsBack() {
  UnitsSetUnit(gDlg.unitAtOpen);
  UnitsSetResUnit(gDlg.resUnitAtOpen);
}

void OnCancel(HWND dialog) {
  PutUnitsBack();
  EndDialog(dialog, 0);
  // EndDialog only marks the dialog for closing. The saved block is freed later, at WM_DESTROY,
  // and is still valid here.
  if (LPVOID p = gDlg.saved ? GlobalLock(gDlg.saved) : nullptr) {
    NewImageSettings = *(NewImageSettingsRec *)p;
    GlobalUnlock(gDlg.saved);
  }
}

/* An edit's change counts while the dialog is not writing it; the
 * resolution and the sizes only while the user is in them. */
BOOL Typed(HWND dialog, int item, WORD code) {
  return code == EN_CHANGE && !gDlg.guard && GetFocus() == GetDlgItem(dialog, item);
}

// Cases that break go on to refresh the working size; those that return skip it, because the size
// in bytes cannot have changed or, for a typed resolution, OnResTyped refreshes it.
BOOL OnCommand(HWND dialog, WPARAM id, WORD code) {
  switch (id) {
  case IDOK:
    // When validation fails the dialog stays open with its units untouched.
    if (NewImageValidate(dialog)) {
      PutUnitsBack();
      EndDialog(dialog, 1);
    }
    return TRUE;
  case IDCANCEL:
    OnCancel(dialog);
    return TRUE;
  case NID_TYPE:
    if (code == CBN_SELCHANGE) {
      NewImageSettings.typeIndex = Selection(dialog, NID_TYPE);
      SetLimits(dialog, NewImageSettings.resolution);
    }
    break;
  case NID_SIZE:
    if (code == CBN_SELCHANGE)
      OnSizePreset(dialog);
    break;
  case NID_UNIT:
    if (code == CBN_SELCHANGE)
      OnSizeUnit(dialog);
    break;
  case NID_RESLIST:
    if (code == CBN_SELCHANGE)
      OnResPreset(dialog);
    break;
  case NID_RESUNIT:
    if (code == CBN_SELCHANGE)
      OnResUnit(dialog);
    return TRUE;
  case NID_WIDTH:
  case NID_HEIGHT:
    if (Typed(dialog, (int)id, code))
      OnSizeTyped(dialog, (int)id);
    break;
  case NID_RES:
    if (Typed(dialog, NID_RES, code))
      OnResTyped(dialog);
    return TRUE;
  default:
    return FALSE;
  }
  ShowWorkingSize(dialog);
  return TRUE;
}

} // namespace

void NewImageSizeInUnit(float *width, float *height) {
  *width = ToUnit(NewImageSettings.width, NewImageSettings.resolution);
  *height = ToUnit(NewImageSettings.height, NewImageSettings.resolution);
}

BOOL CALLBACK NewImageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    return OnInitDialog(dialog);
  case WM_COMMAND:
    // In 16-bit Windows the notification code is the high word of lParam and wParam is the control
    // id alone.
    return OnCommand(dialog, wParam, HIWORD(lParam));
  case WM_DESTROY:
    // Reached after OK and Cancel alike, so the saved record is freed in this one place.
    if (gDlg.saved)
      GlobalFree(gDlg.saved);
    gDlg.saved = 0;
    return FALSE;
  default:
    return FALSE;
  }
}
