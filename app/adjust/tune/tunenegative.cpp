/* Negative (16405, Ctrl+9): every byte of the context image complemented
 * into a new buffer of the same depth (only the shown channel's bytes in a
 * channel view; every bit of a 1-bit image), or the palette of an indexed
 * image complemented, installed with undo under 16405. */
#include "tune.h"
#include "tuneint.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "msgbox.h"
#include "rowops.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

enum : WORD { IDS_INVERTING = 1014 };

struct NegativeJob {
  short bytesPerPixel; /* 0 for 1-bit rows */
  short channel;       /* -1 every byte */
};

void InvertRow(LPBYTE dst, const BYTE *src, short width, void *data) {
  const NegativeJob *job = (const NegativeJob *)data;
  if (job->bytesPerPixel == 0) {
    RowInvert(dst, src, (WORD)((width + 7) / 8));
  } else if (job->channel < 0) {
    RowInvert(dst, src, (WORD)(width * job->bytesPerPixel));
  } else {
    memcpy(dst, src, (size_t)width * job->bytesPerPixel);
    RowInvertStride(dst + job->channel, src + job->channel, (WORD)width, (WORD)job->bytesPerPixel);
  }
}

short NegateImage(HWND view) {
  short source = TuneContext.image, width, height, bpp;
  if (BufGetSize(source, &width, &height, &bpp) != 1)
    return TUNE_ERR_INVALID;
  short bits = BufGetInfo(source, 0);
  NegativeJob job{bpp, bpp > 1 ? ViewGetChannel(view) : (short)-1};
  if (job.channel >= bpp)
    job.channel = -1;
  short target = BufCreate(bits, width, height, 1, BufGetInfo(source, 4), 0);
  if (target < 0)
    return target;
  short r = TuneRowPass(source, target, IDS_INVERTING, view, bits, InvertRow, &job);
  if (r < 0) {
    BufFree(target);
    InvalidateRect((HWND)ViewGetInfo(view, 7), nullptr, FALSE);
    return r;
  }
  WORD modified = 1;
  BufTag(target, 1, &modified);
  EditReplaceImageEx(target, TUNE_CMD_NEGATIVE, FALSE);
  return 0;
}

short NegatePalette(void) {
  HPALETTE p = TuneNegatePalette(TuneContext.palette);
  if (!p)
    return TUNE_ERR_NOMEM;
  TuneReplacePalette(p, TUNE_CMD_NEGATIVE);
  return 0;
}

} // namespace

short GetNegativeContext(HWND view, LPTUNECONTEXT context) {
  DOCRECORD d;
  if (DocCopyRecord(ViewGetDocId(view), &d) && d.floating > 0 && !d.floatingLifted) {
    FloatCommitAndRepaint(view, FLOAT_STAMP | FLOAT_NOREPAINT);
    DocUndoSetState(UNDO_OP_BEGIN);
  }
  short r = GetTuneContext(view, context);
  DocUndoSetState(UNDO_OP_BEGIN);
  return r;
}

short TuneNegative(void) {
  HWND view = ViewActiveWindow();
  short r = GetNegativeContext(view, &TuneContext);
  if (r < 0)
    return r;
  short type = TuneContext.type;
  r = type == DOC_INDEXED || type == DOC_INDEXED16 ? NegatePalette() : NegateImage(view);
  if (r < 0)
    ErrShowCode(AppFrameWindow, r, 0, 0);
  return r;
}
