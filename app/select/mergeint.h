/* What the compositor's files share: the row being composited and the
 * per-path row procedures. */
#pragma once

#include "merge.h"

/* One target row's spans, all at the job's left column. */
struct MergeSpan {
  LPBYTE t;        /* target pixels */
  const BYTE *f;   /* floating pixels */
  const BYTE *m;   /* coverage bytes */
  int width;
  BOOL modulate;   /* a paste-into session shapes the coverage */
};

/* Luminance of the first three bytes of a pixel. */
inline unsigned MergeLuminance(const BYTE *p) { return (30u * p[0] + 59u * p[1] + 11u * p[2]) / 100u; }

/* Opacity applied to a coverage byte. */
inline unsigned MergeOpacity(unsigned opacity, unsigned a) { return (opacity * a + 50) / 100; }

/* The blend of one byte: f at full coverage, else the 8-bit mix. */
inline BYTE MergeMix(unsigned f, unsigned t, unsigned a) {
  return (BYTE)(a == 255 ? f : (f * a + t * (256 - a) + 128) >> 8);
}

BOOL MergeTransparent(const BYTE *pixel, int n, const BYTE *table, WORD test);
/* FALSE when the paste-into modulation hides the pixel at column x of the
 * span; else *a holds its (possibly reduced) coverage. */
BOOL MergeModulate(LPMERGEROWJOB job, const MergeSpan &s, int x, unsigned *a);

void MergeRowsFast(const MergeSpan &s, int n);
BOOL MergeSpanFull(const MergeSpan &s);
void MergeRowsPlain(LPMERGEROWJOB job, const MergeSpan &s, int n);
void MergeRowsIndexed(LPMERGEROWJOB job, const MergeSpan &s);
void MergeRowsOneByte(LPMERGEROWJOB job, const MergeSpan &s);
/* n bytes a pixel (3, or 1 for the channel rows of a single-channel view,
 * which ignore the limit to channels). */
void MergeRowsGeneral(LPMERGEROWJOB job, const MergeSpan &s, int n, BOOL channelRows);
void MergeRowsCmyk(LPMERGEROWJOB job, const MergeSpan &s);
