/* Balance to Sample's engine: the colour cast that the sample colour
 * shows removed in YIQ, most strongly at the sample's own luminance and
 * fading to none at black and at white, for a palette, for the animated
 * display palette and for image rows. */
#include "tuneeng.h"

#include "msgbox.h"

BYTE TuneSampleColor[3];

namespace {

constexpr WORD kBalanceText = 1249;
/* One ramp block: 256 floats and the spare bytes of its kind. */
constexpr DWORD kRampBlock = 1052;

struct Ramps {
  HGLOBAL block[2] = {0, 0};
  float *i = nullptr, *q = nullptr;
  ~Ramps() {
    for (HGLOBAL b : block)
      if (b) {
        GlobalUnlock(b);
        GlobalFree(b);
      }
  }
};

/* The ramps of the sample colour; FALSE after the out-of-memory message. */
BOOL MakeRamps(Ramps &r) {
  for (int k = 0; k < 2; k++) {
    r.block[k] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kRampBlock);
    if (!r.block[k]) {
      ErrShowCode(0, TUNE_ERR_NOMEM, 0, 0);
      return FALSE;
    }
  }
  r.i = (float *)GlobalLock(r.block[0]);
  r.q = (float *)GlobalLock(r.block[1]);
  YIQCOLOR sample;
  TuneRgbToYiq(TuneSampleColor, &sample);
  TuneBalanceRamps(&sample, r.i, r.q);
  return TRUE;
}

void BalanceRow(LPBYTE dst, const BYTE FAR *src, WORD count, short bytes, void *data) {
  const Ramps &r = *(const Ramps *)data;
  for (WORD x = 0; x < count; x++, src += bytes, dst += bytes) {
    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    TuneBalancePixel(dst, r.i, r.q);
    if (bytes == 4)
      dst[3] = src[3];
  }
}

void BalanceColor(LPBYTE rgb, void *data) {
  const Ramps &r = *(const Ramps *)data;
  TuneBalancePixel(rgb, r.i, r.q);
}

} // namespace

HPALETTE TuneBalancePalette(LPTUNECONTEXT context) {
  if (!context->palette)
    return 0;
  Ramps r;
  if (!MakeRamps(r))
    return 0;
  return TuneColorPalette(context->palette, BalanceColor, &r);
}

short TuneBalanceImage(HWND owner, LPTUNECONTEXT context) {
  Ramps r;
  if (!MakeRamps(r))
    return TUNE_ERR_NOMEM;
  return TuneColorImage(owner, context, kBalanceText, BalanceRow, &r);
}
