/* The true-colour picker's working colour as the user sets it: one
 * component at a time from the strip, the marker bar, the field and the
 * edits; the edits' ranges, their messages and the 600 ms timer after
 * which a typed value is applied; the edits rewritten from the colour. */
#include "picktrueint.h"

#include "color.h"
#include "msgbox.h"
#include "tunedlgs.h"

#include <cstdlib>

namespace {

// Carries each change of the working colour through to the chosen colour, the new well, the marker
// bar, the field and the edits. A typed number is checked, turned into a byte and held as the one
// pending value; PickApplyPending applies it when the timer fires or when another action needs the
// colour settled. Edits are written with PickTrue.updates off, so the program's own writing isn't
// taken for typing. Clicks in the field go through PickTakeFieldPoint and take effect at once.
const WORD kWellStyle = 0xFF01;

// One edit's id, its largest permitted number (the smallest is 0) and the message shown when a
// number lies outside that range.
struct EditRange {
  short id;
  short max;
  short message;
};
const EditRange kRanges[] = {{301, 255, 161}, {302, 255, 162}, {303, 255, 163}, {304, 359, 164},
                             {305, 100, 165}, {306, 100, 166}, {327, 100, 740}, {328, 100, 741},
                             {329, 100, 742}, {330, 100, 743}};

const EditRange *RangeOf(short id) {
  for (const EditRange &r : kRanges)
    if (r.id == id)
      return &r;
  return nullptr;
}

BOOL IsCmykEdit(short id) { return id >= PICK_ID_EDIT_C && id <= PICK_ID_EDIT_K; }

/* The component a control sets: the radio of an RGB or HSB edit, the
 * CMYK edit itself. */
short ComponentOf(short id) { return IsCmykEdit(id) ? id : (short)(id - 100); }

/* The edit's number turned into 0..255. */
short ToByte(short id, short number) {
  // The same rounding as ByteOfHue in picktruemake.cpp: 180 degrees become (45900 + 179) / 359 =
  // 128.
  if (id == 304)
    return (short)((number * 255 + 179) / 359);
  if (id == 305 || id == 306)
    return ColorPercentToByte((short)(id == 305 ? COLOR_PCT_HSB_SAT : COLOR_PCT_HSB_BRI), number);
  if (IsCmykEdit(id))
    return ColorPercentToByte((short)(id - PICK_ID_EDIT_C), number);
  // The RGB edits already hold bytes.
  return number;
}

/* The number an edit shows for the working colour. */
short Shown(short id) {
  const PickColorRec &c = PickTrue.color;
  switch (id) {
  case 301:
  case 302:
  case 303: return c.rgb[id - 301];
  case 304: return c.hsb.hue == HSB_GRAY_HUE ? 0 : c.hsb.hue;
  case 305: return ColorByteToPercent(COLOR_PCT_HSB_SAT, c.hsb.sat);
  case 306: return ColorByteToPercent(COLOR_PCT_HSB_BRI, c.hsb.bri);
  // Reached by the CMYK edits alone, since the callers pass ids from kRanges; their distance from
  // the first one is the index.
  default: return ColorByteToPercent((short)(id - PICK_ID_EDIT_C), c.cmyk[id - PICK_ID_EDIT_C]);
  }
}

/* Writes the number into the edit without the change being applied. */
void WriteEdit(short id, short number) {
  // An edit sends its change notification while the text is being set, so the flag must be off
  // during the call. The previous state is restored because Open writes the edits before it
  // enables updates.
  BOOL was = PickTrue.updates;
  PickTrue.updates = FALSE;
  SetDlgItemInt(PickTrue.dialog, id, (UINT)number, FALSE);
  PickTrue.updates = was;
}

long ReadNumber(short id) {
  // An empty edit or text without a leading number counts as 0. The result stays a long so that
  // the range check sees a large number before it is narrowed to a short.
  char text[16] = "";
  GetDlgItemText(PickTrue.dialog, id, text, sizeof text);
  char *end = nullptr;
  long v = std::strtol(text, &end, 10);
  return end == text ? 0 : v;
}

} // namespace

