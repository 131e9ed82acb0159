/* RGB to CMYK and CMYK to RGB through the colour kit, a strip at a time:
 * the configured transform is taken and activated once, evaluated once per
 * strip through pixel layouts, and deactivated and freed on every path.
 * Every kit result is checked: a failure shows message 730 with the kit's
 * text, fills the destination with 255 (no ink, or white) and ends the
 * conversion with -10, so that no stale bytes pass as a finished image. */
#include "convint.h"

#include "cmstable.h"
#include "doc.h"
#include "halftone.h"
#include "msgbox.h"
#include "rowops.h"

namespace {

// Describes interleaved 8-bit samples: channel c starts c bytes into the first pixel and repeats
// every pixelStride bytes. The layout only points into the caller's memory, so the strip must stay
// locked and the staging block allocated until the evaluation is over.
KCMLAYOUT Layout(LONG channels, LONG pixelStride, LONG lineStride, LONG lines, LONG perLine, LPBYTE first) {
  KCMLAYOUT l{};
  l.sampleType = KCM_SAMPLE_8, l.channels = channels, l.bitsPerSample = 8;
  l.pixelStride = pixelStride, l.lineStride = lineStride, l.lineCount = lines, l.pixelsPerLine = perLine;
  for (LONG c = 0; c < channels; c++)
    l.channel[c].data = first + c;
  return l;
}

/* The transform of one conversion: taken on first use, released once. */
struct KitXform {
  KCMXFORM x = 0;
  bool active = false;
  KCMSTATUS failed = KCM_SUCCESS;
  KCMSTATUS Activate() {
    // A missing handle becomes an error code instead of a kit call, so callers can check one
    // status for both cases.
    KCMSTATUS r = x ? _KCMACTIVATEXFORM(x) : KCM_ERR_BAD_HANDLE;
    active = r == KCM_SUCCESS;
    return r;
  }
  KCMSTATUS Evaluate(const KCMLAYOUT &in, const KCMLAYOUT &out) {
    KCMSTATUS r = active ? _KCMEVALUATEXFORM(x, &in, &out) : KCM_ERR_NOT_ACTIVE;
    if (r != KCM_SUCCESS)
      failed = r;
    return r;
  }
  // Deactivation comes before the handle is freed. Since the destructor does this, every return
  // from a conversion releases the transform.
  ~KitXform() {
    if (active)
      _KCMDEACTIVATEXFORM(x);
    if (x)
      _KCMFREEXFORM(x);
  }
};

// Default tables count as no adjustment, so the extra pass over the inks is skipped for them.
bool InksAdjusted() { return InkTables && InkTablesStamp != INK_DEFAULT_STAMP; }

/* Message 730 with the kit's text; the conversion then ends with -10. */
short KitFailed(KCMSTATUS code) {
  char text[KCM_TEXT_BYTES] = "";
  _KCMGETERRORTEXT(code, text);
  MsgBoxById(0, CONV_MSG_KIT, (LPARAM)(LPSTR)text, 0);
  return CONV_ERR_KIT;
}

/* The staging block, provided the reserve can also be had. */
HGLOBAL Staging(LPBYTE *p) {
  // The reserve is only a probe: it is freed at once, and the staging block is requested only if
  // the probe succeeded. Callers see 0 for either failure.
  HGLOBAL reserve = GlobalAlloc(GMEM_MOVEABLE, CONV_RESERVE_BYTES);
  if (!reserve)
    return 0;
  GlobalFree(reserve);
  return ConvAllocBlock(CONV_STAGING_BYTES, p);
}

void FillBlank(short buffer) {
  const BYTE blank[4] = {255, 255, 255, 255};
  BufFill(buffer, blank);
}

} // namespace

// Writes into an existing CMYK buffer of the same size and returns 1 or a negative code. Once the
// rows are open, any failure, Esc included, leaves dest filled with 255.
short ConvRgbToCmykImage(short source, short dest, BOOL progress) {
  short width = BufGetInfo(source, 1), height = BufGetInfo(source, 2);
  short perStrip = BufGetInfo(source, 8);
  WORD srcStride = (WORD)BufGetInfo(source, 10);
  LPBYTE staging = nullptr;
  HGLOBAL block = Staging(&staging);
  if (!block || width <= 0 || perStrip <= 0) {
    ConvFreeBlock(block);
    return block ? (short)CONV_ERR_INVALID : (short)CONV_ERR_NOMEM;
  }
  ROWCURSOR out;
  short r = BufOpenRows(dest, 0, BUF_WRITEONLY, -1, &out);
  if (r < 0) {
    ConvFreeBlock(block);
    return r;
  }
  if (progress)
    ProgressBegin(MAKEINTRESOURCE(CONV_TEXT_CMYK), height, TRUE);
  KitXform kit;
  KCMSTATUS kr = KCM_SUCCESS;
  r = 1;
  for (short first = 0; first < height && r > 0; first = (short)(first + perStrip)) {
    // The last strip may be shorter: 100 rows at 40 per strip run as 40, 40 and 20.
    short rows = (short)(height - first < perStrip ? height - first : perStrip);
    short strip = (short)(first / perStrip);
    LPBYTE in = BufLockStrip(source, strip, BUF_READ);
    if (BufLockError(in)) {
      r = CONV_ERR_READ;
      break;
    }
    // The first strip fetches the transform and activates it; later strips find it active and go
    // straight to the evaluation. A failure in any step leaves kr set, which skips the evaluation
    // and ends the loop below.
    if (!kit.x && (kit.x = CmsGetOutputXform(TRUE)) == 0)
      kr = KCM_ERR_BAD_HANDLE;
    else if (!kit.active)
      kr = kit.Activate();
    if (kr == KCM_SUCCESS)
      kr = kit.Evaluate(Layout(3, 3, srcStride, rows, width, in), Layout(4, 4, 4L * width, rows, width, staging));
    // Unlocked before kr is tested, so a kit failure does not leave the strip locked.
    BufUnlockStrip(source, strip);
    if (kr != KCM_SUCCESS) {
      r = CONV_ERR_KIT;
      break;
    }
    // In this direction the ink tables work on the kit's output; ConvCmykToRgbImage applies its
    // ink pass before the kit.
    if (InksAdjusted())
      ColorApplyInkRow(staging, (DWORD)width * rows);
    for (short i = 0; i < rows && r > 0; i++) {
      // The staging rows are packed at 4 * width bytes and copied one by one to rows found by
      // number, so the two buffers need not share a strip height or row stride.
      LPBYTE d = BufSeekRow(&out, (short)(first + i));
      if (!d)
        r = CONV_ERR_READ;
      else
        MemCopyFar(d, staging + 4L * width * i, (WORD)(4 * width));
      if (r > 0 && progress && ProgressStep(first + i))
        r = CONV_CANCELLED;
    }
  }
  BufCloseRows(&out);
  if (progress)
    ProgressEnd(TRUE);
  ConvFreeBlock(block);
  // Done after the cursor is closed. The kit's message follows only when the meter is down and the
  // block is freed.
  if (r < 0)
    FillBlank(dest);
  if (r == CONV_ERR_KIT)
    return KitFailed(kr);
  return r;
}

