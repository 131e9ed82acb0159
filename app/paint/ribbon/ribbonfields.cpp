/* The field checks of the ribbon pages and of the tools at button-down:
 * whole numbers within a range (with their slider), sizes typed in the
 * current measurement unit and kept in pixels, and the setting up of a
 * value row. Bad text never changes a stored value (but for the reset
 * check of the Change Brush Shape dialog); the messages are 2003, 2004
 * and 2011. */
#include "ribbon.h"

#include "appinstance.h"
#include "appstate.h"
#include "kvui.h"
#include "msgbox.h"
#include "paint.h"
#include "status.h"
#include "units.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Reads the text of ribbon fields, checks it against a range and reports failures with a message
// and the focus on the field. The whole-number checks share FieldText and ParseNumber and differ
// in how they treat empty text, a reset value and a page switch. The size checks convert typed
// text to pixels through the units functions and convert the limits back for the message.
// RibbonStrokeFieldsValid runs one of these checks over a list of fields and remembers success in
// ToolFieldsChecked.
constexpr float kPixelLimit = 32000.0f;
constexpr WPARAM kSelectAllEnd = 0x7FFF;

/* Reads up to 14 characters of the field. */
void FieldText(HWND dialog, int edit, char (&text)[RIBBON_FIELD_CHARS + 1]) {
  // Cleared first so that a missing control reads as an empty field.
  text[0] = 0;
  GetDlgItemText(dialog, edit, text, sizeof text);
}

/* A whole number, blanks around it allowed; FALSE for other text. */
BOOL ParseNumber(const char *text, BOOL isSigned, long *value) {
  while (*text == ' ')
    text++;
  if (!*text || (!isSigned && *text == '-'))
    return FALSE;
  char *end = nullptr;
  // strtol reports overflow through errno but does not clear it on success, so an old error would
  // reject a good number.
  errno = 0;
  long v = strtol(text, &end, 10);
  if (end == text || errno)
    return FALSE;
  while (*end == ' ')
    end++;
  // Anything but blanks after the digits refuses the text: "12 " gives 12, "12a" fails, and value
  // is written on success alone.
  if (*end)
    return FALSE;
  *value = v;
  return TRUE;
}

void FocusField(HWND dialog, int edit) {
  HWND field = GetDlgItem(dialog, edit);
  if (!field)
    return;
  SetFocus(field);
  // EM_SETSEL is used in its 16-bit form, with the start in the low word and the end in the high
  // word of lParam.
  SendMessage(field, EM_SETSEL, 0, MAKELONG(0, kSelectAllEnd));
}

void SliderTo(HWND dialog, int slider, short value) {
  if (slider)
    if (HWND s = GetDlgItem(dialog, slider))
      SETSLIDERPOS(s, 0, value, 0);
}

void ShowRangeMessage(HWND owner, BOOL number, long min, long max) {
  if (number)
    MsgBoxById(owner, RIBBON_IDS_RANGEINT, (LPARAM)min, (LPARAM)max);
  else
    MsgBoxById(owner, RIBBON_IDS_NOTNUMBER, 0, 0);
}

} // namespace

// Rounds the lower bound up, so the printed limit is itself within range: 0.0139 becomes 1.39 +
// 0.99 = 2.38, cut to 2, and prints as 0.02, while 0.25 stays 0.25. A negative bound is cut toward
// zero, which is also upward: -0.127 gives -0.12.
float RibbonRoundLow(float low) {
  if (low >= 0.0f)
    return (float)(std::floor(low * 100.0 + 0.99) * 0.01);
  return (float)(std::trunc(low * 100.0) * 0.01);
}

float RibbonRoundHigh(float high) { return (float)(std::trunc(high * 100.0) * 0.01); }

