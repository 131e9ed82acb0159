/* The Print dialog's fields and their unit: lengths are kept in twips and
 * shown in inches or centimetres with two decimals; the limits of the
 * position, size and scale fields; taking a typed value; laying the page
 * out again from the dialog's size. */
#include "printdlgint.h"

#include "appinstance.h"
#include "cms.h"
#include "printsettings.h"
#include "strslots.h"
#include "units.h"

#include <cmath>
#include <initializer_list>

namespace {

// In twips this is 45.5 * 1440 = 65520, the same as PRINT_MAX_SIDE; the two must be changed
// together.
const float kMaxInches = 45.5f;

// SetDlgItemText makes an edit control send EN_CHANGE before it returns, so the guard is raised
// around it. The earlier value is put back, which lets callers that hold the guard themselves use
// this freely.
void SetText(HWND dialog, int item, LPCSTR text) {
  BOOL guard = PrintDlgState.guard;
  PrintDlgState.guard = TRUE;
  SetDlgItemText(dialog, item, text);
  PrintDlgState.guard = guard;
}

void Enable(HWND dialog, int item, BOOL on) { EnableWindow(GetDlgItem(dialog, item), on); }

float Unit(void) { return (float)PrintUnitTwips(); }

/* One device pixel in the unit, at most 0.005. */
float Tolerance(void) {
  // At 300 dpi in inches this is 1440 / (1440 * 300), about 0.0033; at 72 dpi it would be 0.0139
  // and is cut to 0.005. An unknown resolution counts as 300 dpi.
  float t = PRINT_TWIPS_INCH / (Unit() * (float)(PrintFacts.resX > 0 ? PrintFacts.resX : 300));
  return t < 0.005f ? t : 0.005f;
}

/* The room the layout keeps around the image on each side, in twips. */
LONG MarginsX(void) { return (LONG)(PrintGeometry.marginL + PrintGeometry.marginR) * PRINT_TWIPS_INCH / PrintFacts.resX; }
// Device pixels become twips, multiplied before the whole-number division to keep precision: 60
// pixels at 600 dpi give 144. Each axis uses its own resolution, as the two can differ on a
// printer.
LONG MarginsY(void) { return (LONG)(PrintGeometry.marginT + PrintGeometry.marginB) * PRINT_TWIPS_INCH / PrintFacts.resY; }

/* The last position a block may start at, in twips. */
LONG RightLimit(void) {
  // At least 0.1 inch of the image must stay on the printable area, or the tile overlap when
  // tiling. With an offset of 360 and a printable width of 11520 the limit is 360 + 11520 - 144 =
  // 11736.
  return PrintFacts.offsetX + PrintFacts.printableW - (PrintLayout.tile ? PrintLayout.tileOverlap : PRINT_MIN_SIDE);
}
LONG BottomLimit(void) {
  return PrintFacts.offsetY + PrintFacts.printableH - (PrintLayout.tile ? PrintLayout.tileOverlap : PRINT_MIN_SIDE);
}

/* The side limits of width (or height) in twips; with keep aspect ratio
 * narrowed so that the other side stays within the same limits. */
void SideLimits(BOOL width, float *minimum, float *maximum) {
  float lo = PRINT_MIN_SIDE, hi = PRINT_MAX_SIDE;
  const PrintDlgStateRec &s = PrintDlgState;
  if (PrintLayout.keepAspect && s.imageWidth > 0 && s.imageHeight > 0) {
    // For a 400 by 200 image the width's ratio is 2, so its minimum rises to 288, where the height
    // is 144. The height's ratio is 0.5, so its maximum falls to 32760, where the width is 65520.
    float ratio = width ? (float)s.imageWidth / s.imageHeight : (float)s.imageHeight / s.imageWidth;
    lo = std::fmax(lo, PRINT_MIN_SIDE * ratio);
    hi = std::fmin(hi, PRINT_MAX_SIDE * ratio);
  }
  *minimum = lo;
  *maximum = hi;
}

/* The scale of a printed width: 1.00 prints at the image's resolution. */
float ScaleOf(LONG widthTwips) {
  const PrintDlgStateRec &s = PrintDlgState;
  // 2880 twips are 2 inches; at 300 dpi that is 600 pixels, so an image 600 pixels wide has scale
  // 1.00. An image without a width reports 1.00 instead of dividing by zero.
  return s.imageWidth > 0 ? widthTwips / (float)PRINT_TWIPS_INCH * s.resolution / s.imageWidth : 1.0f;
}

// Rounds to the nearest twip with halves away from zero: 1.5 cm is 850.5 twips and becomes 851.
LONG Round(float v) { return (LONG)std::lround(v); }

} // namespace

