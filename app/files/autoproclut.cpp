/* The lookup-table step of automatic processing: a tone-correction job on
 * the buffer (24-bit as colour, 8-bit as gray), its working table built
 * from the mode, gammas and input levels, and the rows mapped through it
 * into a new buffer. A gray buffer reads only the table's first 256
 * entries. */
#include "auto.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "msgbox.h"
#include "progress.h"
#include "tune.h"
#include "tuneeng.h"

namespace {

// Lends the shared TuneContext to the step's buffer so that the tone-correction code works on it.
// AutoApplyLut sets image and type, takes a histogram when the mode needs one, then allocates and
// fills WorkLut; AutoLutRows comes last because it reads its input from TuneContext and WorkLut
// alone. The caller's context is put back at the end whether the rows succeeded or not.
constexpr WORD IDS_APPLYING = 1061;

BOOL HistogramMode(short mode) { return mode == TUNE_AUTO_RANGE || mode == TUNE_AUTO_GAMMA_RANGE; }

} // namespace

short AutoLutRows(void) {
  const BYTE FAR *table = WorkLut ? (const BYTE FAR *)GlobalLock(WorkLut) : nullptr;
  if (!table)
    return AUTO_ERR_CANCEL;
  const short buffer = TuneContext.image;
  const BOOL colour = TuneContext.type == DOC_RGB;
  short w = 0, h = 0;
  BufGetSize(buffer, &w, &h, nullptr);
  short made = BufCreate(colour ? 24 : 8, w, h, 1, BufGetInfo(buffer, 4), 0);
  ROWCURSOR in, out;
  short r = made < 0 ? made : BufOpenRows(buffer, 0, BUF_READ, -1, &in);
  // The failure branch below closes no cursor, so the input's is closed here when the output's
  // cannot be opened.
  if (r == 1 && (r = BufOpenRows(made, 0, BUF_WRITEONLY, -1, &out)) != 1)
    BufCloseRows(&in);
  if (r != 1) {
    GlobalUnlock(WorkLut);
    if (made > 0)
      BufFree(made);
    // An open that answers 0 would pass for no error, so it becomes -3; negative codes go through
    // unchanged.
    r = r < 0 ? r : AUTO_ERR_ROW;
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return r;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  ProgressBegin(MAKEINTRESOURCE(IDS_APPLYING), h, TRUE);
  for (short y = 0; y < h && r == 1; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE d = BufNextRow(&out);
    if (!s || !d) {
      r = AUTO_ERR_ROW;
      break;
    }
    if (colour)
      for (long x = 0; x < w; x++) {
        d[3 * x] = table[s[3 * x]];
        // Each byte position of a pixel has its own 256 entries: a second byte of 10 reads entry
        // 266, a third byte of 10 entry 522.
        d[3 * x + 1] = table[256 + s[3 * x + 1]];
        d[3 * x + 2] = table[512 + s[3 * x + 2]];
      }
    else
      for (long x = 0; x < w; x++)
        d[x] = table[s[x]];
    if (ProgressStep(y + 1))
      r = AUTO_ERR_CANCEL;
  }
  ProgressEnd(TRUE);
  SetCursor(old);
  BufCloseRows(&in);
  BufCloseRows(&out);
  GlobalUnlock(WorkLut);
  if (r != 1) {
    BufFree(made);
    if (r != AUTO_ERR_CANCEL)
      ErrShowCode(AppFrameWindow, r, 0, 0);
    return r;
  }
  return made;
}

short AutoApplyLut(short buffer, short mode, const short FAR *gammas, const BYTE FAR *upper,
                   const BYTE FAR *lower) {
  const short bits = BufGetInfo(buffer, 0);
  if (bits != 8 && bits != 24) {
    ErrShowCode(AppFrameWindow, AUTO_ERR_PARAM, 0, 0);
    return AUTO_ERR_PARAM;
  }
  const TUNECONTEXT kept = TuneContext;
  TuneContext = TUNECONTEXT{};
  TuneContext.image = buffer;
  TuneContext.type = bits == 24 ? (short)DOC_RGB : (short)DOC_GRAY;
  short r = AUTO_ERR_CANCEL;
  // If the histogram or the table cannot be had, r is still -10 and the chain ends without a
  // message from here.
  if ((!HistogramMode(mode) || HistCompute(&TuneContext) == 0) && LutAllocWork(bits == 8)) {
    LutBuildFromGammaLevels(mode, gammas, upper, lower);
    r = AutoLutRows();
    LutFreeWork();
  }
  if (HistogramMode(mode))
    HistFree();
  TuneContext = kept;
  return r;
}
