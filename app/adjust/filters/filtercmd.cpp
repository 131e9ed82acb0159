/* The Effects commands: the table of ids, dialog templates, progress
 * texts, uniform shortcuts and kernels, and FilterRunCommand, which
 * refuses what the filters cannot work on, runs the command's dialog on
 * the adjustment framework and applies the filter on OK. */
#include "filter.h"
#include "tune.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "doc.h"
#include "docrows.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

namespace {

/* The dialog templates. */
enum : WORD {
  DLG_GAUSS = 351,
  DLG_CONTOUR = 352,
  DLG_NOISE = 353,
  DLG_MOTION = 354,
  DLG_MOSAIC = 355,
  DLG_EMBOSS = 361,
  DLG_FINDEDGE = 370,
  DLG_MONO = 371,
  // One template serves Blur, Sharpen, Edge Enhancement and Despeckle, as DLG_CELL serves Average,
  // Maximum, Median, Minimum and Diffuse. The dialog procedure tells them apart by the running
  // command and sets the caption.
  DLG_LEVEL = 381,
  DLG_CELL = 382,
  DLG_FOCUS = 384,
};

// These adapters give the kernels one signature for the table. Each reads just the words its
// command uses, so the others may stay FILTER_UNUSED.
short Blur(const FILTERPARAMS FAR *p) { return FilterBlur(p->value1); }
short Sharpen(const FILTERPARAMS FAR *p) { return FilterSharpen(p->value1); }
short EdgeEnhance(const FILTERPARAMS FAR *p) { return FilterEdgeEnhance(p->value1); }
short FindEdge(const FILTERPARAMS FAR *p) { return FilterFindEdge(p->list1, p->check); }
short Focus(const FILTERPARAMS FAR *p) { return FilterFocus(p->value1); }
short Gauss(const FILTERPARAMS FAR *p) { return FilterGaussBlur(p->value1); }
short Average(const FILTERPARAMS FAR *p) { return FilterAverage(p->value1); }
short Maximum(const FILTERPARAMS FAR *p) { return FilterMaximum(p->value1); }
short Median(const FILTERPARAMS FAR *p) { return FilterMedian(p->value1); }
short Minimum(const FILTERPARAMS FAR *p) { return FilterMinimum(p->value1); }
// A radio1 of 1 traces the areas at or below the threshold, and a radio2 of 1 looks at eight
// neighbours instead of four.
short Contour(const FILTERPARAMS FAR *p) { return FilterTraceContour(p->radio1, p->radio2, p->value1); }
short Despeckle(const FILTERPARAMS FAR *p) { return FilterDespeckle(p->value1); }
short Noise(const FILTERPARAMS FAR *p) {
  return p->radio1 == 1 ? FilterNoiseNormal(p->value1) : FilterNoiseUniform(p->value1);
}
// The words are not in the kernel's order of the dialog: value 1 is the depth and goes last. Radio
// index 0 or 1 picks the foreground or background colour as coating, and 2 leaves mid-gray 128.
short Emboss(const FILTERPARAMS FAR *p) { return FilterEmboss(p->radio1, p->radio2, p->value1); }
short Diffuse(const FILTERPARAMS FAR *p) { return FilterDiffuse(p->value1); }
short Mono(const FILTERPARAMS FAR *p) { return FilterMonochrome(p->radio1); }
short Motion(const FILTERPARAMS FAR *p) { return FilterMotionBlur(p->value1, p->value2, p->radio1); }
short Mosaic(const FILTERPARAMS FAR *p) { return FilterMosaic(p->value1, p->value2); }

// uniformCut may be TRUE only where a one-colour image comes out unchanged. Emboss is FALSE
// because equal samples give the coating colour, and Trace Contour because a uniform image has no
// boundary and becomes 0.
const FILTERCOMMAND kCommands[] = {
    {FILTER_CMD_BLUR, DLG_LEVEL, 1032, TRUE, Blur},
    {FILTER_CMD_GAUSSBLUR, DLG_GAUSS, 1035, TRUE, Gauss},
    {FILTER_CMD_AVERAGE, DLG_CELL, 1031, TRUE, Average},
    {FILTER_CMD_MAXIMUM, DLG_CELL, 1045, TRUE, Maximum},
    {FILTER_CMD_MEDIAN, DLG_CELL, 1046, TRUE, Median},
    {FILTER_CMD_MINIMUM, DLG_CELL, 1047, TRUE, Minimum},
    {FILTER_CMD_SHARPEN, DLG_LEVEL, 1026, TRUE, Sharpen},
    {FILTER_CMD_EDGEENHANCE, DLG_LEVEL, 1029, TRUE, EdgeEnhance},
    {FILTER_CMD_FINDEDGE, DLG_FINDEDGE, 1030, FALSE, FindEdge},
    {FILTER_CMD_TRACECONTOUR, DLG_CONTOUR, 1040, FALSE, Contour},
    {FILTER_CMD_DESPECKLE, DLG_LEVEL, 1042, TRUE, Despeckle},
    {FILTER_CMD_ADDNOISE, DLG_NOISE, 1036, FALSE, Noise},
    {FILTER_CMD_EMBOSS, DLG_EMBOSS, 1101, FALSE, Emboss},
    {FILTER_CMD_DIFFUSE, DLG_CELL, 1237, TRUE, Diffuse},
    {FILTER_CMD_MONOCHROME, DLG_MONO, 1240, FALSE, Mono},
    {FILTER_CMD_MOTIONBLUR, DLG_MOTION, 1037, TRUE, Motion},
    {FILTER_CMD_MOSAIC, DLG_MOSAIC, 1038, TRUE, Mosaic},
    {FILTER_CMD_FOCUS, DLG_FOCUS, 1238, TRUE, Focus},
};

} // namespace

// The pointer leads into the static table, so it stays valid and is not freed by the caller.
const FILTERCOMMAND *FilterFindCommand(WORD id) {
  for (const FILTERCOMMAND &c : kCommands)
    if (c.id == id)
      return &c;
  return nullptr;
}

BOOL FilterRefused(WORD id, short type, short channel) {
  if (type != DOC_RGB && type != DOC_GRAY && type != DOC_CMYK)
    return TRUE;
  // A channel of 0 or more means the view shows a single channel; -1 stands for all of them.
  return id == FILTER_CMD_MONOCHROME && (type == DOC_GRAY || channel >= 0);
}

void FilterRunCommand(WORD id) {
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  const FILTERCOMMAND *c = FilterFindCommand(id);
  // An unknown id, a missing view or a document without a record ends the command without a
  // message.
  if (!c || !IsWindow(view) || !DocCopyRecord(ViewGetDocId(view), &d))
    return;
  if (FilterRefused(id, d.type, ViewGetChannel(view)))
    return;
  // Set before the dialog opens, because its initialisation picks the settings, ranges and caption
  // by this id.
  FilterGeometry.command = id;
  FilterGeometry.progressText = (short)c->progressText;
  // Stays 0 when TuneDlgBegin does not return 1, so the filter is then skipped as after Cancel.
  int ok = 0;
  if (TuneDlgBegin(sizeof(FILTERPARAMS)) == 1) {
    TuneDlg.command = id;
    TuneDlg.mousePause = id == FILTER_CMD_GAUSSBLUR || id == FILTER_CMD_MOTIONBLUR;
    ok = DlgRunModal(AppInstance, c->dialog, AppFrameWindow, (DLGPROC)FilterDlgProc);
  }
  TuneDlgEnd();
  // The dialog is gone by now, but FilterParams is global and still holds the words it left.
  if (ok == 1)
    FilterApply(&FilterParams);
}