PrintDlgStateRec PrintDlgState;
BOOL PrintDlgOpened;

int PrintUnitTwips(void) { return PrintUnitNameId() == UNITS_IDS_CM ? PRINT_TWIPS_CM : PRINT_TWIPS_INCH; }

// The dialog shows just two units. Pixels become centimetres when PrintFacts.measure is 0 and
// inches otherwise; other units besides centimetres fall back to inches.
UINT PrintUnitNameId(void) {
  short code = UNIT_INCHES;
  UnitsGetName(&code, nullptr);
  if (code == UNIT_CM)
    return UNITS_IDS_CM;
  if (code == UNIT_PIXELS && PrintFacts.measure == 0)
    return UNITS_IDS_CM;
  return UNITS_IDS_INCHES;
}

// The text is only a view: the layout keeps the twips, so two-decimal rounding does not build up
// as fields are shown again. 2880 twips read 2 in inches, 1134 read 2 in centimetres.
void PrintShowLength(HWND dialog, int item, LONG twips) {
  char text[UNITS_TEXT_CHARS];
  UnitsFloatToText(text, twips / Unit(), 2, sizeof text);
  SetText(dialog, item, text);
}

short PrintReadNumber(HWND dialog, int item, float *value) {
  char text[40] = "";
  GetDlgItemText(dialog, item, text, sizeof text);
  *value = 0;
  return UnitsTextToFloat(text, value);
}

// The scale comes from the width alone, so it describes both sides only while the aspect ratio is
// kept.
void PrintShowScale(HWND dialog) {
  char text[UNITS_TEXT_CHARS];
  UnitsFloatToText(text, ScaleOf(PrintLayout.width), 2, sizeof text);
  SetText(dialog, PRINT_ID_SCALE, text);
}

void PrintShowPositions(HWND dialog) {
  PrintShowLength(dialog, PRINT_ID_X, PrintLayout.x);
  PrintShowLength(dialog, PRINT_ID_Y, PrintLayout.y);
}

void PrintShowSizes(HWND dialog) {
  PrintShowLength(dialog, PRINT_ID_WIDTH, PrintLayout.width);
  PrintShowLength(dialog, PRINT_ID_HEIGHT, PrintLayout.height);
  PrintShowScale(dialog);
}

void PrintShowArea(HWND dialog) {
  PrintShowLength(dialog, PRINT_ID_AREALEFT, PrintFacts.offsetX);
  PrintShowLength(dialog, PRINT_ID_AREATOP, PrintFacts.offsetY);
  PrintShowLength(dialog, PRINT_ID_AREAW, PrintFacts.printableW);
  PrintShowLength(dialog, PRINT_ID_AREAH, PrintFacts.printableH);
  char name[UNITS_NAME_CHARS];
  LoadString(AppInstance, PrintUnitNameId(), name, sizeof name);
  SetText(dialog, PRINT_ID_UNIT, name);
}

void PrintShowResolution(HWND dialog) {
  char text[40] = "";
  LONG r = PrintFacts.dmResX;
  // The string number is 6087 plus the code: -4 gives 6083 and -1 gives 6086. Values outside -4 to
  // -1 are written as dots per inch.
  if (r < 0 && r >= -4)
    LoadString(AppInstance, (UINT)(PRINT_IDS_QUALITY + r), text, sizeof text);
  else
    wsprintf(text, "%ld  dpi", (long)r);
  SetText(dialog, PRINT_ID_RES, text);
}

void PrintShowPrinter(HWND dialog) {
  char text[300];
  // The name is cut to 127 characters so that the separator and the port still find room in the
  // buffer; a null name or port shows as empty.
  lstrcpyn(text, PrinterSettings.device ? PrinterSettings.device : "", 128);
  lstrcat(text, SlotText(247));
  lstrcat(text, PrinterSettings.port ? PrinterSettings.port : "");
  SetText(dialog, PRINT_ID_PRINTER, text);
}

