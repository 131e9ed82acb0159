/* Equalize (command 16480, no dialog): the values of the image or of the
 * selection rectangle spread evenly over 0..255 by a table of the
 * cumulative luminance histogram, applied with undo. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tuneint.h"

#include "bufstore.h"
#include "doc.h"
#include "progress.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

enum : WORD { IDS_EQUALIZING = 1065 };
/* From this total on S(i) x 255 could pass 32 bits. */
constexpr DWORD kDirectTotal = 1048575UL;

} // namespace

/* An empty histogram leaves the table the identity. */
void EqualizeBuild(BOOL single) {
  const short c = TuneChannel;
  const HISTCHANNEL FAR *h = HistLockChannel(c);
  LPBYTE work = WorkLut ? (LPBYTE)GlobalLock(WorkLut) : nullptr;
  const short tables = LutTableCount(WorkLut);
  if (h && work && (c == 0 || c - 1 < tables - 1)) {
    LPBYTE out = work + (c > 0 ? 256 * (c - 1) : 0);
    const DWORD n = HistogramSum(0, 255, c);
    const DWORD part = n / 255;
    DWORD s = 0;
    for (int i = 0; i < 256; i++) {
      DWORD v = (DWORD)i;
      if (n && n < kDirectTotal)
        v = s * 255 / n;
      else if (n)
        v = s / part > 255 ? 255 : s / part;
      out[i] = (BYTE)v;
      s += h->count[i];
    }
    if (c == 0 && !single)
      for (short k = 1; k < tables - 1; k++)
        std::memcpy(work + 256 * k, out, 256);
  }
  if (work)
    GlobalUnlock(WorkLut);
  if (h)
    HistUnlock();
}

HCURSOR TuneEqualize(void) {
  HWND view = ViewActiveWindow();
  if (GetTuneContext(view, &TuneContext) < 0)
    return 0;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short width = 0, height = 0, bytes = 0;
  BufGetSize(TuneContext.image, &width, &height, &bytes);
  const short type = TuneContext.type;
  const bool twice = type == DOC_GRAY || type == DOC_RGB || type == DOC_CMYK;
  ProgressBegin(MAKEINTRESOURCE(IDS_EQUALIZING), twice ? 2L * height : height, TRUE);
  if (!HistComputeLuminance(&TuneContext, FALSE)) {
    const BOOL single = type == DOC_GRAY;
    if (LutAllocWork(single)) {
      TuneChannelFromView();
      EqualizeBuild(single);
      ApplyTuneLut(IDS_EQUALIZING, TUNE_CMD_EQUALIZE, &TuneContext);
      LutFreeWork();
    }
  }
  HistFree();
  ProgressEnd(TRUE);
  SetCursor(old);
  return old;
}