void PickShowNewWell(void) {
  HWND dialog = PickTrue.dialog;
  DWORD c = PickTrue.well == PICK_ID_NEWBG ? PickState.chosenBg : PickState.chosenFg;
  if (dialog)
    ColorWellSet(GetDlgItem(dialog, PickTrue.well), kWellStyle, c);
}

void PickApplyComponent(short control, short value) {
  PickColorRec &c = PickTrue.color;
  // The chosen colour is set with every change, not at OK, so PickState is up to date at each
  // step.
  PickSetComponent(&c, control, value, PickTrue.cmyk);
  (PickTrue.well == PICK_ID_NEWBG ? PickState.chosenBg : PickState.chosenFg) = RGB(c.rgb[0], c.rgb[1], c.rgb[2]);
  PickShowNewWell();
}

void PickUpdateEdits(BOOL exceptFocus) {
  HWND dialog = PickTrue.dialog;
  if (!dialog)
    return;
  HWND focus = GetFocus();
  for (const EditRange &r : kRanges) {
    if (IsCmykEdit(r.id) && !PickTrue.cmyk)
      continue;
    HWND edit = GetDlgItem(dialog, r.id);
    // With exceptFocus the edit being typed in is left alone; rewriting it would disturb the caret
    // and the digits.
    if (!edit || (exceptFocus && edit == focus))
      continue;
    short number = Shown(r.id);
    BOOL ok = FALSE;
    UINT now = GetDlgItemInt(dialog, r.id, &ok, FALSE);
    // Edits that already show the number aren't written again. An empty one leaves ok FALSE and is
    // filled.
    if (!ok || (short)now != number || GetWindowTextLength(edit) == 0)
      WriteEdit(r.id, number);
  }
}

void PickEnableEdits(void) {
  HWND dialog = PickTrue.dialog;
  BOOL rgbModel = PickTrue.radio <= PICK_RADIO_B;
  for (short i = 0; i < 6; i++) {
    // The edits of the selected radio's model are enabled, RGB or HSB, and none in cell mode,
    // where the colour must stay on a cell.
    BOOL on = !PickTrue.cellMode && (i < 3) == rgbModel;
    EnableWindow(GetDlgItem(dialog, PICK_ID_EDIT_R + i), on);
    EnableWindow(GetDlgItem(dialog, PICK_ID_SPIN_R + i), on);
  }
  for (short i = 0; i < 4; i++) {
    BOOL on = PickTrue.cmyk && !PickTrue.cellMode;
    EnableWindow(GetDlgItem(dialog, PICK_ID_EDIT_C + i), on);
    EnableWindow(GetDlgItem(dialog, PICK_ID_SPIN_C + i), on);
  }
}

void PickSetStripMarker(void) {
  // Keeping stripValue in step with the marker stops BarMouse from taking the new position for a
  // drag to another value.
  PickTrue.stripValue = PickStripValue(PickTrue.radio, &PickTrue.color);
  if (PickTrue.dialog)
    TuneBarMoveMarker(PickTrue.dialog, 0, 0, PickTrue.stripValue);
}

void PickLoadFromWell(void) {
  DWORD c = PickTrue.well == PICK_ID_NEWBG ? PickState.chosenBg : PickState.chosenFg;
  // The colour must be loaded first: the field, both markers and the edits are all derived from
  // it.
  PickLoadColor(&PickTrue.color, c, PickTrue.cmyk);
  PickBuildStrip();
  PickBuildField();
  PickSetStripMarker();
  PickUpdateEdits(FALSE);
  PickPlaceFieldMarker();
}

void PickStopTimer(void) {
  if (PickTrue.timerOn && PickTrue.dialog)
    KillTimer(PickTrue.dialog, PICK_EDIT_TIMER);
  PickTrue.timerOn = FALSE;
}