void RibbonCheckSpinField(HWND dialog, int edit, int slider, short min, short max, short def, short *out,
                          BOOL reset, BOOL report) {
  char text[RIBBON_FIELD_CHARS + 1];
  FieldText(dialog, edit, text);
  // An empty field returns silently, even with reset or report set, so a user can clear it and
  // type anew. Callers detect this by presetting out.
  if (!text[0])
    return;
  long value = 0;
  const BOOL number = ParseNumber(text, TRUE, &value);
  if (number && value >= min && value <= max) {
    *out = (short)value;
    SliderTo(dialog, slider, (short)value);
    return;
  }
  if (report)
    ShowRangeMessage(dialog, number, min, max);
  if (reset) {
    *out = def;
    SetDlgItemInt(dialog, edit, (UINT)(int)def, TRUE);
    SliderTo(dialog, slider, def);
    return;
  }
  FocusField(dialog, edit);
  // Without reset, out keeps its value, but the slider still follows the typed number, or goes to
  // 0 if the text is no number.
  SliderTo(dialog, slider, number ? (short)value : (short)0);
}

short RibbonCheckIntField(HWND dialog, int edit, long min, long max, BOOL isSigned, BOOL report, short *out) {
  char text[RIBBON_FIELD_CHARS + 1];
  FieldText(dialog, edit, text);
  long value = 0;
  const BOOL number = ParseNumber(text, isSigned, &value);
  if (number && value >= min && value <= max) {
    *out = (short)value;
    return 1;
  }
  // During a page switch a bad field still answers 0, but no message appears and the focus does
  // not move.
  if (report && !RibbonState.switching) {
    HWND owner = dialog == RibbonState.window ? AppFrameWindow : dialog;
    ShowRangeMessage(owner, number, min, max);
    FocusField(dialog, edit);
  }
  return 0;
}

short RibbonCheckFieldBeforeStroke(HWND dialog, int edit, short min, short max) {
  char text[RIBBON_FIELD_CHARS + 1];
  FieldText(dialog, edit, text);
  long value = 0;
  const BOOL number = ParseNumber(text, TRUE, &value);
  if (number && value >= min && value <= max)
    return 1;
  // An empty field gets the range message instead of "not a number"; a field holding just blanks
  // does not.
  ShowRangeMessage(dialog, number || !text[0], min, max);
  FocusField(dialog, edit);
  return 0;
}

BOOL RibbonStrokeFieldsValid(const RibbonFieldRange *fields, short count) {
  HWND page = RibbonPageWindow;
  // Strokes pass unchecked while the ribbon is hidden, while the page is not the ribbon's own, or
  // once the fields have passed.
  if (!RibbonShownHeight() || !page || page != RibbonState.window || ToolFieldsChecked)
    return TRUE;
  for (short i = 0; i < count; i++)
    if (!RibbonCheckFieldBeforeStroke(page, fields[i].edit, fields[i].min, fields[i].max))
      return FALSE;
  // Set after the last field passes, so a refused stroke leads to a new check at the next one.
  ToolFieldsChecked = TRUE;
  return TRUE;
}

short RibbonGetFloatField(HWND dialog, int edit, float resolution, float *out) {
  char text[RIBBON_FIELD_CHARS + 1];
  FieldText(dialog, edit, text);
  float value = 0.0f;
  if (!UnitsTextToFloat(text, &value))
    return 0;
  float pixels = 0.0f;
  UnitsToPixels(resolution, value, &pixels);
  // The pixel size is held within -32000 to 32000; text that cannot be read returns earlier and
  // leaves out untouched.
  if (pixels < -kPixelLimit)
    pixels = -kPixelLimit;
  if (pixels > kPixelLimit)
    pixels = kPixelLimit;
  *out = pixels;
  return 1;
}

