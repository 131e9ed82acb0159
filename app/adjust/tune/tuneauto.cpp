/* Image > Tune > Auto Tonal Adjustment (16401), without a dialog: the
 * luminances of the pixels that lie on edges are counted, their
 * cumulative histogram is mapped onto a fixed bell-shaped target, and the
 * mapping is applied to luminance (RGB pixels keep their hue: each is
 * scaled by new over old luminance). One undoable step on the selection's
 * rectangle or the whole image.
 *
 * Luminance is the integer (299 R + 587 G + 114 B) / 1000 throughout. The
 * mapping always comes from the edge counts as counted. */
#include "tuneeng.h"

#include "bufstore.h"
#include "doc.h"
#include "edit.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "msgbox.h"
#include "progress.h"

#include <cstdlib>
#include <cstring>

HGLOBAL TuneAutoMapBlock;

/* About 255 x the normal distribution function at (v - 127.5) / 44. */
const BYTE TuneAutoTarget[256] = {
    0,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   /* 0 */
    1,   2,   2,   2,   2,   2,   2,   2,   2,   3,   3,   3,   3,   3,   3,   4,   /* 16 */
    4,   4,   4,   5,   5,   5,   5,   6,   6,   6,   7,   7,   7,   8,   8,   9,   /* 32 */
    9,   9,   10,  10,  11,  12,  12,  13,  13,  14,  15,  15,  16,  17,  17,  18,  /* 48 */
    19,  20,  21,  22,  22,  23,  24,  25,  26,  27,  29,  30,  31,  32,  33,  34,  /* 64 */
    36,  37,  38,  40,  41,  43,  44,  46,  47,  49,  50,  52,  53,  55,  57,  59,  /* 80 */
    60,  62,  64,  66,  68,  70,  72,  74,  76,  78,  80,  82,  84,  86,  88,  90,  /* 96 */
    92,  95,  97,  99,  101, 103, 106, 108, 110, 113, 115, 117, 119, 122, 124, 126, /* 112 */
    129, 131, 133, 136, 138, 140, 142, 145, 147, 149, 152, 154, 156, 158, 160, 163, /* 128 */
    165, 167, 169, 171, 173, 175, 177, 179, 181, 183, 185, 187, 189, 191, 193, 195, /* 144 */
    196, 198, 200, 202, 203, 205, 206, 208, 209, 211, 212, 214, 215, 217, 218, 219, /* 160 */
    221, 222, 223, 224, 225, 226, 228, 229, 230, 231, 232, 233, 233, 234, 235, 236, /* 176 */
    237, 238, 238, 239, 240, 240, 241, 242, 242, 243, 243, 244, 245, 245, 246, 246, /* 192 */
    246, 247, 247, 248, 248, 248, 249, 249, 249, 250, 250, 250, 250, 251, 251, 251, /* 208 */
    251, 252, 252, 252, 252, 252, 252, 253, 253, 253, 253, 253, 253, 253, 253, 254, /* 224 */
    254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 255, /* 240 */
};

