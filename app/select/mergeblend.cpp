/* The compositor's per-row paths for RGB, one-byte and indexed rows: the
 * fast copy, the plain blend by coverage, the general path with the
 * transparency tables, the blend modes, the opacity and the replace flags,
 * and the transparency test they share with the CMYK path. The integer
 * formulas are the program's: results must not change with the loops.
 * Runs of one coverage byte are blended with one weight over contiguous
 * bytes, a form the compiler vectorises. */
#include "mergeint.h"

#include "rowhsb.h"

#include <cstring>

namespace {

/* Bytes of one run blended with one weight a (1 to 255). */
void MixRun(LPBYTE t, const BYTE *f, size_t bytes, unsigned a) {
  if (a == 255) {
    memcpy(t, f, bytes);
    return;
  }
  const unsigned b = 256 - a;
  for (size_t k = 0; k < bytes; k++)
    t[k] = (BYTE)((f[k] * a + t[k] * b + 128) >> 8);
}

/* The end of the run of coverage bytes equal to m[x], eight bytes a step
 * while they all match. */
int RunEnd(const BYTE *m, int x, int width) {
  const BYTE v = m[x];
  const unsigned long long all = v * 0x0101010101010101ull;
  int end = x + 1;
  for (; end + 8 <= width; end += 8) {
    unsigned long long w;
    memcpy(&w, m + end, 8);
    if (w != all)
      break;
  }
  while (end < width && m[end] == v)
    end++;
  return end;
}

/* Every covered pixel blended over its n bytes with its coverage, scaled
 * by opacity (100: unscaled). */
void MixRows(LPMERGEROWJOB job, const MergeSpan &s, int n, unsigned opacity) {
  for (int x = 0; x < s.width;) {
    if (s.modulate) {
      unsigned a = s.m[x];
      if (a && MergeModulate(job, x, &a) && a) {
        if (opacity < 100)
          a = MergeOpacity(opacity, a);
        for (int k = 0; k < n; k++)
          s.t[x * n + k] = MergeMix(s.f[x * n + k], s.t[x * n + k], a);
      }
      x++;
      continue;
    }
    const int end = RunEnd(s.m, x, s.width);
    unsigned a = s.m[x];
    if (a && opacity < 100)
      a = MergeOpacity(opacity, a);
    if (a)
      MixRun(s.t + (size_t)x * n, s.f + (size_t)x * n, (size_t)(end - x) * n, a);
    x = end;
  }
}

/* The settings as the per-pixel rules read them. */
struct Rules {
  const MERGESETTINGS *s;
  int n;
  BOOL floatTable, targetTable;
  WORD mode;
  unsigned opacity;
  WORD written;  /* bit k: byte k is written by the blend */
};

Rules RulesOf(const MERGEROWJOB *job, int n, BOOL channelRows) {
  Rules r;
  r.s = &job->settings;
  r.n = n;
  r.floatTable = job->floatTableUsed;
  r.targetTable = job->targetTableUsed;
  r.mode = job->settings.mode;
  r.opacity = job->settings.opacity;
  r.written = job->settings.limitChannels && !channelRows ? job->channelMask : 0xFFFF;
  return r;
}

/* FALSE when a used table finds the floating or the target pixel
 * transparent. */
BOOL Opaque(const Rules &r, const BYTE *t, const BYTE *f) {
  if (r.floatTable && MergeTransparent(f, r.n, r.s->floatTable, r.s->test))
    return FALSE;
  return !(r.targetTable && MergeTransparent(t, r.n, r.s->targetTable, r.s->test));
}

unsigned Luminance(const BYTE *p, int n) { return n == 1 ? p[0] : MergeLuminance(p); }

/* One pixel of the general path at weight a (1 to 255). */
void GeneralPixel(const Rules &r, LPBYTE target, const BYTE *floating, unsigned a) {
  const int n = r.n;
  BYTE t[4], f[4];
  memcpy(t, target, (size_t)n);
  memcpy(f, floating, (size_t)n);
  if (!Opaque(r, t, f))
    return;
  switch (r.mode) {
  case MERGE_IF_DARKER:
    if (!(Luminance(f, n) < Luminance(t, n)))
      return;
    break;
  case MERGE_IF_LIGHTER:
    if (!(Luminance(f, n) > Luminance(t, n)))
      return;
    break;
  case MERGE_ALWAYS: break;
  case MERGE_HUE:
  case MERGE_COLOR:
  case MERGE_BRIGHTNESS: MergeHsbReplace(r.mode, t, f, n); break;
  case MERGE_ADDITIVE:
  case MERGE_SUBTRACTIVE:
    if (r.opacity < 100)
      a = MergeOpacity(r.opacity, a);
    for (int k = 0; k < n; k++) {
      unsigned v = a < 255 ? (f[k] * a + 127) / 255 : f[k];
      int sum = r.mode == MERGE_ADDITIVE ? t[k] + (int)v : t[k] - (int)v;
      target[k] = (BYTE)(sum > 255 ? 255 : sum < 0 ? 0 : sum);
    }
    return;
  default: return;
  }
  if (r.opacity != 100)
    a = MergeOpacity(r.opacity, a);
  for (int k = 0; k < n; k++)
    if (r.written & (1u << k))
      target[k] = MergeMix(f[k], t[k], a);
}

} // namespace