short RibbonCheckFloatField(HWND dialog, int edit, BOOL report, float resolution, float *pixels, float min,
                            float max, short unit) {
  // From here on pixels holds the converted value even if the range test fails, so a caller must
  // go by the return value.
  if (!RibbonGetFloatField(dialog, edit, resolution, pixels)) {
    if (report) {
      MsgBoxById(AppFrameWindow, RIBBON_IDS_NOTNUMBER, 0, 0);
      FocusField(dialog, edit);
    }
    return 0;
  }
  if (unit == UNIT_PIXELS) {
    // In pixels the fraction is dropped before comparing: with a maximum of 10, a value of 10.7
    // passes, and pixels keeps the 10.7.
    const long whole = (long)*pixels;
    if (whole >= (long)min && whole <= (long)max)
      return 1;
    if (report) {
      MsgBoxById(AppFrameWindow, RIBBON_IDS_RANGEINT, (LPARAM)(long)min, (LPARAM)(long)max);
      FocusField(dialog, edit);
    }
    return 0;
  }
  if (*pixels >= min && *pixels <= max)
    return 1;
  if (!report)
    return 0;
  const short current = UnitsCurrent();
  // The unit is process-wide, so it is switched just for converting the two limits and restored
  // before the message box opens.
  UnitsSetUnit(unit);
  float low = 0.0f, high = 0.0f;
  UnitsFromPixels(resolution, min, &low);
  UnitsFromPixels(resolution, max, &high);
  UnitsSetUnit(current);
  char lowText[UNITS_TEXT_CHARS], highText[UNITS_TEXT_CHARS];
  UnitsFloatToText(lowText, RibbonRoundLow(low), 2, sizeof lowText);
  UnitsFloatToText(highText, RibbonRoundHigh(high), 2, sizeof highText);
  MsgBoxById(dialog, RIBBON_IDS_RANGEFLOAT, (LPARAM)(LPCSTR)lowText, (LPARAM)(LPCSTR)highText);
  FocusField(dialog, edit);
  return 0;
}

void RibbonSetSizeFields(HWND dialog, int widthEdit, int heightEdit, float width, float height) {
  // 72 stands in when there is no status record or its resolution is not positive.
  const float resolution = StatusState && StatusState->resolution > 0.0f ? StatusState->resolution : 72.0f;
  float w = 0.0f, h = 0.0f;
  UnitsFromPixels(resolution, width, &w);
  UnitsFromPixels(resolution, height, &h);
  DlgSetItemUnits(dialog, widthEdit, w);
  DlgSetItemUnits(dialog, heightEdit, h);
}

void RibbonUpdateUnitFields(HWND dialog, short unit, float width, float height, int label) {
  constexpr int kWidthField = 71, kHeightField = 72;
  RibbonFillGuard = FALSE;
  // Set before the label and the conversions, which use the current unit; unlike in
  // RibbonCheckFloatField it stays set afterwards. A width or height of 0 leaves its field as it
  // is.
  UnitsSetUnit(unit);
  if (label) {
    char name[UNITS_NAME_CHARS] = "";
    UnitsGetName(nullptr, name);
    SetDlgItemText(dialog, label, name);
  }
  const float resolution = StatusState && StatusState->resolution > 0.0f ? StatusState->resolution : 72.0f;
  float value = 0.0f;
  if (width != 0.0f) {
    UnitsFromPixels(resolution, width, &value);
    DlgSetItemUnits(dialog, kWidthField, value);
  }
  if (height != 0.0f) {
    UnitsFromPixels(resolution, height, &value);
    DlgSetItemUnits(dialog, kHeightField, value);
  }
  RibbonFillGuard = TRUE;
}

// With a slider present the edit's id is handed to it along with the position; the text is written
// here directly only when there is no slider. A spin of 0 means no spin button, else its value and
// edit id travel packed in one long, value in the low word.
void RibbonSetSliderField(HWND dialog, int edit, int slider, short min, short max, short value, int spin) {
  if (HWND s = GetDlgItem(dialog, slider)) {
    SETSLIDERRANGE(s, min, max);
    SETSLIDERPOS(s, 0, value, (WORD)edit);
  } else {
    SetDlgItemInt(dialog, edit, (UINT)(int)value, TRUE);
  }
  if (spin)
    if (HWND s = GetDlgItem(dialog, spin))
      SETSPINBUTTONATTR(s, min, max, MAKELONG(value, edit));
}
