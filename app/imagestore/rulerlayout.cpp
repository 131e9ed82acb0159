/* Ruler layouts: how far apart the labels of a ruler are and how the space
 * between two labels is divided into tick levels.
 *
 * Labels step by 1, 2, 5, 10, 20, 50, ... units, the first step wider than
 * the widest label. Points and picas label in inches (a step of one inch
 * may shrink along the ladder 72, 36, 12, 6, 3, 1 points). The levels below
 * divide the step decimally (by 2 and 5) down to one unit, then by the
 * unit's own ratios, then by halves, as long as ticks stay D pixels apart:
 * 3 screen pixels, or 1 image pixel when magnified (each image pixel is
 * then drawn zoom factor pixels wide, so positions are worked in image
 * pixels). */
#include "ruler.h"

#include "units.h"
#include "view.h"

#include <cmath>

namespace {

const float kMinSpacing = 3.0f;   /* screen pixels between ticks */
const long kLargestStep = 1000000; /* label step values stop here */

/* The unit ladder of a one-inch step in points and picas. */
const int kLadder[] = {72, 36, 12, 6, 3, 1};
const int kLadderSize = 6;
const int kPicaRung = 3; /* picas start at 6 */

short Digits(long value) {
  short n = 1;
  for (; value >= 10; value /= 10)
    n++;
  return n;
}

/* The tick levels being divided off the label spacing. */
struct Levels {
  float spacing; /* current spacing in pixels */
  float minimum;
  short count;
  short divisor[RULER_MAX_LEVELS];
  bool full;

  /* Divides the spacing once more; false, and no more levels, once a
   * level would be too narrow or six are made. */
  bool Add(int d) {
    if (full || count == RULER_MAX_LEVELS || spacing / (float)d < minimum) {
      full = true;
      return false;
    }
    spacing /= (float)d;
    divisor[count++] = (short)d;
    return true;
  }
};

/* A one-inch step in points or picas: the step moves down the ladder while
 * the next rung is still wider than the label room; the ladder's ratios
 * below it are the first levels. */
long LadderLevels(Levels *lv, short unit, float e, float room) {
  int rung = unit == UNIT_PICAS ? kPicaRung : 0;
  while (rung + 1 < kLadderSize && kLadder[rung + 1] * e > room)
    rung++;
  lv->spacing = kLadder[rung] * e;
  for (int i = rung; i + 1 < kLadderSize; i++)
    if (!lv->Add(kLadder[i] / kLadder[i + 1]))
      break;
  return kLadder[rung];
}

/* Any other step of leading digit lead and value units (inches for points
 * and picas): 2 and 5 alternately down to one unit (centimetres and
 * millimetres go on), then the ratios of picas and points. */
void DecimalLevels(Levels *lv, short unit, int lead, float units) {
  bool metric = unit == UNIT_CM || unit == UNIT_MM;
  int next = lead == 5 ? 5 : 2;
  if (lead == 2 && lv->Add(2))
    units /= 2;
  while ((metric || units > 1.0f) && lv->Add(next)) {
    units /= (float)next;
    next = next == 2 ? 5 : 2;
  }
  static const int kThirds[] = {2, 3, 2};
  for (int i = 0; unit == UNIT_PICAS && i < 3; i++)
    if (!lv->Add(kThirds[i]))
      break;
  if (unit == UNIT_POINTS)
    for (int i = 0; units * 72.0f > 1.0f && lv->Add(kThirds[i % 3]); i++)
      units /= (float)kThirds[i % 3];
}

bool KeyMatches(const RULERLAYOUT *l, float pixelsPerUnit, short zoomMode, short zoomFactor, short unit,
                short labelRoom) {
  return l->labelStep != 0 && l->pixelsPerUnit == pixelsPerUnit && l->zoomMode == zoomMode &&
         l->zoomFactor == zoomFactor && l->unit == unit && l->labelRoom == labelRoom;
}

} // namespace

float RulerPixelsPerUnit(short unit, float dpi) {
  static const float kPerInch[] = {0.0f, 1.0f, 0.16666667f, 0.013888889f, 0.39370078f, 0.039370079f};
  if (unit < UNIT_PIXELS || unit > UNIT_MM)
    return 0.0f;
  return unit == UNIT_PIXELS ? 1.0f : dpi * kPerInch[unit];
}

short RulerLabelRoom(float pixelsPerUnit, short width, short height, short charW, short charH) {
  if (!(pixelsPerUnit > 0.0f))
    pixelsPerUnit = 1.0f;
  short across = (short)(Digits((long)(width / pixelsPerUnit)) * charW + 2);
  short down = (short)(Digits((long)(height / pixelsPerUnit)) * charH + 2);
  return across > down ? across : down;
}

void RulerComputeLayout(LPRULERLAYOUT layout, float pixelsPerUnit, short zoomMode, short zoomFactor,
                        short unit, short labelRoom) {
  *layout = RULERLAYOUT{};
  layout->pixelsPerUnit = pixelsPerUnit;
  layout->zoomMode = zoomMode;
  layout->zoomFactor = zoomFactor;
  layout->unit = unit;
  layout->labelRoom = labelRoom;
  float f = zoomFactor > 1 ? (float)zoomFactor : 1.0f;
  float e = pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f;
  float room = labelRoom;
  Levels lv = {0.0f, kMinSpacing, 0, {}, false};
  if (zoomMode == ZOOM_MAGNIFY) {
    lv.minimum = 1.0f;
    room = std::ceil(room / f);
  } else if (zoomMode == ZOOM_REDUCE)
    e /= f;
  int perInch = unit == UNIT_POINTS ? 72 : unit == UNIT_PICAS ? 6 : 1;
  float g = e * (float)perInch;

  long value = 1;
  int lead = 1;
  while ((long)((float)value * g) <= (long)room && value < kLargestStep) {
    lead = lead == 1 ? 2 : lead == 2 ? 5 : 1;
    value = lead == 5 ? value * 5 / 2 : value * 2;
  }

  long step = value * perInch;
  lv.spacing = (float)step * e;
  if (perInch > 1 && value == 1)
    step = LadderLevels(&lv, unit, e, room);
  else if (unit != UNIT_INCHES || value != 1)
    DecimalLevels(&lv, unit, lead, (float)value);
  for (bool more = true; more;)
    more = lv.Add(2);

  layout->labelStep = step;
  layout->labelPixels = (float)step * e;
  layout->levels = lv.count;
  long product = 1;
  for (short k = lv.count - 1; k >= 0; k--) {
    layout->levelTicks[k] = (short)product;
    product *= lv.divisor[k];
  }
  layout->tickPixels = layout->labelPixels / (float)product;
}

LPRULERLAYOUT RulerCachedLayout(HGLOBAL cache, float pixelsPerUnit, short zoomMode, short zoomFactor,
                                short unit, short labelRoom) {
  if (!cache || GlobalSize(cache) < sizeof(RULERLAYOUT))
    return nullptr;
  LPRULERLAYOUT layout = (LPRULERLAYOUT)GlobalLock(cache);
  if (layout && !KeyMatches(layout, pixelsPerUnit, zoomMode, zoomFactor, unit, labelRoom))
    RulerComputeLayout(layout, pixelsPerUnit, zoomMode, zoomFactor, unit, labelRoom);
  return layout;
}
