/* What the engines share: the quiet flag, the progress text of the
 * pending transform (or the caller's override) and the meter, which a
 * quiet run neither starts, steps nor ends. */
#include "resample.h"

#include "progress.h"
#include "xform.h"

WORD ResampleQuietMode;
WORD ResampleProgressOverride;

short ResamplePixelBytes(short type) { return type == 1 ? 3 : type == 11 ? 4 : 1; }

WORD ResampleProgressText(void) {
  if (ResampleProgressOverride)
    return ResampleProgressOverride;
  switch (XformContext.state) {
  case XFORM_SKEW:
    return 1080;
  case XFORM_PERSPECTIVE:
    return 1081;
  case XFORM_DISTORT:
    return 1082;
  case XFORM_RESAMPLE:
    return 1083;
  default:
    return 1079;
  }
}

void ResampleMeterBegin(WORD text, LONG total) {
  if (!ResampleQuietMode)
    ProgressBegin(MAKEINTRESOURCE(text), total, TRUE);
}

short ResampleMeterStep(LONG position) { return ResampleQuietMode ? 0 : ProgressStep(position); }

void ResampleMeterEnd(void) {
  if (!ResampleQuietMode)
    ProgressEnd(TRUE);
}
