/* The scan-line seed fill of the region grower: spans of similar, unfilled
 * pixels are filled row by row, children in the row ahead and in the
 * uncovered parts of the row behind are pushed on the span stack
 * (wandstack.cpp) with where their parent resumes, so the fill is
 * 8-connected and needs no recursion. Pixels are tested and filled
 * through direct row addresses. */
#include "wandint.h"

#include "progress.h"

namespace {

const short FILL_OK = 1, FILL_NOROW = -1, FILL_CANCEL = -10, FILL_BADROW = -52;

/* Where a span's parent goes on after it. */
enum { RESUME_DONE = 0, RESUME_AHEAD = 1, RESUME_BACK_LEFT = 2, RESUME_BACK_RIGHT = 3 };

bool Open(short c) { return WandState.dst[c] != 255 && WandState.test(c); }

} // namespace

WANDFILLINFO WandFill;

short WandSelectRow(short y) {
  WANDSTATE &s = WandState;
  if (y == s.current)
    return FILL_OK;
  if (y < 0 || y >= s.height)
    return FILL_BADROW;
  const BYTE FAR *src = s.srcTable ? s.srcTable[y] : BufSeekRow(s.srcRows, y);
  LPBYTE dst = s.dstTable ? s.dstTable[y] : BufSeekRow(s.dstRows, y);
  if (!src || !dst)
    return FILL_NOROW;
  s.src = src;
  s.dst = dst;
  s.current = y;
  return FILL_OK;
}

short WandSeedFill(short x, short y, short, short) {
  WANDSTATE &s = WandState;
  WANDFILLINFO &f = WandFill;
  const short w = s.width;
  WANDSPAN R = {x, y, 1, x, x, x, x};
  BYTE resume = RESUME_AHEAD;
  short c = 0;
  for (;;) {
    /* A new span: its extent in its row, filled. */
    if (WandSelectRow(R.y) != FILL_OK)
      return FILL_NOROW;
    short left = R.x, right = R.x;
    while (left > 0 && Open((short)(left - 1)))
      left--;
    while (right + 1 < w && Open((short)(right + 1)))
      right++;
    R.left = left;
    R.right = right;
    if (f.counting) {
      if (ProgressStep(f.rowsCounted))
        return FILL_CANCEL;
      if (f.visited && !f.visited[R.y]) {
        f.visited[R.y] = 1;
        f.rowsCounted++;
      }
    }
    for (short i = left; i <= right; i++)
      s.dst[i] = 255;
    if (left < f.box[0])
      f.box[0] = left;
    if (right > f.box[2])
      f.box[2] = right;
    if (R.y < f.box[1])
      f.box[1] = R.y;
    if (R.y > f.box[3])
      f.box[3] = R.y;
    resume = RESUME_AHEAD;
    c = (short)(left > 0 ? left - 1 : left);

    /* The parent's pending scans, resumed after each child. */
    bool child = false;
    while (!child) {
      switch (resume) {
      case RESUME_AHEAD:
        for (; c < w && c <= R.right + 1 && WandSelectRow((short)(R.y + R.dy)) == FILL_OK; c++)
          if (Open(c)) {
            child = true;
            break;
          }
        if (child)
          break;
        resume = RESUME_BACK_LEFT;
        c = (short)(R.left > 0 ? R.left - 1 : R.left);
        [[fallthrough]];
      case RESUME_BACK_LEFT:
        for (; c <= R.parentLeft && WandSelectRow((short)(R.y - R.dy)) == FILL_OK; c++)
          if (Open(c)) {
            child = true;
            break;
          }
        if (child)
          break;
        resume = RESUME_BACK_RIGHT;
        c = R.parentRight;
        [[fallthrough]];
      case RESUME_BACK_RIGHT:
        for (; c < w && c <= R.right + 1 && WandSelectRow((short)(R.y - R.dy)) == FILL_OK; c++)
          if (Open(c)) {
            child = true;
            break;
          }
        if (child)
          break;
        {
          const short childRight = R.right;
          WandSpanPop(&R, &resume);
          if (resume == RESUME_DONE)
            return FILL_OK;
          if (resume > RESUME_BACK_RIGHT)
            return FILL_BADROW;
          c = (short)(childRight + 1);
        }
        break;
      default:
        return FILL_BADROW;
      }
    }
    short r = WandSpanPush(&R, resume);
    if (r < 0)
      return r;
    const bool ahead = resume == RESUME_AHEAD;
    R = WANDSPAN{c, (short)(ahead ? R.y + R.dy : R.y - R.dy), (short)(ahead ? R.dy : -R.dy), R.left, R.right,
                 c, c};
  }
}