// Fills the controls from the layout, the printer and the page facts, except the title, which
// callers set themselves. Call it with the guard raised.
void PrintShowAll(HWND dialog) {
  PrintShowPrinter(dialog);
  char target[300] = "";
  CmsGetOutputDeviceName(target);
  SetText(dialog, PRINT_ID_TARGET, target);
  // This call bypasses SetText, so without the caller's guard it would be taken as typed copies
  // and sent on to the driver.
  SetDlgItemInt(dialog, PRINT_ID_COPIES, (UINT)PrintLayout.copies, FALSE);
  PrintShowPositions(dialog);
  PrintShowSizes(dialog);
  BOOL oriented = PrintLayout.orientation != 0;
  Enable(dialog, PRINT_ID_PORTRAIT, oriented);
  Enable(dialog, PRINT_ID_LANDSCAPE, oriented);
  // An orientation of 0 passes an id outside the group, which leaves both buttons unchecked as
  // well as disabled.
  CheckRadioButton(dialog, PRINT_ID_PORTRAIT, PRINT_ID_LANDSCAPE,
                   oriented ? PRINT_ID_COPIES + PrintLayout.orientation : 0);
  PrintShowResolution(dialog);
  PrintShowArea(dialog);
  const PrintLayoutRec &l = PrintLayout;
  CheckDlgButton(dialog, PRINT_ID_KEEP, l.keepAspect);
  CheckDlgButton(dialog, PRINT_ID_FIT, l.fitToPage);
  CheckDlgButton(dialog, PRINT_ID_CENTREH, l.centerH);
  CheckDlgButton(dialog, PRINT_ID_CENTREV, l.centerV);
  CheckDlgButton(dialog, PRINT_ID_CMYK, l.cmykFourPages);
  CheckDlgButton(dialog, PRINT_ID_MARKS, l.marks);
  CheckDlgButton(dialog, PRINT_ID_NEGATIVE, l.negative);
  CheckDlgButton(dialog, PRINT_ID_EMULSION, l.emulsionDown);
  CheckDlgButton(dialog, PRINT_ID_TILE, l.tile);
}

// A field is open only while the user decides its value: fitting takes over position and size,
// centring takes over the position on its axis, and one scale for both sides makes sense only with
// the aspect ratio kept.
void PrintEnableFields(HWND dialog) {
  const PrintLayoutRec &l = PrintLayout;
  Enable(dialog, PRINT_ID_X, !l.centerH && !l.fitToPage);
  Enable(dialog, PRINT_ID_Y, !l.centerV && !l.fitToPage);
  for (int id : {PRINT_ID_WIDTH, PRINT_ID_HEIGHT, PRINT_ID_CENTREH, PRINT_ID_CENTREV})
    Enable(dialog, id, !l.fitToPage);
  Enable(dialog, PRINT_ID_SCALE, l.keepAspect && !l.fitToPage);
  short t = PrintDlgState.type;
  Enable(dialog, PRINT_ID_CMYK, t != 4 && t != 2);
  Enable(dialog, PRINT_ID_CMS, t == 1 || t == 3 || t == 5);
}

void PrintUpdateTileControls(HWND dialog) {
  const PrintGeometryRec &g = PrintGeometry;
  PrintDlgStateRec &s = PrintDlgState;
  // Reads PrintGeometry, so it must run after the layout is computed. Tiling is offered when the
  // full image exceeds the clipped one in either direction; Fit to Page is closed while tiling is
  // in use.
  s.tileAvailable = g.fullW > g.clipW || g.fullH > g.clipH;
  if (s.tileAvailable) {
    Enable(dialog, PRINT_ID_TILE, TRUE);
    Enable(dialog, PRINT_ID_TILEDLG, PrintLayout.tile);
    Enable(dialog, PRINT_ID_FIT, !PrintLayout.tile);
  } else {
    CheckDlgButton(dialog, PRINT_ID_TILE, FALSE);
    Enable(dialog, PRINT_ID_TILE, FALSE);
    Enable(dialog, PRINT_ID_TILEDLG, FALSE);
    Enable(dialog, PRINT_ID_FIT, TRUE);
  }
}

