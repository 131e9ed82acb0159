/* KF2XU: the compression unit's interface. It matches pixel formats and
 * sampling layouts, keeps a cache of built tables across sessions, and
 * codes chunks of whole MCUs: colour routine, transform and quantisation,
 * entropy coding, restart markers. */
#include "xustate.h"

#include <cstring>

// Codes and decodes image tiles chunk by chunk, with the single global gXu holding the state
// between calls, so one image in one direction is in progress at a time. An image init matches the
// formats, derives the MCU geometry and fills the table cache. A tile init then resets the
// predictions and counters and starts the entropy coder, and each chunk call handles mcusPerChunk
// MCUs. The calls must come in that order, because the chunk routines use the slots and counters
// without checking them. Cached tables outlive an image until another image's tables displace them
// or JEPXUDEALLOCATION frees them.
XuUnit gXu;

// Row order must follow XuPixel, since the matching index is stored as the pixel format and also
// selects the entry of kPixelBytes.
static const WORD kPixelKeys[5][8] = {
    {5, 5, 5, 0, 0, 0, 1, 0}, {8, 8, 8, 0, 0, 0, 0, 0}, {8, 8, 8, 0, 0, 0, 8, 0},
    {8, 0, 0, 0, 0, 0, 0, 0}, {8, 8, 8, 8, 0, 0, 0, 0}};
static const int kPixelBytes[5] = {2, 3, 4, 1, 4};
// Rows follow XuSampling: four horizontal factors, then four vertical ones, with 0 for an absent
// component.
static const WORD kSamplingKeys[6][8] = {
    {2, 1, 1, 0, 1, 1, 1, 0}, {2, 1, 1, 0, 2, 1, 1, 0}, {1, 1, 1, 0, 1, 1, 1, 0},
    {1, 0, 0, 0, 1, 0, 0, 0}, {2, 1, 1, 2, 2, 1, 1, 2}, {1, 1, 1, 1, 1, 1, 1, 1}};
static const int kSamplingComponents[6] = {3, 3, 3, 1, 4, 4};

// Relies on the enum order: the three colour formats come first in XuPixel and the three YCC
// layouts first in XuSampling.
static bool Supported(int pixel, int sampling) {
  if (pixel <= XU_BGR32)
    return sampling <= XU_YCC11;
  if (pixel == XU_GRAY8)
    return sampling == XU_GRAY;
  return sampling == XU_CMYK22 || sampling == XU_CMYK11;
}

static short Match(WORD layout, const WORD *pixelKey, WORD model, const WORD *samplingKey, int *pixel, int *sampling) {
  if (layout > 2)
    return JEPERR_LAYOUT;
  // Layout 0 searches all five formats, layout 1 accepts only gray and layout 2 only CMYK.
  int firstP = layout == 0 ? 0 : layout == 1 ? 3 : 4, lastP = layout == 0 ? 4 : firstP;
  *pixel = -1;
  for (int i = firstP; i <= lastP && *pixel < 0; i++)
    if (std::memcmp(kPixelKeys[i], pixelKey, sizeof kPixelKeys[i]) == 0)
      *pixel = i;
  if (*pixel < 0)
    return JEPERR_PIXELFORMAT;
  if (model != 0 && model != 1 && model != 3 && model != XU_MODEL_YCCK)
    return JEPERR_MODEL;
  // Model 1 admits only the gray layout and YCCK only the two four-component ones. Other models
  // search all six, so an unsuitable pairing can still match here and is left to Supported.
  int firstS = model == 1 ? 3 : model == XU_MODEL_YCCK ? XU_CMYK22 : 0, lastS = model == 1 ? 3 : 5;
  *sampling = -1;
  for (int i = firstS; i <= lastS && *sampling < 0; i++)
    if (std::memcmp(kSamplingKeys[i], samplingKey, sizeof kSamplingKeys[i]) == 0)
      *sampling = i;
  if (*sampling < 0)
    return JEPERR_SAMPLING;
  return JEP_OK;
}

// A known but unsupported pairing is not an error: it returns JEP_OK with an answer of 0. When
// matching fails, *answer is left untouched.
extern "C" short FAR PASCAL JEPXUCAPABILITY(WORD, WORD layout, const WORD FAR *pixelKey, WORD model,
                                            const WORD FAR *samplingKey, LPWORD answer) {
  int pixel, sampling;
  short rc = Match(layout, pixelKey, model, samplingKey, &pixel, &sampling);
  if (rc)
    return rc;
  *answer = Supported(pixel, sampling) ? XU_MAX_MCUS : 0;
  return JEP_OK;
}

/* ---- table cache ---- */

