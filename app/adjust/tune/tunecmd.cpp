/* TuneRunCommand: the single entry of the Image > Tune commands. It
 * refuses silently what does not suit the active image's type (the
 * 16-colour type counting as 256-colour), stamps a floating image that
 * was not lifted into the image, and runs the command's routine. */
#include "tune.h"
#include "tunedlgs.h"
#include "tuneeng.h"

#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "view.h"
#include "viewwnd.h"

BOOL TuneRefused(WORD id, short type, BOOL hasMask, BOOL minimised) {
  if (type == DOC_INDEXED16)
    type = DOC_INDEXED;
  if (id == TUNE_CMD_MAP && (minimised || (type == DOC_INDEXED && hasMask)))
    return TRUE;
  switch (type) {
  case DOC_GRAY:
    return id == TUNE_CMD_COLORBAL || id == TUNE_CMD_BALSAMPLE || id == TUNE_CMD_HUESAT;
  case DOC_INDEXED:
    return id == TUNE_CMD_AUTOTONAL;
  case DOC_BW:
    return id != TUNE_CMD_NEGATIVE;
  case DOC_CMYK:
    return id == TUNE_CMD_AUTOTONAL || id == TUNE_CMD_COLORBAL || id == TUNE_CMD_BALSAMPLE;
  default:
    return FALSE;
  }
}

void TuneRunCommand(WORD id) {
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  if (!IsWindow(view) || !DocCopyRecord(ViewGetDocId(view), &d))
    return;
  if (TuneRefused(id, d.type, d.mask > 0, IsIconic(view)))
    return;
  if (d.floating > 0 && !d.floatingLifted)
    FloatCommitAndRepaint(view, FLOAT_STAMP | FLOAT_NOREPAINT);
  switch (id) {
  case TUNE_CMD_AUTOTONAL:
    TuneAutoTonal();
    break;
  case TUNE_CMD_NEGATIVE:
    TuneNegative();
    break;
  case TUNE_CMD_OUTRANGE:
    TuneRunOutputRange();
    break;
  case TUNE_CMD_GRAYBAL:
    TuneGrayBalance();
    break;
  case TUNE_CMD_TONALCORR:
    TuneTonalCorrection();
    break;
  case TUNE_CMD_BRIGHTNESS:
    TuneBrightnessContrast();
    break;
  case TUNE_CMD_HMS:
    TuneHighlightMidtoneShadow();
    break;
  case TUNE_CMD_BALSAMPLE:
    TuneBalanceToSample();
    break;
  case TUNE_CMD_THRESHOLD:
    TuneThreshold();
    break;
  case TUNE_CMD_HISTOGRAM:
    TuneHistogram();
    break;
  case TUNE_CMD_HUESAT:
    TuneHueSaturation(0, view);
    break;
  case TUNE_CMD_COLORBAL:
    TuneColorBalance();
    break;
  case TUNE_CMD_POSTERIZE:
    TunePosterization();
    break;
  case TUNE_CMD_EQUALIZE:
    TuneEqualize();
    break;
  case TUNE_CMD_MAP:
    TuneGrayColorMap();
    break;
  default:
    break;
  }
}