short ConvRgbToCmykDocument(short doc) {
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  if (r >= 0) {
    short result = DocCreateWithBuffer(32, f.width, f.height, 1, 4, 0, f.xRes, f.yRes, 0, DOC_CMYK);
    r = result;
    if (result > 0) {
      // The result is recorded in the frame before the conversion, so ConvFrameEnd knows of it
      // when the conversion fails.
      f.result = result;
      f.image = DocGetAttr(result, 16);
      r = ConvRgbToCmykImage(f.source, f.image, TRUE);
    }
  }
  return ConvFrameEnd(f, r, 0);
}

short ConvCmykToRgbImage(short doc) {
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  if (r < 0)
    return ConvFrameEnd(f, r, 0);
  short result = DocCreateWithBuffer(24, f.width, f.height, 1, 4, 0, f.xRes, f.yRes, 0, DOC_RGB);
  if (result < 0)
    return ConvFrameEnd(f, result, 0);
  f.result = result;
  f.image = DocGetAttr(result, 16);
  short strips = BufGetInfo(f.image, 7), perStrip = BufGetInfo(f.image, 8);
  WORD dstStride = (WORD)BufGetInfo(f.image, 10), srcStride = (WORD)BufGetInfo(f.source, 10);
  /* The source's own strips, read in order into each destination strip. */
  HTSTRIPPLACE place{};
  const short srcLast = (short)(BufGetInfo(f.source, 7) - 1), srcPerStrip = BufGetInfo(f.source, 8);
  const DWORD srcStripBytes = (DWORD)srcStride * srcPerStrip;
  LPBYTE staging = nullptr;
  // One destination strip's worth of source rows has to fit the staging block. If it does not, no
  // allocation is tried and the result is the same CONV_ERR_NOMEM as for lack of memory.
  HGLOBAL block = (DWORD)srcStride * perStrip <= CONV_STAGING_BYTES ? Staging(&staging) : 0;
  r = block ? 1 : CONV_ERR_NOMEM;
  KitXform kit;
  KCMSTATUS kr = KCM_SUCCESS;
  if (r > 0)
    ConvFrameMeter(f, CONV_TEXT_RGB, strips);
  for (short s = 0; s < strips && r > 0; s++) {
    short first = (short)(s * perStrip);
    short rows = (short)(f.height - first < perStrip ? f.height - first : perStrip);
    // The strips of the two images may be divided differently, so the rows for one destination
    // strip are gathered into staging. place carries the reading position from call to call, which
    // is why it is cleared only once and the strips must be taken in order.
    r = HtCopyStripRows(staging, f.source, srcLast, srcPerStrip, srcStripBytes, srcStride, rows, &place);
    if (r < 0)
      break;
    LPBYTE out = BufLockStrip(f.image, s, BUF_READWRITE);
    if (BufLockError(out)) {
      r = CONV_ERR_READ;
      break;
    }
    if (!kit.x)
      kr = _KCMGETCONFIGUREDXFORM(KCM_KIND_OUTPUT_TO_STORAGE, CmsDeviceSlots.cmyk, &kit.x);
    if (kr == KCM_SUCCESS && !kit.active)
      kr = kit.Activate();
    if (kr == KCM_SUCCESS) {
      // The inks are changed in the staging copy, so the source's own strips keep their values.
      if (InksAdjusted())
        ColorApplyInkBuffer(staging, (DWORD)srcStride * rows);
      kr = kit.Evaluate(Layout(4, 4, srcStride, rows, f.width, staging), Layout(3, 3, dstStride, rows, f.width, out));
    }
    BufUnlockStrip(f.image, s);
    if (kr != KCM_SUCCESS)
      r = CONV_ERR_KIT;
    else if (ProgressStep(s))
      r = CONV_CANCELLED;
  }
  ConvFreeBlock(block);
  if (r == CONV_ERR_KIT) {
    FillBlank(f.image);
    KitFailed(kr);
  }
  return ConvFrameEnd(f, r, 0);
}
