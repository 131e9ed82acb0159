/* The geometric and negative steps of automatic processing and the
 * resample: each makes a new buffer from its input, which it leaves as it
 * was. Flip and negative move whole pixels of 1, 8, 24 and 32 bits (1-bit
 * rows through widened cursors, one byte a pixel). */
#include "auto.h"

#include "appstate.h"
#include "bufstore.h"
#include "msgbox.h"
#include "progress.h"
#include "resample.h"
#include "rowops.h"
#include "xform.h"

namespace {

constexpr WORD IDS_FLIPV = 1012, IDS_FLIPH = 1013, IDS_INVERT = 1014, IDS_ROTATE = 1078;

/* A step's failure: shown unless it is Esc; the new buffer freed. */
short Fail(short made, short code) {
  if (made > 0)
    BufFree(made);
  if (code != AUTO_ERR_CANCEL)
    ErrShowCode(AppFrameWindow, code, 0, 0);
  return code;
}

/* A buffer of the input's depth, planes and alignment, w x h. */
short MakeLike(short buffer, short w, short h) {
  return BufCreate(BufGetInfo(buffer, 0), w, h, BufGetInfo(buffer, 3), BufGetInfo(buffer, 4), 0);
}

/* Every row of buffer handed with a row of made (from the bottom up when
 * upward), under the progress text; 1, -3 or -10. */
template <typename Row> short EachRow(short buffer, short made, WORD text, BOOL upward, Row row) {
  const short bits = BufGetInfo(buffer, 0), h = BufGetInfo(buffer, 2);
  const WORD widen = bits == 1 ? BUF_ROWS_WIDEN : 0;
  ROWCURSOR in, out;
  short r = BufOpenRows(buffer, 0, BUF_READ | widen, -1, &in);
  if (r != 1)
    return r < 0 ? r : AUTO_ERR_ROW;
  r = BufOpenRows(made, upward ? (short)(h - 1) : 0, BUF_READWRITE | widen, -1, &out);
  if (r != 1) {
    BufCloseRows(&in);
    return r < 0 ? r : AUTO_ERR_ROW;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  ProgressBegin(MAKEINTRESOURCE(text), h, TRUE);
  r = 1;
  for (short y = 0; y < h && r == 1; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE d = upward ? BufPrevRow(&out) : BufNextRow(&out);
    if (!s || !d) {
      r = AUTO_ERR_ROW;
      break;
    }
    row(d, s);
    if (ProgressStep(y + 1))
      r = AUTO_ERR_CANCEL;
  }
  ProgressEnd(TRUE);
  SetCursor(old);
  BufCloseRows(&in);
  BufCloseRows(&out);
  return r;
}

} // namespace

short AutoRotate90(short buffer, short angle) {
  if (angle != 90 && angle != -90)
    return Fail(0, AUTO_ERR_PARAM);
  WORD header[14];
  short r = BufGetHeader(buffer, header);
  if (r < 0)
    return Fail(0, r);
  short made = MakeLike(buffer, (short)header[2], (short)header[1]);
  if (made < 0)
    return Fail(0, made);
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  ProgressBegin(MAKEINTRESOURCE(IDS_ROTATE), (LONG)(short)header[1], TRUE);
  r = XformRotateQuarter(made, buffer, angle == 90, 0, header);
  ProgressEnd(TRUE);
  SetCursor(old);
  if (r < 1)
    return Fail(made, r < 0 ? r : AUTO_ERR_CANCEL);
  return made;
}

short AutoFlip(short buffer, short kind) {
  if (kind != 1 && kind != 2)
    return Fail(0, AUTO_ERR_PARAM);
  short w = 0, h = 0;
  BufGetSize(buffer, &w, &h, nullptr);
  short made = MakeLike(buffer, w, h);
  if (made < 0)
    return Fail(0, made);
  const short bits = BufGetInfo(buffer, 0);
  const WORD stride = (WORD)BufGetInfo(buffer, 10), count = (WORD)w;
  short r = kind == 1 ? EachRow(buffer, made, IDS_FLIPH, FALSE,
                                [&](LPBYTE d, const BYTE *s) {
                                  if (bits == 32)
                                    RowMirror32(d, s, count);
                                  else if (bits == 24)
                                    RowMirror24(d, s, count);
                                  else
                                    RowMirror8(d, s, count);
                                })
                      : EachRow(buffer, made, IDS_FLIPV, TRUE, [&](LPBYTE d, const BYTE *s) {
                          MemCopyHuge(d, s, bits == 1 ? count : stride);
                        });
  if (r != 1)
    return Fail(made, r);
  return made;
}

short AutoInvert(short buffer) {
  short w = 0, h = 0;
  BufGetSize(buffer, &w, &h, nullptr);
  short made = MakeLike(buffer, w, h);
  if (made < 0)
    return Fail(0, made);
  const short bits = BufGetInfo(buffer, 0);
  const WORD bytes = (WORD)(bits == 1 ? w : (long)w * (bits / 8));
  short r = EachRow(buffer, made, IDS_INVERT, FALSE, [&](LPBYTE d, const BYTE *s) {
    if (bits == 1)
      for (WORD i = 0; i < bytes; i++)
        d[i] = s[i] ? 0 : 1;
    else
      RowInvert(d, s, bytes);
  });
  if (r != 1)
    return Fail(made, r);
  return made;
}

short AutoResample(short buffer, short resolution, LONG width, LONG height) {
  if (resolution <= 0 || width <= 0 || height <= 0)
    return Fail(0, AUTO_ERR_PARAM);
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = ResampleToUnits(buffer, (float)width, (float)height, (float)resolution);
  SetCursor(old);
  return r;
}