namespace {

constexpr WORD kAutoText = 1254, kEdgeText = 1253, kAutoLabel = 16401;
constexpr short kEdgeThreshold = 20;
/* The mapping block: 256 counts (then the mapping) and spare bytes. */
constexpr DWORD kMapBlock = 1060;

inline int Luma(const BYTE *p) { return (int)(TUNE_LUMA_SUM(p[0], p[1], p[2]) / 1000); }

/* The counts, or the mapping once built; null without the block. */
DWORD *LockMap(void) { return TuneAutoMapBlock ? (DWORD *)GlobalLock(TuneAutoMapBlock) : nullptr; }

/* Edge counts in four interleaved parts, added up at the end, so that
 * neighbouring blocks of one luminance do not wait on one counter. */
typedef DWORD EdgeCounts[4][256];

/* One row pair: the two diagonals of each 2 x 2 block at even x. */
void CountRgbPair(const BYTE *up, const BYTE *lo, short width, short threshold, EdgeCounts &count, DWORD &n) {
  for (int x = 0; x + 2 < width; x += 2) {
    const BYTE *u0 = up + 3 * x, *u1 = u0 + 3, *l0 = lo + 3 * x, *l1 = l0 + 3;
    int edge = 0;
    for (int c = 0; c < 3; c++) {
      const int d = std::abs(l1[c] - u0[c]) + std::abs(u1[c] - l0[c]);
      edge |= (d > 255 ? 255 : d) > threshold;
    }
    count[(x >> 1) & 3][Luma(l1)] += (DWORD)edge;
    n += (DWORD)edge;
  }
}

/* Gray compares the upper right with the last counted lower pixel (the
 * row's first at the start) in place of the lower left. */
void CountGrayPair(const BYTE *up, const BYTE *lo, short width, short threshold, EdgeCounts &count, DWORD &n) {
  int p = lo[0];
  for (int x = 0; x + 2 < width; x += 2) {
    const int d = std::abs(lo[x + 1] - up[x]) + std::abs(up[x + 1] - p);
    if (d > threshold) {
      count[(x >> 1) & 3][lo[x + 1]]++;
      n++;
      p = lo[x + 1];
    }
  }
}

/* The scale of every component for one luminance: c' = c x L' / L with
 * 0 taken as 1, at most 255; a black pixel takes L' in every component. */
void BuildScaleRow(LPBYTE row, int l, int mapped) {
  for (int c = 0; c < 256; c++) {
    if (l == 0) {
      row[c] = (BYTE)mapped;
      continue;
    }
    const long v = (long)(c ? c : 1) * mapped / l;
    row[c] = (BYTE)(v > 255 ? 255 : v);
  }
}

short ApplyRows(short source, short target, short width, short height, BOOL rgb, const DWORD *map,
                const BYTE *scale, WORD progressText) {
  ROWCURSOR in, out;
  short r = BufOpenRows(source, 0, BUF_READ, -1, &in);
  if (r < 0)
    return r;
  r = BufOpenRows(target, 0, BUF_WRITEONLY, -1, &out);
  if (r < 0) {
    BufCloseRows(&in);
    return r;
  }
  ProgressBegin(MAKEINTRESOURCE(progressText), height - 1, TRUE);
  r = 0;
  for (short y = 0; y < height && r == 0; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE d = BufNextRow(&out);
    if (!s || !d) {
      r = TUNE_ERR_ROW;
      break;
    }
    if (rgb)
      for (short x = 0; x < width; x++, s += 3, d += 3) {
        const BYTE *row = scale + 256 * Luma(s);
        d[0] = row[s[0]], d[1] = row[s[1]], d[2] = row[s[2]];
      }
    else
      for (short x = 0; x < width; x++)
        d[x] = (BYTE)map[s[x]];
    if (ProgressStep(y))
      r = TUNE_ERR_CANCEL;
  }
  ProgressEnd(TRUE);
  BufCloseRows(&in);
  BufCloseRows(&out);
  return r;
}

} // namespace

short TuneAutoTonalAlloc(void) {
  TuneAutoTonalFree();
  TuneAutoMapBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMapBlock);
  if (!TuneAutoMapBlock) {
    ErrShowCode(0, TUNE_ERR_NOMEM, 0, 0);
    return 0;
  }
  return 1;
}

void TuneAutoTonalFree(void) {
  if (TuneAutoMapBlock) {
    GlobalFree(TuneAutoMapBlock);
    TuneAutoMapBlock = 0;
  }
}

short TuneEdgeHistogram(DWORD FAR *pixels, short threshold) {
  *pixels = 0;
  const short image = TuneContext.image;
  short width, height, bytes;
  if (image <= 0 || BufGetSize(image, &width, &height, &bytes) < 0)
    return 0;
  if (bytes != 1 && bytes != 3)
    return TUNE_ERR_INVALID;
  if (height <= 1)
    return TUNE_ERR_TOOSMALL;
  DWORD *count = LockMap();
  if (!count)
    return TUNE_ERR_NOMEM;
  ROWWINDOW w;
  short r = BufOpenRect(image, 0, 2, BUF_READ, &w);
  if (r < 0) {
    GlobalUnlock(TuneAutoMapBlock);
    return r;
  }
  ProgressBegin(MAKEINTRESOURCE(kEdgeText), height - 2, TRUE);
  EdgeCounts parts;
  std::memset(parts, 0, sizeof parts);
  DWORD n = 0;
  r = 0;
  for (short i = 0; i + 1 < height; i++) {
    LPBYTE rows[2];
    if (BufNextRowPtrs(&w, rows) != 1) {
      r = TUNE_ERR_ROW;
      break;
    }
    if (bytes == 3)
      CountRgbPair(rows[0], rows[1], width, threshold, parts, n);
    else
      CountGrayPair(rows[0], rows[1], width, threshold, parts, n);
    if (ProgressStep(i)) {
      r = TUNE_ERR_CANCEL;
      break;
    }
  }
  ProgressEnd(TRUE);
  BufCloseRect(&w);
  for (int v = 0; v < 256; v++)
    count[v] += parts[0][v] + parts[1][v] + parts[2][v] + parts[3][v];
  GlobalUnlock(TuneAutoMapBlock);
  *pixels = n;
  return r;
}