static void FreeSlot(XuCacheSlot &s) {
  XUJEPFREEMEM(s.copy);
  XUJEPFREEMEM(s.encForm);
  XUJEPFREEMEM(s.decForm);
  // Clearing the slot makes copy null, which marks it free, and drops the form pointers so that
  // BuildForm builds them anew.
  s = XuCacheSlot{};
}

/* The form of one slot for this direction: 0, -396, or the kind's table
 * code when the code lengths do not fit the code space. */
static short BuildForm(int kind, XuCacheSlot &s, bool compress, short badTable) {
  // A reference, so the assignments below land in the slot. One slot can hold both forms, each
  // built when its direction first needs it.
  void *&form = compress ? s.encForm : s.decForm;
  if (form)
    return JEP_OK;
  if (kind != JEPTABLE_QUANT && !XuHuffmanFits(s.copy))
    return badTable;
  if (kind == JEPTABLE_QUANT) {
    // 256 bytes is the size of XuQuantDec (two arrays of 64 16-bit values); XuQuantEnc needs half
    // of that.
    form = XUJEPALLOCMEM(256);
    if (form && compress)
      XuBuildQuantEnc(s.copy, static_cast<XuQuantEnc *>(form));
    else if (form)
      XuBuildQuantDec(s.copy, static_cast<XuQuantDec *>(form));
  } else if (compress) {
    form = XUJEPALLOCMEM(sizeof(XuHuffEnc));
    if (form)
      XuBuildHuffEnc(s.copy, static_cast<XuHuffEnc *>(form));
  } else {
    // The first-level width is not stored with the entries, so 11 for DC and 10 for AC must equal
    // the widths JEPXUDECOMPRESSBUFF puts into XuHuffDec.
    form = XuBuildHuffDec(s.copy, kind == JEPTABLE_DC ? 11 : 10);
  }
  return form ? JEP_OK : JEPERR_NOMEMORY;
}

/* Brings the cache of one kind in line with the frame's tables. */
static short CacheTables(int kind, const BYTE *const *sources, int *slotOf, bool compress) {
  int n = gXu.components;
  XuCacheSlot *slots = gXu.cache[kind];
  short failure = kind == JEPTABLE_QUANT ? JEPERR_QTABLE : kind == JEPTABLE_DC ? JEPERR_DCTABLE : JEPERR_ACTABLE;
  WORD sizes[4];
  // All sources are checked and sized before any slot changes, so a missing table leaves this
  // kind's cache as it was.
  for (int c = 0; c < n; c++) {
    if (!sources[c])
      return failure;
    short rc = JepTableBytes(kind, sources[c], &sizes[c]);
    if (rc)
      return rc;
  }
  auto same = [&](const XuCacheSlot &s, int c) {
    return s.copy && s.size == sizes[c] && XUJEPMEMCOMP(s.copy, sources[c], sizes[c]) == JEP_OK;
  };
  // Evicting unused tables first guarantees a free slot below: there are at most four components,
  // and the slots left hold distinct tables in use. With A and B cached and A, C, C wanted, B is
  // freed, C takes its slot once, and slotOf becomes 0, 1, 1.
  for (int i = 0; i < 4; i++) {
    bool used = false;
    for (int c = 0; c < n && !used; c++)
      used = same(slots[i], c);
    if (!used && slots[i].copy)
      FreeSlot(slots[i]);
  }
  for (int c = 0; c < n; c++) {
    int found = -1;
    for (int i = 0; i < 4 && found < 0; i++)
      if (same(slots[i], c))
        found = i;
    if (found < 0) {
      for (int i = 0; i < 4 && found < 0; i++)
        if (!slots[i].copy)
          found = i;
      XuCacheSlot &s = slots[found];
      s.copy = static_cast<BYTE *>(XUJEPALLOCMEM(sizes[c]));
      if (!s.copy)
        return JEPERR_NOMEMORY;
      s.size = sizes[c];
      XUJEPMEMCOPY(s.copy, sources[c], sizes[c]);
    }
    short rc = BuildForm(kind, slots[found], compress, failure);
    if (rc) {
      // Drops the whole slot, including a form built for the other direction, so no slot stays
      // cached without the form just asked for.
      FreeSlot(slots[found]);
      return rc;
    }
    slotOf[c] = found;
  }
  return JEP_OK;
}

extern "C" short FAR PASCAL JEPXUDEALLOCATION(void) {
  for (int kind = 0; kind < 3; kind++)
    for (int i = 0; i < 4; i++)
      if (gXu.cache[kind][i].copy)
        FreeSlot(gXu.cache[kind][i]);
  return JEP_OK;
}

/* ---- image and tile init ---- */