void PrintKeepPlacement(BOOL keep) {
  PrintDlgStateRec &s = PrintDlgState;
  PrintLayoutRec &l = PrintLayout;
  // The two lists are paired by index, so their order must stay the same.
  LONG *kept[4] = {&s.keptX, &s.keptY, &s.keptWidth, &s.keptHeight};
  LONG *now[4] = {&l.x, &l.y, &l.width, &l.height};
  for (int i = 0; i < 4; i++)
    if (keep)
      *kept[i] = *now[i];
    else
      *now[i] = *kept[i];
}

LONG PrintLayoutPixels(LONG twips) {
  // Uses the image's resolution, not the printer's: 1440 twips at 300 dpi are 300 pixels. Tiny
  // sizes that would truncate to 0 become 1.
  LONG v = (LONG)((double)twips / PRINT_TWIPS_INCH * PrintDlgState.resolution);
  return v < 1 ? 1 : v;
}

void PrintLayoutFromImage(void) {
  const PrintDlgStateRec &s = PrintDlgState;
  double w = s.imageWidth, h = s.imageHeight, limit = kMaxInches * s.resolution;
  if (w > limit || h > limit) {
    // Both sides shrink by the factor that brings the longer one to the limit. At 300 dpi the
    // limit is 13650 pixels, so 27300 by 13650 is halved to 13650 by 6825.
    double f = limit / (w > h ? w : h);
    w = std::floor(w * f);
    h = std::floor(h * f);
  }
  PrintLayoutToDevice();
  PrintComputeLayout(s.buffer, s.type, (LONG)(w < 1 ? 1 : w), (LONG)(h < 1 ? 1 : h), (short)s.resolution, PrintPageTitle);
  PrintLayoutFromDevice();
}

void PrintRelayout(HWND dialog, BOOL force) {
  const PrintDlgStateRec &s = PrintDlgState;
  // The layout is computed in device units, so the two conversions must enclose
  // PrintComputeLayout; leaving out the second would have the fields read device units as twips.
  PrintLayoutToDevice();
  PrintComputeLayout(s.buffer, s.type, PrintLayoutPixels(PrintLayout.width), PrintLayoutPixels(PrintLayout.height),
                     (short)s.resolution, PrintPageTitle);
  PrintLayoutFromDevice();
  if (dialog)
    PrintUpdateTileControls(dialog);
  // A rebuild already asked for stays pending even when this call passes FALSE. The preview clears
  // nothing here; the flag is only ever raised.
  PrintPreviewData.layoutChanged = PrintPreviewData.layoutChanged || force;
  PrintPreview(dialog, 1);
  // InvalidateRect with a null window would repaint every window on the screen, hence the test.
  if (dialog)
    InvalidateRect(dialog, &PrintPreviewData.frame, FALSE);
}

void PrintRereadPage(HWND dialog, BOOL useDeviceMode) {
  (void)dialog;
  // The metrics come first because the steps after them draw on PrintFacts. The defaults overwrite
  // x and y, so callers lose the current position.
  PrintGetPageMetrics(useDeviceMode);
  PrintReadOrientation();
  PrintLayoutDefaults();
}

void PrintLayoutDefaults(void) {
  PrintLayout.x = PrintFacts.offsetX;
  PrintLayout.y = PrintFacts.offsetY;
  if (PrintLayout.copies < 1)
    PrintLayout.copies = 1;
  /* A kept device mode holds the orientation chosen last; the driver's
   * own settings give it otherwise. */
  PrintLayout.orientation = PrintFacts.orientation;
  // A device mode that does not carry the orientation field gives 0, which disables the Portrait
  // and Landscape buttons. If there is none, or it cannot be locked, the value from PrintFacts
  // stands.
  if (const DEVMODE *dm = PrintFacts.devMode ? (const DEVMODE *)GlobalLock(PrintFacts.devMode) : nullptr) {
    PrintLayout.orientation = (dm->dmFields & DM_ORIENTATION) ? dm->dmOrientation : 0;
    GlobalUnlock(PrintFacts.devMode);
  }
}