/* The cumulative share of each level, found on the target from where the
 * previous level stopped plus one: the mapping rises strictly until it
 * reaches 255, so no two tones merge and none gets darker. */
void TuneEqualizeToTarget(DWORD pixels, const BYTE FAR *target) {
  DWORD *map = LockMap();
  if (!map)
    return;
  if (pixels) {
    unsigned long long s = 0;
    int k = 0;
    for (int j = 0; j < 256; j++) {
      s += map[j];
      if (k > 255) {
        map[j] = 255;
        continue;
      }
      const unsigned long long share = s * 255 / pixels;
      const int h = share > 255 ? 255 : (int)share;
      while (k < 255) {
        if (target[k] == 0) {
          k++;
          continue;
        }
        if (target[k] >= h || std::abs(h - target[k + 1]) > std::abs(h - target[k]))
          break;
        k++;
      }
      map[j] = (DWORD)k;
      k++;
    }
  }
  GlobalUnlock(TuneAutoMapBlock);
}

LONG TuneAutoTonalBuild(const BYTE FAR *target) {
  DWORD n = 0;
  const short r = TuneEdgeHistogram(&n, kEdgeThreshold);
  if (r < 0)
    return r;
  if (n == 0)
    return 0;
  TuneEqualizeToTarget(n, target);
  return (LONG)n;
}

short TuneAutoTonalApply(WORD progressText, WORD label, LPTUNECONTEXT context) {
  short width, height, bytes;
  short r = BufGetSize(context->image, &width, &height, &bytes);
  if (r < 0)
    return r;
  if (bytes != 1 && bytes != 3)
    return TUNE_ERR_INVALID;
  const BOOL rgb = bytes == 3;
  DWORD map[256];
  DWORD *m = LockMap();
  if (!m)
    return TUNE_ERR_NOMEM;
  std::memcpy(map, m, sizeof map);
  GlobalUnlock(TuneAutoMapBlock);
  HGLOBAL scaleBlock = 0;
  LPBYTE scale = nullptr;
  if (rgb) {
    scaleBlock = GlobalAlloc(GMEM_MOVEABLE, 65536UL);
    scale = scaleBlock ? (LPBYTE)GlobalLock(scaleBlock) : nullptr;
    if (!scale) {
      if (scaleBlock)
        GlobalFree(scaleBlock);
      return TUNE_ERR_NOMEM;
    }
    for (int l = 0; l < 256; l++)
      BuildScaleRow(scale + 256 * l, l, (int)map[l]);
  }
  short target = BufCreate(rgb ? 24 : 8, width, height, 1, 4, 0);
  r = target > 0 ? ApplyRows(context->image, target, width, height, rgb, map, scale, progressText) : target;
  if (scaleBlock) {
    GlobalUnlock(scaleBlock);
    GlobalFree(scaleBlock);
  }
  if (r < 0) {
    if (target > 0)
      BufFree(target);
    return r;
  }
  WORD modified = 1;
  BufTag(target, 1, &modified);
  if (context->image == TuneContext.image)
    EditReplaceImage(target, label);
  else
    context->image = target;
  return target;
}

/* Esc and an image of one row end the command silently; an unreadable
 * row, a buffer that cannot be had and the other failures are shown as
 * in every Tune command. */
short TuneAutoTonal(void) {
  HWND view = ViewActiveWindow();
  if (!view || !IsWindow(view) || IsIconic(view))
    return 0;
  const short type = ViewGetDocType(view);
  if (type == DOC_BW || ((type == DOC_INDEXED || type == DOC_INDEXED16) && ViewGetInfo(view, 10) > 0)) {
    MessageBeep(MB_ICONHAND);
    return 0;
  }
  short r = GetTuneContext(view, &TuneContext);
  if (r < 0)
    return r;
  if (!TuneAutoTonalAlloc())
    return TUNE_ERR_NOMEM;
  DocUndoSetState(1);
  LONG n = TuneAutoTonalBuild(TuneAutoTarget);
  r = n < 0 ? (short)n : n > 0 ? TuneAutoTonalApply(kAutoText, kAutoLabel, &TuneContext) : 0;
  TuneAutoTonalFree();
  if (r == TUNE_ERR_TOOSMALL || r == TUNE_ERR_CANCEL || r >= 0)
    return 0;
  ErrShowCode(view, r, 0, 0);
  return r;
}