/* A one-byte pixel is a gray, which keeps its value for hue and colour and
 * takes f's for brightness. */
void MergeHsbReplace(WORD mode, const BYTE *t, LPBYTE f, int n) {
  if (n == 1) {
    if (mode != MERGE_BRIGHTNESS)
      f[0] = t[0];
    return;
  }
  HSBPIXEL th, fh;
  RowRgbToHsb(&th, t, 1);
  RowRgbToHsb(&fh, f, 1);
  if (mode == MERGE_BRIGHTNESS)
    th.bri = fh.bri;
  else {
    th.hue = fh.hue;
    if (mode == MERGE_COLOR)
      th.sat = fh.sat;
  }
  RowPixelHsbToRgb(f, &th);
}

BOOL MergeTransparent(const BYTE *p, int n, const BYTE *table, WORD test) {
  if (test == MERGE_TEST_LUMINANCE)
    return (table[Luminance(p, n)] & 1) != 0;
  if (test == MERGE_TEST_SPOTS) {
    const int spots = table[0] > 3 ? 3 : table[0];
    for (int i = 0; i < spots; i++)
      if (memcmp(p, table + 1 + i * n, (size_t)n) == 0)
        return TRUE;
    return FALSE;
  }
  for (int k = 0; k < n; k++)
    if (!(table[p[k]] & (1u << (k + 1))))
      return FALSE;
  return TRUE;
}

BOOL MergeSpanFull(const MergeSpan &s) {
  /* Eight coverage bytes a step. */
  int x = 0;
  for (; x + 8 <= s.width; x += 8) {
    unsigned long long w;
    memcpy(&w, s.m + x, 8);
    if (w != ~0ull)
      return FALSE;
  }
  for (; x < s.width; x++)
    if (s.m[x] != 255)
      return FALSE;
  return TRUE;
}

void MergeRowsFast(const MergeSpan &s, int n) { memcpy(s.t, s.f, (size_t)s.width * n); }

void MergeRowsPlain(LPMERGEROWJOB job, const MergeSpan &s, int n) { MixRows(job, s, n, 100); }

void MergeRowsIndexed(LPMERGEROWJOB job, const MergeSpan &s) {
  if (!s.modulate && MergeSpanFull(s)) {
    MergeRowsFast(s, 1);
    return;
  }
  for (int x = 0; x < s.width; x++) {
    unsigned a = s.m[x];
    if (a && (!s.modulate || MergeModulate(job, x, &a)))
      s.t[x] = s.f[x];
  }
}

void MergeRowsOneByte(LPMERGEROWJOB job, const MergeSpan &s) {
  const Rules r = RulesOf(job, 1, TRUE);
  for (int x = 0; x < s.width; x++) {
    unsigned a = s.m[x];
    if (!a || (s.modulate && !MergeModulate(job, x, &a)) || !a)
      continue;
    const unsigned t = s.t[x], f = s.f[x];
    if (!Opaque(r, s.t + x, s.f + x))
      continue;
    if (r.mode == MERGE_IF_DARKER ? !(f < t) : r.mode != MERGE_ALWAYS && !(f > t))
      continue;
    if (r.opacity != 100)
      a = MergeOpacity(r.opacity, a);
    s.t[x] = MergeMix(f, t, a);
  }
}

void MergeRowsGeneral(LPMERGEROWJOB job, const MergeSpan &s, int n, BOOL channelRows) {
  const Rules r = RulesOf(job, n, channelRows);
  const BOOL simple = !r.floatTable && !r.targetTable && r.mode == MERGE_ALWAYS;
  if (simple && r.written == 0xFFFF) {
    MixRows(job, s, n, r.opacity);
    return;
  }
  for (int x = 0; x < s.width; x++) {
    unsigned a = s.m[x];
    if (!a || (s.modulate && !MergeModulate(job, x, &a)) || !a)
      continue;
    LPBYTE t = s.t + (size_t)x * n;
    const BYTE *f = s.f + (size_t)x * n;
    if (!simple) {
      GeneralPixel(r, t, f, a);
      continue;
    }
    if (r.opacity < 100)
      a = MergeOpacity(r.opacity, a);
    for (int k = 0; k < n; k++)
      if (r.written & (1u << k))
        t[k] = MergeMix(f[k], t[k], a);
  }
}
