/* Automatic processing: the chain that a partner's command 4370 or a batch
 * list's processing text runs on an image buffer, the parameter block and
 * its checks, and the batch word. The block comes from another program or
 * a text: every field a step divides by or indexes with is checked before
 * any buffer is made. */
#include "auto.h"

#include "appstate.h"
#include "bufstore.h"
#include "cmdline.h"
#include "doc.h"
#include "msgbox.h"
#include "progressive.h"
#include "view.h"
#include "viewactive.h"
#include "viewwnd.h"
#include "zoom.h"

#include <cstdio>

static_assert(sizeof(AUTOPARAMS) == AUTO_PARAMS_BYTES, "the parameter block is 72 bytes");

short AutoBatchFlag;
short AutoBatchResult;

namespace {

constexpr short kRefused = 3;

BOOL GammaMode(short mode) { return mode == 11 || mode == 12; }
BOOL LevelsMode(short mode) { return mode == 2 || mode == 12; }

/* One step on the current buffer: the previous buffer is freed unless it
 * is the input; a failure ends the chain with nothing kept. */
BOOL Step(short result, short input, short *current) {
  if (*current != input)
    BufFree(*current);
  if (result <= 0) {
    *current = 0;
    return FALSE;
  }
  *current = result;
  return TRUE;
}

/* The chain's steps in their order; the result, or 0. */
short RunSteps(short buffer, const AUTOPARAMS &p) {
  short current = buffer;
  if (p.turn && !Step(AutoRotate90(current, p.turn), buffer, &current))
    return 0;
  if (p.flip && !Step(AutoFlip(current, p.flip), buffer, &current))
    return 0;
  if (p.negative && !Step(AutoInvert(current), buffer, &current))
    return 0;
  if (p.lutMode && !Step(AutoApplyLut(current, p.lutMode, p.gamma, p.upper, p.lower), buffer, &current))
    return 0;
  if (p.resample && !Step(AutoResample(current, p.resolution, p.newWidth, p.newHeight), buffer, &current))
    return 0;
  return current == buffer ? (short)0 : current;
}

/* The views of doc, made for the image as it was read, take the new one:
 * its size and a full repaint (what the read drew is gone). */
void ShowNewImage(short doc, short image) {
  FileProgressiveDrewAll = FALSE;
  HWND views[64];
  const int n = AppMdiClient ? ViewListChildren(AppMdiClient, views, 64) : 0;
  for (int i = 0; i < n; i++) {
    if (ViewGetDocId(views[i]) != doc)
      continue;
    ViewResetForDoc(views[i]);
    if (!ViewActiveIsMaximised())
      ZoomApplyReduction(views[i], ZoomFitReduction(image));
    InvalidateRect(views[i], nullptr, TRUE);
  }
}

void Answer(short result) {
  if (!AutoBatchFlag)
    ReplyMessage(result);
}

} // namespace

short AutoCheckParams(const AUTOPARAMS FAR *p, short bits) {
  const short mode = p->lutMode;
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32)
    return AUTO_ERR_PARAM;
  if (p->refuse == kRefused || (p->turn != 0 && p->turn != 90 && p->turn != -90) || p->flip < 0 || p->flip > 2)
    return AUTO_ERR_PARAM;
  if (mode != 0 && mode != 1 && mode != 2 && mode != 11 && mode != 12)
    return AUTO_ERR_PARAM;
  if (mode && (bits == 1 || bits == 32))
    return AUTO_ERR_PARAM;
  for (int k = 0; k < 3; k++) {
    if (GammaMode(mode) && p->gamma[k] <= 0)
      return AUTO_ERR_PARAM;
    if (LevelsMode(mode) && p->upper[k] <= p->lower[k])
      return AUTO_ERR_PARAM;
  }
  if (p->resample && (p->resolution <= 0 || p->newWidth <= 0 || p->newHeight <= 0))
    return AUTO_ERR_PARAM;
  return 0;
}

void AutoParseText(LPCSTR text, AUTOPARAMS FAR *params) {
  int v[16] = {};
  long size[2] = {};
  std::sscanf(text, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %ld %ld", &v[0], &v[1], &v[2], &v[3],
              &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &size[0],
              &size[1]);
  AUTOPARAMS p{};
  p.freeInput = 1;
  p.freeBlock = 1;
  p.turn = (short)v[0];
  p.flip = (short)v[1];
  p.negative = (short)v[2];
  p.lutMode = (short)v[3];
  for (int k = 0; k < 3; k++) {
    p.gamma[k] = (short)v[4 + k];
    p.upper[k] = (BYTE)v[7 + k];
    p.lower[k] = (BYTE)v[10 + k];
  }
  p.resample = (short)v[13];
  p.resolution = (short)v[14];
  p.unused = (short)v[15];
  p.newWidth = size[0];
  p.newHeight = size[1];
  *params = p;
}

short AutoProcessBuffer(HWND, short buffer, HGLOBAL block) {
  const void FAR *locked = buffer > 0 && block && GlobalSize(block) >= AUTO_PARAMS_BYTES ? GlobalLock(block) : nullptr;
  if (!locked) {
    Answer(0);
    return 0;
  }
  AUTOPARAMS p;
  MemCopyHuge(&p, locked, AUTO_PARAMS_BYTES);
  GlobalUnlock(block);
  short result = 0;
  const short check = AutoCheckParams(&p, BufGetInfo(buffer, 0));
  if (check < 0)
    ErrShowCode(AppFrameWindow, check, 0, 0);
  else
    result = RunSteps(buffer, p);
  if (p.freeBlock)
    GlobalFree(block);
  if (result <= 0) {
    Answer(0);
    return 0;
  }
  if (p.freeInput)
    BufFree(buffer);
  WORD modified = 1;
  BufTag(result, 1, &modified);
  if (AutoBatchFlag)
    AutoBatchResult = result;
  else
    ReplyMessage(result);
  return 1;
}

short AutoProcessNewDoc(void) {
  const short doc = DocCurrent;
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return 0;
  const short type = d->type, image = d->image;
  DocUnlock(doc);
  if ((type != DOC_RGB && type != DOC_GRAY) || image <= 0)
    return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, AUTO_PARAMS_BYTES);
  if (!block)
    return 0;
  AUTOPARAMS p;
  AutoParseText(AppProcessText, &p);
  if (void FAR *to = GlobalLock(block)) {
    MemCopyHuge(to, &p, AUTO_PARAMS_BYTES);
    GlobalUnlock(block);
  }
  AutoBatchResult = 0;
  if (!AutoProcessBuffer(AppFrameWindow, image, block) || AutoBatchResult <= 0)
    return 0;
  if ((d = DocLock(doc)) != nullptr) {
    d->image = AutoBatchResult;
    DocUnlock(doc);
  }
  ShowNewImage(doc, AutoBatchResult);
  AutoBatchResult = 0;
  return 1;
}
