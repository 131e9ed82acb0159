/* The size and resolution limits of the open dialog and the checks of
 * typed values against them: a value out of range shows the program's
 * range message, and the focus goes back to the item with its text
 * selected. */
#include "units.h"

#include "appinstance.h"
#include "msgbox.h"
#include "bufstore.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <cmath>

namespace {

// Holds one shared set of size and resolution limits, fills it for the current units, and tests
// typed values against it. The size and resolution setters must run before the checks, the clamp
// or the getter that read it, and the size setter again whenever the unit, resolution, type or
// reference size changes. Limits are stored unrounded and rounded when shown or checked, so that
// the user is held to the figures on screen. A check returns 1 in range and 0 otherwise, with a
// message only if it was given a dialog.
const float kTolerance = 0.005f;
const float kMaxPercent = 32767.0f;
const int kMaxHeightPixels = 32000;

// Sizes are in the unit that was current when they were set, resolutions in the resolution unit.
struct Limits {
  float minWidth, maxWidth, minHeight, maxHeight;
  float minRes, maxRes;
};
Limits gLimits;

bool WholeUnits() { return UnitsCurrent() == UNIT_PIXELS || UnitsCurrent() == UNIT_PERCENT; }

/* In double precision: a float of 4800 x 100 + 0.99 would round up to
 * the next hundredth. */
float RoundUp2(float m) { return (float)((double)(long long)(100.0 * m + 0.99) * 0.01); }
// Cuts to hundredths, so a maximum is never shown above its real value: 10666 pixels at 300 per
// inch are 35.5533 inches, shown as 35.55.
float RoundDown2(float m) { return (float)((double)(long long)(100.0 * m) * 0.01); }

/* A limit as the user sees it in the current unit. */
float ShownMin(float m) { return WholeUnits() ? (float)(long long)(m + 0.99) : RoundUp2(m); }
float ShownMax(float m) { return WholeUnits() ? (float)(long long)m : RoundDown2(m); }

int MaxWidthPixels(short type) { return type == 1 ? 10666 : type == 11 ? 8000 : 32000; }

/* The image or mask buffer's size for relative sizes; 100 x 100 without
 * one, so that no limit divides by 0. */
void ReferenceSize(float *width, float *height) {
  *width = *height = 100.0f;
  HWND view = ViewActiveWindow();
  if (!view || (!UnitsRelativeImage && !UnitsRelativeMask))
    return;
  short doc = ViewGetInfo(view, 3);
  // The image wins when both flags are set.
  short buffer = DocGetAttr(doc, UnitsRelativeImage ? 16 : 18);
  if (doc < 0 || buffer <= 0)
    return;
  LONG w = BufGetInfo(buffer, 1), h = BufGetInfo(buffer, 2);
  if (w > 0 && h > 0) {
    *width = (float)w;
    *height = (float)h;
  }
}

void FocusItem(HWND dlg, int item) {
  HWND control = GetDlgItem(dlg, item);
  if (!control)
    return;
  SetFocus(control);
  // The packed pair is start 0 and end 32767, which covers the item's whole text.
  SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

// Expects limits already rounded for display; the whole-number branch merely drops any fraction.
void WriteRange(HWND dlg, int item, float min, float max) {
  char text[2 * UNITS_TEXT_CHARS + 8], format[16];
  LoadString(AppInstance, WholeUnits() ? UNITS_IDS_RANGEINT : UNITS_IDS_RANGEFLOAT, format,
             sizeof format);
  if (WholeUnits()) {
    wsprintf(text, format, (int)min, (int)max);
  } else {
    char low[UNITS_TEXT_CHARS], high[UNITS_TEXT_CHARS];
    UnitsFloatToText(low, min, 2, sizeof low);
    UnitsFloatToText(high, max, 2, sizeof high);
    UnitsFormatText(text, sizeof text, format, low, high);
  }
  SetDlgItemText(dlg, item, text);
}

/* The float range message with both limits to two decimals. */
short RefuseFloat(float min, float max, HWND dlg, int item) {
  // Without a dialog the refusal is silent, so a value can be tested with no message.
  if (!dlg)
    return 0;
  char low[UNITS_TEXT_CHARS], high[UNITS_TEXT_CHARS];
  UnitsFloatToText(low, min, 2, sizeof low);
  UnitsFloatToText(high, max, 2, sizeof high);
  MsgBoxById(dlg, UNITS_IDS_MSGFLOAT, (LPARAM)low, (LPARAM)high);
  FocusItem(dlg, item);
  return 0;
}

// The message takes 16-bit numbers, so limits must not exceed 32767; the percent cap and the pixel
// maxima keep to that.
short RefuseInt(int min, int max, HWND dlg, int item) {
  if (!dlg)
    return 0;
  MsgBoxById(dlg, UNITS_IDS_MSGINT, (LPARAM)(short)min, (LPARAM)(short)max);
  FocusItem(dlg, item);
  return 0;
}

// Half a hundredth of slack absorbs float error in converted text: against a maximum of 35.55,
// 35.554 passes and 35.56 does not.
bool Within(float value, float min, float max) { return value >= min - kTolerance && value <= max + kTolerance; }

} // namespace

void UnitsSetSizeLimits(HWND dlg, float resolution, short type, BOOL keep, int widthItem, int heightItem) {
  float refW, refH;
  ReferenceSize(&refW, &refH);
  float pixW = (float)MaxWidthPixels(type), pixH = (float)kMaxHeightPixels;
  float r = UnitsResolutionInSystem(resolution);
  Limits &l = gLimits;
  switch (UnitsCurrent()) {
  case UNIT_PERCENT:
    l.minWidth = l.minHeight = 1.0f;
    // A reference 800 wide with 32000 pixels allowed gives 4000 percent; one 50 wide would give
    // 64000 and is capped at 32767.
    l.maxWidth = std::fmin(100.0f * pixW / refW, kMaxPercent);
    l.maxHeight = std::fmin(100.0f * pixH / refH, kMaxPercent);
    break;
  case UNIT_PIXELS:
    l.minWidth = l.minHeight = 1.0f;
    l.maxWidth = pixW;
    l.maxHeight = pixH;
    break;
  default:
    // Guards the divisions below; with all four limits 0, only values within the tolerance of 0
    // pass.
    if (r <= 0.0f) {
      l.minWidth = l.minHeight = l.maxWidth = l.maxHeight = 0.0f;
      break;
    }
    // Units per inch, or millimetres per centimetre: 32000 pixels at 300 per inch are 106.67
    // inches, 640 picas or 7680 points.
    float factor = UnitsCurrent() == UNIT_PICAS ? 6.0f
                   : UnitsCurrent() == UNIT_POINTS ? 72.0f
                   : UnitsCurrent() == UNIT_MM     ? 10.0f
                                                   : 1.0f;
    l.minWidth = l.minHeight = 0.01f;
    l.maxWidth = pixW / r * factor;
    l.maxHeight = pixH / r * factor;
    break;
  }
  // With proportions kept, the side that reaches its maximum first limits the other. For an 800 x
  // 600 reference and 32000 pixels each way, 40 is below 53.3, so the height drops to 24000.
  // Percentages apply equally to both sides and share the smaller maximum.
  if (keep) {
    if (UnitsCurrent() == UNIT_PERCENT)
      l.maxWidth = l.maxHeight = std::fmin(l.maxWidth, l.maxHeight);
    else if (l.maxWidth / refW >= l.maxHeight / refH)
      l.maxWidth = refW * l.maxHeight / refH;
    else
      l.maxHeight = refH * l.maxWidth / refW;
  }
  if (dlg) {
    WriteRange(dlg, widthItem, ShownMin(l.minWidth), ShownMax(l.maxWidth));
    WriteRange(dlg, heightItem, ShownMin(l.minHeight), ShownMax(l.maxHeight));
  }
}

void UnitsSetResLimits(HWND dlg, int item) {
  short resUnit;
  UnitsGetResUnit(&resUnit);
  // The centimetre figures are 1 and 4800 per inch divided by 2.54, rounded.
  gLimits.minRes = resUnit == RESUNIT_CM ? 0.39f : 1.0f;
  gLimits.maxRes = resUnit == RESUNIT_CM ? 1890.0f : 4800.0f;
  if (!dlg)
    return;
  char text[2 * UNITS_TEXT_CHARS + 8], format[16], low[UNITS_TEXT_CHARS], high[UNITS_TEXT_CHARS];
  LoadString(AppInstance, UNITS_IDS_RANGEFLOAT, format, sizeof format);
  UnitsFloatToText(low, RoundUp2(gLimits.minRes), 2, sizeof low);
  UnitsFloatToText(high, RoundUp2(gLimits.maxRes), 2, sizeof high);
  UnitsFormatText(text, sizeof text, format, low, high);
  SetDlgItemText(dlg, item, text);
}

void UnitsGetMaxSize(float *width, float *height) {
  if (width)
    *width = gLimits.maxWidth;
  if (height)
    *height = gLimits.maxHeight;
}

// Clamps to the rounded maximum, so the result also passes the width and height checks; minimums
// are not applied.
void UnitsClampToMaxSize(float *width, float *height) {
  float maxW = ShownMax(gLimits.maxWidth), maxH = ShownMax(gLimits.maxHeight);
  if (width && *width > maxW)
    *width = maxW;
  if (height && *height > maxH)
    *height = maxH;
}

// Compares as 16-bit values, both ends included, so the value and limits must fit a short.
short UnitsCheckRangeInt(int value, int min, int max, HWND dlg, int item) {
  if ((short)value >= (short)min && (short)value <= (short)max)
    return 1;
  return RefuseInt(min, max, dlg, item);
}

short UnitsCheckRangeFloat(float value, float min, float max, HWND dlg, int item) {
  if (Within(value, min, max))
    return 1;
  return RefuseFloat(min, max, dlg, item);
}

// Rounds the limits before comparing, so test and message agree. In whole units only the limits
// are rounded: 10.5 pixels can pass.
short UnitsCheckRangeInUnit(float value, float min, float max, HWND dlg, int item) {
  float low = ShownMin(min), high = ShownMax(max);
  if (Within(value, low, high))
    return 1;
  if (WholeUnits())
    return RefuseInt((int)low, (int)high, dlg, item);
  return RefuseFloat(low, high, dlg, item);
}

short UnitsCheckWidth(float value, HWND dlg, int item) {
  return UnitsCheckRangeInUnit(value, gLimits.minWidth, gLimits.maxWidth, dlg, item);
}

short UnitsCheckHeight(float value, HWND dlg, int item) {
  return UnitsCheckRangeInUnit(value, gLimits.minHeight, gLimits.maxHeight, dlg, item);
}

// Keeps two decimals whatever the size unit; whole-unit rounding would raise a minimum of 0.39 to
// 1.
short UnitsCheckResolution(float value, HWND dlg, int item) {
  float low = RoundUp2(gLimits.minRes), high = RoundDown2(gLimits.maxRes);
  if (Within(value, low, high))
    return 1;
  return RefuseFloat(low, high, dlg, item);
}

// Ignores the stored limits: the choice alone sets the maximum, and the minimum is 1.
short UnitsCheckByCode(float value, HWND dlg, int item, short choice) {
  float high = RoundDown2(choice == 46 ? 2400.0f : choice == 47 ? 3200.0f : 72.0f);
  if (Within(value, 1.0f, high))
    return 1;
  return RefuseFloat(1.0f, high, dlg, item);
}