// Gives the limits in the dialog's unit. While typing, the largest position also leaves room for
// the margins around the image; otherwise the position limits are widened by Tolerance instead, so
// rounding in the shown text does not put a valid position out of range.
short PrintFieldLimits(int item, BOOL typing, float *minimum, float *maximum) {
  const float u = Unit();
  const PrintDlgStateRec &s = PrintDlgState;
  switch (item) {
  case PRINT_ID_X:
    *minimum = PrintFacts.offsetX / u;
    *maximum = (RightLimit() - (typing ? MarginsX() : 0)) / u;
    break;
  case PRINT_ID_Y:
    *minimum = PrintFacts.offsetY / u;
    *maximum = (BottomLimit() - (typing ? MarginsY() : 0)) / u;
    break;
  case PRINT_ID_WIDTH:
  case PRINT_ID_HEIGHT:
    SideLimits(item == PRINT_ID_WIDTH, minimum, maximum);
    *minimum /= u;
    *maximum /= u;
    break;
  case PRINT_ID_SCALE: {
    // The smaller side sets the minimum at 0.1 inch and the larger one the maximum at 45.5 inches.
    // An image of 600 by 300 pixels at 300 dpi may thus go from 0.1 to 22.75.
    short small = s.imageWidth < s.imageHeight ? s.imageWidth : s.imageHeight;
    short large = s.imageWidth < s.imageHeight ? s.imageHeight : s.imageWidth;
    if (small < 1)
      return 0;
    *minimum = 0.1f * s.resolution / small;
    *maximum = kMaxInches * s.resolution / large;
    break;
  }
  default:
    return 0;
  }
  if (!typing && item != PRINT_ID_SCALE && item != PRINT_ID_WIDTH && item != PRINT_ID_HEIGHT) {
    *minimum -= Tolerance();
    *maximum += Tolerance();
  }
  return 1;
}

short PrintApplyField(HWND dialog, int item) {
  float v = 0, lo = 0, hi = 0;
  if (!PrintReadNumber(dialog, item, &v) || !PrintFieldLimits(item, TRUE, &lo, &hi))
    return 0;
  // Fields carry two decimals, so a value may miss the exact limit by half of the last digit and
  // still be meant as that limit.
  if (v < lo - 0.005f || v > hi + 0.005f)
    return 0;
  PrintLayoutRec &l = PrintLayout;
  PrintDlgStateRec &s = PrintDlgState;
  const float u = Unit();
  switch (item) {
  case PRINT_ID_X:
    // The typed position is also remembered, so it is the one that returns when centring or
    // fitting is switched off.
    s.keptX = l.x = Round(v * u);
    return 1;
  case PRINT_ID_Y:
    s.keptY = l.y = Round(v * u);
    return 1;
  case PRINT_ID_WIDTH:
    l.width = Round(v * u);
    // The other side follows the image's proportions: 2880 twips wide with a 600 by 300 image
    // gives a height of 1440.
    if (l.keepAspect)
      l.height = Round((float)l.width * s.imageHeight / s.imageWidth);
    break;
  case PRINT_ID_HEIGHT:
    l.height = Round(v * u);
    if (l.keepAspect)
      l.width = Round((float)l.height * s.imageWidth / s.imageHeight);
    break;
  case PRINT_ID_SCALE: {
    LONG w = Round(v * s.imageWidth / s.resolution * PRINT_TWIPS_INCH);
    LONG h = Round(v * s.imageHeight / s.resolution * PRINT_TWIPS_INCH);
    // The slack above can let a scale through whose sides are out of range: 0.096 for a 300 by 300
    // image at 300 dpi gives 138 twips, below 144. Both sides are tested before either is stored,
    // so a refusal leaves the layout whole.
    if (w < PRINT_MIN_SIDE || h < PRINT_MIN_SIDE || w > PRINT_MAX_SIDE || h > PRINT_MAX_SIDE)
      return 0;
    l.width = w;
    l.height = h;
    break;
  }
  default:
    return 0;
  }
  // Reached for width, height and scale; the accepted size becomes the one that returns when
  // fitting goes off.
  s.keptWidth = l.width;
  s.keptHeight = l.height;
  return 1;
}