static short ImageInit(const XuFrame *frame, bool compress) {
  if (!frame || (compress && frame->colourModel == XU_MODEL_YCCK))
    return JEPERR_UNSUPPORTED;
  gXu.frame = *frame;
  std::memcpy(gXu.pixelKey, frame->pixelKey, sizeof gXu.pixelKey);
  std::memcpy(gXu.samplingKey, frame->samplingKey, sizeof gXu.samplingKey);
  int pixel, sampling;
  short rc = Match(frame->pixelLayout, gXu.pixelKey, frame->colourModel, gXu.samplingKey, &pixel, &sampling);
  if (rc)
    return rc;
  if (!Supported(pixel, sampling))
    return JEPERR_UNSUPPORTED;
  gXu.pixel = pixel;
  gXu.sampling = sampling;
  gXu.ycck = frame->colourModel == XU_MODEL_YCCK;
  gXu.bytesPerPixel = kPixelBytes[pixel];
  gXu.components = kSamplingComponents[sampling];
  // The largest factors set the MCU size. Factors 2,1,1 both ways give 4 + 1 + 1 = 6 blocks and a
  // 16 x 16 MCU; XU_CMYK22 gives 4 + 1 + 1 + 4 = 10, which fills gXu.block.
  int maxH = 1, maxV = 1;
  gXu.blocks = 0;
  for (int c = 0; c < gXu.components; c++) {
    gXu.h[c] = gXu.samplingKey[c];
    gXu.v[c] = gXu.samplingKey[4 + c];
    gXu.blocksPer[c] = gXu.h[c] * gXu.v[c];
    gXu.blocks += gXu.blocksPer[c];
    maxH = gXu.h[c] > maxH ? gXu.h[c] : maxH;
    maxV = gXu.v[c] > maxV ? gXu.v[c] : maxV;
  }
  gXu.mcuW = 8 * maxH;
  gXu.mcuH = 8 * maxV;
  gXu.compress = compress;
  // Nulls in.p, so the first tile of an image cannot ask XuInStart to keep input left from an
  // earlier image.
  gXu.in = XuIn{};
  if ((rc = CacheTables(JEPTABLE_QUANT, frame->quant, gXu.quantSlot, compress)) != 0 ||
      (rc = CacheTables(JEPTABLE_DC, frame->dc, gXu.dcSlot, compress)) != 0 ||
      (rc = CacheTables(JEPTABLE_AC, frame->ac, gXu.acSlot, compress)) != 0)
    return rc;
  XuColourInit();
  XuSelectKernels();
  return JEP_OK;
}

static void TileCounters(void) {
  for (int c = 0; c < 4; c++)
    gXu.prediction[c] = 0;
  gXu.restartLeft = gXu.frame.restartInterval;
  gXu.restartNumber = 0;
  gXu.chunksLeft = gXu.frame.chunksPerTile;
  gXu.mcusLeftInTile = (long)gXu.frame.chunksPerTile * gXu.frame.mcusPerChunk;
}

extern "C" short FAR PASCAL JEPXUCOMPRESSIMAGEINIT(const XuFrame FAR *frame) { return ImageInit(frame, true); }

extern "C" short FAR PASCAL JEPXUDECOMPRESSIMAGEINIT(const XuFrame FAR *frame) { return ImageInit(frame, false); }

extern "C" short FAR PASCAL JEPXUCOMPRESSTILEINIT(void) {
  XuOutStart();
  TileCounters();
  return gXu.out.status;
}

extern "C" short FAR PASCAL JEPXUDECOMPRESSTILEINIT(void) {
  // Input is kept only when tiles are not positioned and an earlier start has already set in.p.
  XuInStart(!gXu.frame.tilesPositioned && gXu.in.p);
  TileCounters();
  return gXu.in.status;
}

/* Restart bookkeeping after an MCU; no marker follows a tile's last MCU. */
static bool RestartDue(void) {
  gXu.mcusLeftInTile--;
  // Interval 0 disables restarts. With interval 4 and 8 MCUs in the tile, a restart is due after
  // MCU 4 but not after MCU 8, where mcusLeftInTile has reached 0.
  if (gXu.frame.restartInterval == 0 || --gXu.restartLeft > 0)
    return false;
  gXu.restartLeft = gXu.frame.restartInterval;
  if (gXu.mcusLeftInTile <= 0)
    return false;
  // DC values are coded as differences, so coder and decoder must both return to 0 at the same
  // MCU.
  for (int c = 0; c < 4; c++)
    gXu.prediction[c] = 0;
  return true;
}

/* ---- chunks ---- */