void PickEditChanged(short id) {
  const EditRange *r = RangeOf(id);
  // Notifications caused by WriteEdit end here, as do those of CMYK edits while CMYK is off.
  if (!r || !PickTrue.updates || (IsCmykEdit(id) && !PickTrue.cmyk))
    return;
  long number = ReadNumber(id);
  if (number < 0 || number > r->max) {
    // The pending value is dropped before the message box opens, because the box dispatches
    // messages and the timer could fire behind it. The edit is set to the nearer limit: 300 in a
    // byte edit becomes 255, -5 becomes 0.
    PickStopTimer();
    PickTrue.pendingId = 0;
    WriteEdit(id, number > 0 ? r->max : 0);
    MsgBoxById(PickTrue.dialog, (UINT)r->message, 0, 0);
    return;
  }
  // There is room for one pending value, so one from another edit is applied before it would be
  // overwritten.
  if (PickTrue.pendingId && PickTrue.pendingId != id)
    PickApplyPending();
  PickTrue.pendingId = id;
  PickTrue.pendingValue = ToByte(id, (short)number);
  // Restarting the timer with each change means that the value is applied 600 ms after the last
  // keystroke, not in the middle of a number.
  PickStopTimer();
  PickTrue.timerOn = SetTimer(PickTrue.dialog, PICK_EDIT_TIMER, PICK_EDIT_MS, nullptr) != 0;
}

void PickApplyPending(void) {
  short id = PickTrue.pendingId;
  PickStopTimer();
  // Cleared before the value is applied, so that a second call finds nothing left to do.
  PickTrue.pendingId = 0;
  if (!id)
    return;
  // PickSetStripMarker below overwrites stripValue, so the old value is kept for the comparison.
  short before = PickTrue.stripValue;
  PickApplyComponent(ComponentOf(id), PickTrue.pendingValue);
  if (IsCmykEdit(id)) {
    // One CMYK value can move all the RGB and HSB components, so the field is rebuilt without a
    // comparison.
    PickBuildStrip();
    PickBuildField();
    PickSetStripMarker();
  } else {
    PickSetStripMarker();
    /* The field varies the other two components of the selected one: it
     * is rebuilt whenever the selected component moved. */
    if (ComponentOf(id) == PickTrue.radio || PickTrue.stripValue != before)
      PickBuildField();
  }
  PickPlaceFieldMarker();
  // The user may still be typing in the focused edit, so it isn't rewritten.
  PickUpdateEdits(TRUE);
}

void PickTimerFired(void) { PickApplyPending(); }

void PickTakeColor(const BYTE *rgb) {
  PickColorRec &c = PickTrue.color;
  // Going from HSB to RGB and back can shift a value by rounding, and a grey loses its hue.
  // Keeping the selected component holds the strip marker still and leaves the field valid without
  // a rebuild.
  const HSBPIXEL kept = c.hsb;
  PickLoadColor(&c, RGB(rgb[0], rgb[1], rgb[2]), PickTrue.cmyk);
  switch (PickTrue.radio) {
  case PICK_RADIO_H: c.hsb.hue = kept.hue; break;
  case PICK_RADIO_S: c.hsb.sat = kept.sat; break;
  case PICK_RADIO_V: c.hsb.bri = kept.bri; break;
  default: break;
  }
  (PickTrue.well == PICK_ID_NEWBG ? PickState.chosenBg : PickState.chosenFg) = RGB(rgb[0], rgb[1], rgb[2]);
}

void PickTakeFieldPoint(POINT at) {
  const short n = PickTrue.cellMode ? PickTrue.n : 0;
  POINT p = PickFieldPickPoint(at, n);
  BYTE row[3 * PICK_SIDE];
  // The clicked row is computed again instead of being read from the image, with the same function
  // and the colour from before the change, so it matches what is on show. The point is already
  // clamped to 0 to 255, which keeps the offset within the 768 bytes of the row.
  PickMakeFieldRow(row, (short)p.y, PickTrue.radio, &PickTrue.color, n);
  PickTakeColor(row + 3 * p.x);
  PickSetStripMarker();
  PickPlaceFieldMarker();
  PickShowNewWell();
  PickUpdateEdits(FALSE);
}
