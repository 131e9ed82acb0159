/* What the engines share: the quiet flag, the progress text of the
 * pending transform (or the caller's override), the meter, which a quiet
 * run neither starts, steps nor ends, and the rows the interpolating
 * engines open. */
#include "resample.h"

#include "edit.h"
#include "progress.h"
#include "standins.h"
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

short ResampleOpenEnds(RESENDS *e, short source, short dest, short sourceMask, short destMask, BOOL masked,
                       short rows) {
  *e = RESENDS{};
  short r = EditOpenViewRows(dest, 0, BUF_READWRITE, &e->out, 0);
  e->open[0] = r >= 0;
  if (r >= 0) {
    r = BufOpenRect(source, 0, rows, BUF_READ, &e->in);
    e->open[1] = r >= 0;
  }
  if (r >= 0 && masked) {
    r = BufOpenRect(sourceMask, 0, rows, BUF_READ, &e->maskIn);
    e->open[2] = r >= 0;
    if (r >= 0) {
      r = BufOpenRows(destMask, 0, BUF_WRITEONLY, -1, &e->maskOut);
      e->open[3] = r >= 0;
    }
  }
  return r;
}

void ResampleCloseEnds(RESENDS *e) {
  if (e->open[3])
    BufCloseRows(&e->maskOut);
  if (e->open[2])
    BufCloseRect(&e->maskIn);
  if (e->open[1])
    BufCloseRect(&e->in);
  if (e->open[0])
    BufCloseRows(&e->out);
}