extern "C" short FAR PASCAL JEPXUCOMPRESSBUFF(WORD pixels, WORD rows, LPBYTE FAR *rowPtrs) {
  // A local copy, because the pointers advance MCU by MCU and the caller's array must stay
  // unchanged. mcuH is at most 16, which bounds the array.
  LPBYTE ptrs[16];
  int r = rows > gXu.mcuH ? gXu.mcuH : rows;
  for (int i = 0; i < r; i++)
    ptrs[i] = rowPtrs[i];
  int n = pixels, step = gXu.bytesPerPixel * gXu.mcuW;
  const XuQuantEnc *q[4];
  const XuHuffEnc *dc[4], *ac[4];
  for (int c = 0; c < gXu.components; c++) {
    q[c] = static_cast<const XuQuantEnc *>(gXu.cache[JEPTABLE_QUANT][gXu.quantSlot[c]].encForm);
    dc[c] = static_cast<const XuHuffEnc *>(gXu.cache[JEPTABLE_DC][gXu.dcSlot[c]].encForm);
    ac[c] = static_cast<const XuHuffEnc *>(gXu.cache[JEPTABLE_AC][gXu.acSlot[c]].encForm);
  }
  int16_t coded[64];
  // The full MCU count is coded even past the visible pixels. With 20 pixels, 16-wide MCUs and
  // three MCUs, w is 16, 4 and 0.
  for (int m = 0; m < gXu.frame.mcusPerChunk; m++) {
    int w = n < gXu.mcuW ? n : gXu.mcuW;
    XuEncodeMcu(ptrs, w, r);
    int b = 0;
    for (int c = 0; c < gXu.components; c++)
      for (int k = 0; k < gXu.blocksPer[c]; k++, b++) {
        gXuKernels.forward(gXu.block[b], q[c], coded);
        XuEncodeBlock(coded, &gXu.prediction[c], dc[c], ac[c]);
      }
    if (RestartDue()) {
      // The number is passed before it advances, so a tile's markers count from 0 to 7 and wrap.
      XuRestartMarker(gXu.restartNumber);
      gXu.restartNumber = (gXu.restartNumber + 1) & 7;
    }
    if (n > gXu.mcuW) {
      for (int i = 0; i < r; i++)
        ptrs[i] += step;
      n -= gXu.mcuW;
    } else {
      n = 0;
    }
  }
  // The tile's last chunk also ends its entropy-coded output, so the status returned below covers
  // that step too.
  if (--gXu.chunksLeft == 0)
    XuOutEndTile();
  return gXu.out.status;
}

extern "C" short FAR PASCAL JEPXUDECOMPRESSBUFF(const WORD FAR *rect, LPBYTE FAR *rowPtrs) {
  const XuQuantDec *q[4];
  XuHuffDec dc[4], ac[4];
  for (int c = 0; c < gXu.components; c++) {
    q[c] = static_cast<const XuQuantDec *>(gXu.cache[JEPTABLE_QUANT][gXu.quantSlot[c]].decForm);
    dc[c] = {11, static_cast<WORD *>(gXu.cache[JEPTABLE_DC][gXu.dcSlot[c]].decForm)};
    ac[c] = {10, static_cast<WORD *>(gXu.cache[JEPTABLE_AC][gXu.acSlot[c]].decForm)};
  }
  // The rectangle is inclusive and relative to the chunk; left > right or top > bottom means no
  // pixels are wanted.
  int left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
  bool any = left <= right && top <= bottom;
  if (bottom > gXu.mcuH - 1)
    bottom = gXu.mcuH - 1;
  LPBYTE ptrs[16];
  alignas(16) int32_t coef[64];
  for (int m = 0; m < gXu.frame.mcusPerChunk; m++) {
    // Clips the rectangle to this MCU. For columns 10..20 and 16-wide MCUs, the first gives its
    // columns 10..15 and the second its columns 0..4, written 6 pixels into the output rows.
    int mx0 = m * gXu.mcuW, mx1 = mx0 + gXu.mcuW - 1;
    int x0 = left > mx0 ? left : mx0, x1 = right < mx1 ? right : mx1;
    bool wanted = any && x0 <= x1;
    int b = 0;
    for (int c = 0; c < gXu.components; c++)
      for (int k = 0; k < gXu.blocksPer[c]; k++, b++) {
        // Unwanted blocks are still entropy-decoded, since the stream position and the DC
        // prediction of later blocks depend on them; only the transform and colour steps are
        // skipped.
        bool dcOnly = XuDecodeBlock(coef, &gXu.prediction[c], dc[c], ac[c], q[c]);
        if (wanted)
          gXuKernels.inverse(coef, dcOnly, gXu.block[b]);
      }
    if (wanted) {
      int rowsWanted = bottom - top + 1;
      for (int i = 0; i < rowsWanted; i++)
        ptrs[i] = rowPtrs[i] + (x0 - left) * gXu.bytesPerPixel;
      XuDecodeMcu(ptrs, x0 - mx0, top, x1 - mx0, bottom);
    }
    if (RestartDue()) {
      XuInRestart();
      gXu.restartNumber = (gXu.restartNumber + 1) & 7;
    }
  }
  gXu.chunksLeft--;
  return gXu.in.status;
}
