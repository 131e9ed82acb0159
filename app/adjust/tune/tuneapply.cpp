/* ApplyTuneLut: WorkLut applied to the context image into a new buffer of
 * the same depth (or to the palette of an indexed image), installed with
 * undo; and the row pass it shares with Negative: source rows read, new
 * rows written, the meter stepped with Esc allowed, each row drawn into
 * the view as it is made. */
#include "tune.h"
#include "tuneint.h"

#include "bufstore.h"
#include "doc.h"
#include "edit.h"
#include "merge.h"
#include "msgbox.h"
#include "progress.h"
#include "progressive.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

// Returns 0 or a negative code and frees neither buffer, so after a failure the caller has a
// partly written target to discard. The size comes from the target alone; the source must be at
// least as wide and high.
short TuneRowPass(short source, short target, WORD text, HWND view, short bits, TUNEROWFN fn, void *data) {
  short width, height;
  if (BufGetSize(target, &width, &height, nullptr) != 1)
    return TUNE_ERR_INVALID;
  ROWCURSOR in, out;
  if (BufOpenRows(source, 0, BUF_READ, -1, &in) < 1)
    return TUNE_ERR_ROW;
  if (BufOpenRows(target, 0, BUF_WRITEONLY, -1, &out) < 1) {
    BufCloseRows(&in);
    return TUNE_ERR_ROW;
  }
  ProgressBegin(MAKEINTRESOURCE(text), height, TRUE);
  BOOL live = view && FileProgressiveBegin(view, bits, PROG_TOPDOWN) == 1;
  short r = 0;
  for (short y = 0; y < height; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE t = BufNextRow(&out);
    if (!s || !t) {
      r = TUNE_ERR_ROW;
      break;
    }
    fn(t, s, width, data);
    // Steps count from 1, so the last row reaches the height given to ProgressBegin. Esc leaves by
    // break, as an unreadable row does, so the meter and both cursors are still closed below.
    if (ProgressStep(y + 1)) {
      r = TUNE_ERR_CANCEL;
      break;
    }
    if (live)
      FileProgressiveRow(t, y);
  }
  ProgressEnd(TRUE);
  if (view)
    FileProgressiveEnd();
  BufCloseRows(&in);
  BufCloseRows(&out);
  return r;
}

namespace {

// The tables pointer leads into the locked WorkLut, so a job is valid only until GlobalUnlock.
struct MapJob {
  const BYTE *tables;
  short bytesPerPixel;
};

void MapRow(LPBYTE dst, const BYTE *src, short width, void *data) {
  const MapJob *job = (const MapJob *)data;
  // The lookup works in place on dst; copying first keeps the source row unchanged.
  memcpy(dst, src, (size_t)width * job->bytesPerPixel);
  MergeApplyLutToRow(dst, job->tables, job->bytesPerPixel, (WORD)width);
}

bool Indexed(short type) { return type == DOC_INDEXED || type == DOC_INDEXED16; }

short ApplyToImage(WORD text, WORD label, LPTUNECONTEXT context, short channel) {
  short width, height, bpp;
  if (BufGetSize(context->image, &width, &height, &bpp) != 1)
    return TUNE_ERR_INVALID;
  bool sample = TuneTestActive == 1;
  short offset = 0;
  // A Test run on one channel makes an 8-bit target and uses that channel's table alone: channel 2
  // starts at byte 512 of WorkLut.
  if (sample && channel >= 0) {
    offset = channel;
    bpp = 1;
  }
  short target = BufCreate((short)(bpp * 8), width, height, 1, BufGetInfo(context->image, 4), 0);
  if (target < 0)
    return target;
  HWND view = ViewActiveWindow();
  MapJob job{(const BYTE *)GlobalLock(WorkLut) + 256 * offset, bpp};
  short r = TuneRowPass(context->image, target, text, sample ? (HWND)0 : view, (short)(bpp * 8), MapRow, &job);
  GlobalUnlock(WorkLut);
  // The target is not installed yet, so it is freed here. Rows already drawn show the new tones,
  // hence the repaint outside Test runs.
  if (r < 0) {
    BufFree(target);
    if (!sample)
      InvalidateRect((HWND)ViewGetInfo(view, 7), nullptr, FALSE);
    return r;
  }
  WORD modified = 1;
  BufTag(target, 1, &modified);
  if (context->image == TuneContext.image)
    EditReplaceImageEx(target, label, sample);
  else
    context->image = target;
  return 0;
}

// A palette that cannot be made counts as 0, so ApplyTuneLut shows no error for it. With
// TuneStoreOnly set, only the context receives the new palette.
short ApplyToPalette(WORD label, LPTUNECONTEXT context) {
  HPALETTE p = TuneMapPalette(context->palette);
  if (!p)
    return 0;
  if (TuneStoreOnly) {
    context->palette = p;
    return 0;
  }
  TuneReplacePalette(p, label);
  context->palette = p;
  ViewInvalidateDocRect(ViewActiveWindow(), TRUE, TRUE, nullptr, FALSE);
  return 0;
}

} // namespace

void ApplyTuneLut(WORD progressText, WORD label, LPTUNECONTEXT context) {
  if (!WorkLut)
    return;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  short channel = ViewGetChannel(ViewActiveWindow());
  // The undo step is opened before either branch can replace the image or palette.
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  short r = Indexed(context->type) ? ApplyToPalette(label, context)
                                   : ApplyToImage(progressText, label, context, channel);
  SetCursor(cursor);
  if (r < 0)
    ErrShowCode(AppFrameWindow, r, 0, 0);
}
