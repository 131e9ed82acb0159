/* The run of one filter: FilterBegin chooses the source (the Test
 * document's image, the floating image, the image, or the selection's
 * bounding rectangle lifted into a floating image), checks the size,
 * makes the target and starts the meter and the progressive display;
 * FilterApply calls the kernel unless the uniform shortcut answered;
 * FilterEnd installs the target as one undoable step or drops it.
 * FilterSetGeometry serves the retouch tools with the same record. */
#include "filter.h"
#include "tune.h"

#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "frame.h"
#include "msgbox.h"
#include "progress.h"
#include "progressive.h"
#include "view.h"
#include "viewwnd.h"

namespace {

enum : short { SIZE_LIMIT = 32000, ATTR_IMAGE = 16 };

/* The meter's counting mode before the run. */
short SavedCounting;

/* The buffer a run reads, or the error of making it (not yet shown). */
short ChooseSource(void) {
  if (TuneTestActive == 1)
    return DocGetAttr(TuneTestDoc, ATTR_IMAGE);
  short doc = ViewGetDocId(ViewActiveWindow());
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return TUNE_ERR_INVALID;
  if (d.mask <= 0)
    return d.image;
  if (d.floating > 0)
    return d.floating;
  short copy = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
  if (copy < 0)
    return copy;
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    BufFree(copy);
    return TUNE_ERR_INVALID;
  }
  p->floating = copy;
  DocUnlock(doc);
  return copy;
}

/* Esc stops a run outside the Test views, and in the Preview. */
BOOL EscAllowed(void) { return !FilterGeometry.testMode || TuneDlg.previewRunning; }

short Refuse(short code) {
  BufSetNoRecycle(FilterGeometry.source, 0);
  ErrShowCode(AppFrameWindow, code, 0, 0);
  return code;
}

} // namespace

short FilterSetGeometry(short buffer) {
  short w = 0, h = 0, bpp = 0;
  BufGetSize(buffer, &w, &h, &bpp);
  FilterGeometry.width = w;
  FilterGeometry.height = h;
  FilterGeometry.bytesPerPixel = bpp;
  FilterGeometry.rowBytes = (short)(w * bpp);
  FilterGeometry.channelOffset = 0;
  FilterGeometry.channelStride = 1;
  short channel = ViewGetChannel(ViewActiveWindow());
  if (channel < 0)
    return 0;
  FilterGeometry.channelOffset = channel;
  FilterGeometry.channelStride = bpp;
  return bpp;
}

short FilterBegin(void) {
  FilterGeometry.testMode = TuneTestActive == 1;
  short source = ChooseSource();
  if (source <= 0) {
    short code = source < 0 ? source : TUNE_ERR_INVALID;
    ErrShowCode(AppFrameWindow, code, 0, 0);
    return code;
  }
  FilterGeometry.source = source;
  BufSetNoRecycle(source, 1);
  short w = 0, h = 0, bpp = 0;
  BufGetSize(source, &w, &h, &bpp);
  if (h >= SIZE_LIMIT || (long)w * bpp >= SIZE_LIMIT)
    return Refuse(FILTER_ERR_TOOLARGE);
  FilterGeometry.width = w;
  FilterGeometry.height = h;
  FilterGeometry.bytesPerPixel = bpp;
  FilterGeometry.rowBytes = (short)(w * bpp);
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  FilterGeometry.layout = DocCopyRecord(FilterGeometry.testMode ? TuneTestDoc : ViewGetDocId(view), &d) ? d.type : 0;
  FilterGeometry.channelOffset = 0;
  FilterGeometry.channelStride = 1;
  short channel = ViewGetChannel(view);
  if ((!FilterGeometry.testMode || TuneDlg.previewRunning) && channel >= 0 && bpp > 1) {
    FilterGeometry.channelOffset = channel;
    FilterGeometry.channelStride = bpp;
    FilterGeometry.layout = FILTER_LAYOUT_SINGLE;
  }
  short target = BufCopy(0, source, -1);
  if (target < 0)
    return Refuse(target);
  FilterGeometry.target = target;
  const FILTERCOMMAND *c = FilterFindCommand(FilterGeometry.command);
  if (c && c->uniformCut && BufIsUniform(source) == 1) {
    ProgressBegin(MAKEINTRESOURCE(FilterGeometry.progressText), 1, EscAllowed());
    BufCopyIfUniform(target, source);
    BufSetNoRecycle(source, 0);
    ProgressStep(1);
    FilterGeometry.uniform = 1;
    return 0;
  }
  FilterGeometry.savedCursor = SetCursor(LoadCursor(0, IDC_WAIT));
  BOOL noise = FilterGeometry.command == FILTER_CMD_ADDNOISE;
  ProgressBegin(MAKEINTRESOURCE(FilterGeometry.progressText), noise ? (h + 1) / 2 : h, EscAllowed());
  FilterGeometry.running = 1;
  SavedCounting = ProgressCountingMode;
  ProgressCountingMode = 1;
  if (!FilterGeometry.testMode)
    FileProgressiveBegin(view, (short)(8 * bpp), noise ? PROG_NOBATCH : PROG_TOPDOWN);
  return 0;
}

short FilterEnd(short result) {
  ProgressEnd(TRUE);
  BOOL uniform = FilterGeometry.uniform;
  if (!uniform) {
    FilterGeometry.running = 0;
    ProgressCountingMode = SavedCounting;
    SetCursor(FilterGeometry.savedCursor);
    if (!FilterGeometry.testMode)
      FileProgressiveEnd();
  }
  short target = FilterGeometry.target;
  if (FilterGeometry.testMode) {
    if (result != 0) {
      BufFree(target);
    } else {
      LPDOCRECORD d = DocLock(TuneTestDoc);
      if (d) {
        short old = d->image;
        d->image = target;
        DocUnlock(TuneTestDoc);
        BufFree(old);
      }
    }
  } else if (result != 0) {
    BufFree(target);
    if (result < 0)
      ErrShowCode(AppFrameWindow, result, 0, 0);
    InvalidateRect((HWND)ViewGetInfo(ViewActiveWindow(), 7), nullptr, FALSE);
  } else {
    WORD modified = 1;
    BufTag(target, 1, &modified);
    WORD label = FrameState.currentCommand ? FrameState.currentCommand : FilterGeometry.command;
    EditReplaceImageEx(target, label, FALSE);
  }
  FilterGeometry.uniform = 0;
  if (!uniform)
    BufSetNoRecycle(FilterGeometry.source, 0);
  return result;
}

short FilterApply(const FILTERPARAMS FAR *params) {
  short r = FilterBegin();
  if (r < 0)
    return r;
  const FILTERCOMMAND *c = FilterFindCommand(FilterGeometry.command);
  if (!FilterGeometry.uniform && c)
    r = c->kernel(params);
  BOOL test = FilterGeometry.testMode;
  r = FilterEnd(r);
  if (!test)
    FilterSaveSettings(params);
  return r;
}
