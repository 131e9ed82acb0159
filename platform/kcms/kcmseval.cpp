/* _KCMEVALUATEXFORM: pixel layouts to the colour engine's formats.
 *
 * Three channels at consecutive addresses are RGB, at falling addresses
 * BGR; four at consecutive addresses are CMYK with 255 for no ink (the
 * engine's reversed CMYK). A pixel stride beyond the channels is extra
 * bytes the engine steps over and leaves as they are, and line strides go
 * to the engine as they are, so one call converts a whole strip. Any other
 * arrangement (separate planes, channels in another order) goes through an
 * interleaved scratch line: gathered before, scattered after. Input that
 * overlaps the output in another arrangement is copied first, so that
 * conversion in place is always safe.
 *
 * The engine's transforms are made at the first evaluation of each pair
 * of formats and kept until the transform is deactivated: intent
 * perceptual, no flags, as ImageCms builds them; a proof sequence shows
 * its press on the monitor through the engine's soft proofing, as
 * ImageCms builds a proof transform. */
#include "internal.h"

#include <algorithm>
#include <cstring>

namespace kcms {

namespace {

int Channels(int space) {
  switch (space) {
  case KCM_SPACE_RGB: return 3;
  case KCM_SPACE_CMYK: return 4;
  default: return 0;
  }
}

cmsUInt32Number PackedFormat(int channels) { return channels == 3 ? TYPE_RGB_8 : TYPE_CMYK_8_REV; }

/* The engine's format of an interleaved side, 0 when the side must go
 * through the scratch line; *base gets its first byte. */
cmsUInt32Number InterleavedFormat(const KCMLAYOUT &l, BYTE **base) {
  long extra = l.pixelStride - l.channels;
  if (extra < 0 || extra > 7)
    return 0;
  const KCMCHANNEL *ch = l.channel;
  if (l.channels == 3) {
    if (ch[1].data == ch[0].data + 1 && ch[2].data == ch[0].data + 2) {
      *base = ch[0].data;
      return TYPE_RGB_8 | EXTRA_SH(extra);
    }
    if (ch[1].data == ch[0].data - 1 && ch[2].data == ch[0].data - 2) {
      *base = ch[2].data;
      return extra ? (COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | BYTES_SH(1) | EXTRA_SH(extra) | DOSWAP_SH(1) |
                      SWAPFIRST_SH(1))
                   : TYPE_BGR_8;
    }
    return 0;
  }
  for (int i = 1; i < 4; i++)
    if (ch[i].data != ch[0].data + i)
      return 0;
  *base = ch[0].data;
  return TYPE_CMYK_8_REV | EXTRA_SH(extra);
}

/* The bytes a side touches. */
void Extent(const KCMLAYOUT &l, const BYTE **lo, const BYTE **hi) {
  long long minOff = 0, maxOff = 0;
  long long lineSpan = (long long)(l.lineCount - 1) * l.lineStride;
  long long pixSpan = (long long)(l.pixelsPerLine - 1) * l.pixelStride;
  minOff = std::min(0LL, lineSpan) + std::min(0LL, pixSpan);
  maxOff = std::max(0LL, lineSpan) + std::max(0LL, pixSpan);
  const BYTE *a = l.channel[0].data, *b = l.channel[0].data;
  for (int i = 1; i < l.channels; i++) {
    a = std::min<const BYTE *>(a, l.channel[i].data);
    b = std::max<const BYTE *>(b, l.channel[i].data);
  }
  *lo = a + minOff;
  *hi = b + maxOff + 1;
}

bool Overlap(const KCMLAYOUT &a, const KCMLAYOUT &b) {
  const BYTE *a0, *a1, *b0, *b1;
  Extent(a, &a0, &a1);
  Extent(b, &b0, &b1);
  return a0 < b1 && b0 < a1;
}

bool SameArrangement(const KCMLAYOUT &a, const KCMLAYOUT &b) {
  if (a.channels != b.channels || a.pixelStride != b.pixelStride || a.lineStride != b.lineStride)
    return false;
  for (int i = 0; i < a.channels; i++)
    if (a.channel[i].data != b.channel[i].data)
      return false;
  return true;
}

void Gather(const KCMLAYOUT &l, long line, BYTE *dst) {
  for (int c = 0; c < l.channels; c++) {
    const BYTE *s = l.channel[c].data + (long long)line * l.lineStride;
    BYTE *d = dst + c;
    for (long p = 0; p < l.pixelsPerLine; p++, s += l.pixelStride, d += l.channels)
      *d = *s;
  }
}

void Scatter(const BYTE *src, const KCMLAYOUT &l, long line) {
  for (int c = 0; c < l.channels; c++) {
    BYTE *d = l.channel[c].data + (long long)line * l.lineStride;
    const BYTE *s = src + c;
    for (long p = 0; p < l.pixelsPerLine; p++, d += l.pixelStride, s += l.channels)
      *d = *s;
  }
}

bool ValidLayout(const KCMLAYOUT &l, int channels) {
  if (l.sampleType != KCM_SAMPLE_8 || l.bitsPerSample != 8 || l.channels != channels || l.pixelStride < 1 ||
      l.lineCount < 0 || l.pixelsPerLine < 0)
    return false;
  for (int i = 0; i < l.channels; i++)
    if (!l.channel[i].data)
      return false;
  return true;
}

cmsHTRANSFORM Engine(Xform &x, cmsUInt32Number inFmt, cmsUInt32Number outFmt) {
  auto key = std::make_pair(inFmt, outFmt);
  auto it = x.engines.find(key);
  if (it != x.engines.end())
    return it->second;
  ClearEngineMessage();
  cmsHTRANSFORM t = nullptr;
  const Step &last = x.steps.back();
  if (last.device->deviceClass == KCM_CLASS_PROOF) {
    if (x.steps.size() == 2)
      t = cmsCreateProofingTransform(x.steps[0].device->profile->handle, inFmt, last.device->proofOnto->handle,
                                     outFmt, last.device->profile->handle, INTENT_PERCEPTUAL,
                                     INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_SOFTPROOFING);
  } else {
    std::vector<cmsHPROFILE> chain;
    for (const Step &s : x.steps)
      chain.push_back(s.device->profile->handle);
    t = cmsCreateMultiprofileTransform(chain.data(), (cmsUInt32Number)chain.size(), inFmt, outFmt,
                                       INTENT_PERCEPTUAL, 0);
  }
  if (t)
    x.engines[key] = t;
  return t;
}

} // namespace

KCMSTATUS Evaluate(Xform &x, const KCMLAYOUT &in, const KCMLAYOUT &out) {
  if (!x.active)
    return KCM_ERR_NOT_ACTIVE;
  int inCh = Channels(InSpace(x)), outCh = Channels(OutSpace(x));
  if (InSpace(x) == KCM_SPACE_RCS || OutSpace(x) == KCM_SPACE_RCS)
    return KCM_ERR_NOT_EVALUABLE;
  if (!inCh || !outCh || !ValidLayout(in, inCh) || !ValidLayout(out, outCh) || in.lineCount != out.lineCount ||
      in.pixelsPerLine != out.pixelsPerLine)
    return KCM_ERR_BAD_LAYOUT;
  long lines = in.lineCount, width = in.pixelsPerLine;
  if (!lines || !width)
    return KCM_SUCCESS;

  /* Input that the output would overwrite before it is read is copied. */
  KCMLAYOUT src = in;
  std::vector<BYTE> copy;
  if (Overlap(in, out) && !SameArrangement(in, out)) {
    copy.resize((size_t)lines * width * inCh);
    for (long l = 0; l < lines; l++)
      Gather(in, l, copy.data() + (size_t)l * width * inCh);
    src.pixelStride = inCh;
    src.lineStride = width * inCh;
    for (int c = 0; c < inCh; c++)
      src.channel[c].data = copy.data() + c;
  }

  BYTE *inBase = nullptr, *outBase = nullptr;
  cmsUInt32Number inFmt = InterleavedFormat(src, &inBase), outFmt = InterleavedFormat(out, &outBase);
  cmsHTRANSFORM t = Engine(x, inFmt ? inFmt : PackedFormat(inCh), outFmt ? outFmt : PackedFormat(outCh));
  if (!t)
    return KCM_ERR_XFORM;

  if (inFmt && outFmt && (lines == 1 || (src.lineStride >= 0 && out.lineStride >= 0))) {
    cmsDoTransformLineStride(t, inBase, outBase, (cmsUInt32Number)width, (cmsUInt32Number)lines,
                             (cmsUInt32Number)src.lineStride, (cmsUInt32Number)out.lineStride, 0, 0);
    return KCM_SUCCESS;
  }
  std::vector<BYTE> inLine(inFmt ? 0 : (size_t)width * inCh), outLine(outFmt ? 0 : (size_t)width * outCh);
  for (long l = 0; l < lines; l++) {
    const BYTE *s = inFmt ? inBase + (long long)l * src.lineStride : inLine.data();
    BYTE *d = outFmt ? outBase + (long long)l * out.lineStride : outLine.data();
    if (!inFmt)
      Gather(src, l, inLine.data());
    cmsDoTransform(t, s, d, (cmsUInt32Number)width);
    if (!outFmt)
      Scatter(outLine.data(), out, l);
  }
  return KCM_SUCCESS;
}

} // namespace kcms
