/* What the pages are prepared with: the screening dispatchers, which
 * pick the dither or halftone engine by the printer's screen shape, the
 * split of a CMYK image into four plates, and the mirrored and negative
 * copies of Emulsion Down and Negative. */
#include "printjob.h"

#include "print.h"

#include "convert.h"
#include "doc.h"
#include "docrows.h"
#include "halftone.h"
#include "progress.h"
#include "tune.h"

namespace {

short Res(void) {
  return (short)PrintFacts.resX;
}

/* The screen of the plate being printed with CMYK four pages, else the
 * black one; an index outside the plates has none. */
void GrayScreen(short *freq, short *angle) {
  // PrintPagePlates sets PrintJob.plate before each plate's page, which is how the screening
  // called from there finds that plate's frequency and angle.
  short k = PrintLayout.cmykFourPages ? PrintJob.plate : PRINT_PLATE_K;
  // The index reads straight into the freq and angle arrays, so it must lie between the cyan and
  // black plates.
  if (k < PRINT_PLATE_C || k > PRINT_PLATE_K) {
    *freq = *angle = 0;
    return;
  }
  *freq = PrintSettings.screens.freq[k];
  *angle = PrintSettings.screens.angle[k];
}

void Modified(short buffer) {
  WORD one = 1;
  BufTag(buffer, 1, &one);
}

} // namespace

// The fixed shapes go to the dither engines, which get no frequency or angle, so with four pages
// the plates differ there only in their image. Any other shape is passed to the halftone engine
// with the screen from GrayScreen. Callers take a negative result as an error.
short PrintScreenGray(short doc, int width, int height) {
  short w = (short)width, h = (short)height, res = Res();
  switch (short shape = PrintSettings.screens.shape) {
  case PRINT_SHAPE_NONE:
    return DitherGrayToBwForPrint(doc, w, h, res, res, 0);
  case PRINT_SHAPE_DIFFUSION:
    return DitherGrayToBwDiffusedForPrint(doc, w, h, MAKELONG(res, res));
  case PRINT_SHAPE_DISPERSED:
    return DitherGrayToBwForPrint(doc, w, h, res, res, 3);
  default: {
    short freq, angle;
    GrayScreen(&freq, &angle);
    return HtScreenGray(doc, w, h, res, freq, angle, shape, 0, 0);
  }
  }
}

short PrintScreenRgb(short doc, int width, int height) {
  short w = (short)width, h = (short)height, res = Res();
  switch (PrintSettings.screens.shape) {
  case PRINT_SHAPE_NONE:
    return DitherRgbTo8ColorForPrint(doc, w, h, res, res, 0);
  case PRINT_SHAPE_DIFFUSION:
    return DitherRgbTo8ColorDiffused(doc, w, h, MAKELONG(res, res));
  case PRINT_SHAPE_DISPERSED:
    return DitherRgbTo8ColorForPrint(doc, w, h, res, res, 3);
  default:
    return HtScreenRgb(doc, w, h, res);
  }
}

short PrintScreenPlates(short doc, int width, int height) {
  short w = (short)width, h = (short)height, res = Res();
  switch (PrintSettings.screens.shape) {
  case PRINT_SHAPE_NONE:
    return DitherPlates(doc, w, h, res, res, 0);
  case PRINT_SHAPE_DIFFUSION:
    // One function serves the three dithers for plates; -1 asks it for diffusion, where the gray
    // and RGB paths call a separate function.
    return DitherPlates(doc, w, h, res, res, -1);
  case PRINT_SHAPE_DISPERSED:
    return DitherPlates(doc, w, h, res, res, 3);
  default:
    return HtScreenPlates(doc, w, h, res);
  }
}

// Takes a CMYK image apart, four bytes a pixel, into four 8-bit planes attached to a new document
// that has no image of its own. With keep the bytes are copied, without it they are inverted.
// Returns the document or a negative error, with the planes freed on failure.
short PrintSplitCmykPlanes(short doc, BOOL keep) {
  WORKCOPY work{};
  short source = 0;
  short r = DocWorkBegin(&work, doc, -1, &source);
  if (r < 0)
    return r;
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  short w = BufGetInfo(source, 1), h = BufGetInfo(source, 2);
  short planes[4] = {};
  // Stops at the first plane that cannot be made. Those not reached stay 0, so the cleanup at the
  // end can tell what there is to free.
  for (int k = 0; k < 4 && r >= 0; k++)
    r = planes[k] = BufCreate(8, w, h, 1, 4, 0);
  short result = r < 0 ? r : DocCreate(0, d.xRes, d.yRes, 0, DOC_CMYK);
  ROWCURSOR in{}, out[4]{};
  BOOL openIn = FALSE, openOut[4] = {};
  if (result > 0) {
    openIn = BufOpenRows(source, 0, 0, -1, &in) == 1;
    // Each opening is remembered on its own, so that after a partial failure only the cursors
    // really opened are closed.
    for (int k = 0; k < 4; k++)
      openOut[k] = BufOpenRows(planes[k], 0, 2, -1, &out[k]) == 1;
    r = openIn && openOut[0] && openOut[1] && openOut[2] && openOut[3] ? 0 : PRINT_ERR_MEMORY;
  } else {
    r = result;
  }
  if (r >= 0) {
    ProgressBegin(MAKEINTRESOURCE(PRINT_IDS_SPLIT), h, TRUE);
    // XOR with 0 leaves a byte alone and with 255 inverts it: 200 becomes 55.
    BYTE flip = keep ? 0 : 255;
    for (short y = 0; y < h && r >= 0; y++) {
      const BYTE FAR *p = BufSeekRow(&in, y);
      LPBYTE q[4];
      // A missing row in any plane clears p, so the single test below covers the source and the
      // four outputs.
      for (int k = 0; k < 4 && p; k++)
        if (!(q[k] = BufSeekRow(&out[k], y)))
          p = NULL;
      if (!p) {
        r = PRINT_ERR_ROW;
        break;
      }
      for (short x = 0; x < w; x++, p += 4)
        for (int k = 0; k < 4; k++)
          q[k][x] = (BYTE)(p[k] ^ flip);
      // A cancel is noted in r and ends the loop; it then takes the same cleanup as an error.
      if (ProgressStep(y + 1))
        r = PRINT_ERR_CANCEL;
    }
    ProgressEnd(TRUE);
  }
  if (openIn)
    BufCloseRows(&in);
  for (int k = 0; k < 4; k++)
    if (openOut[k])
      BufCloseRows(&out[k]);
  DocWorkEnd(&work);
  if (r >= 0) {
    LPDOCRECORD p = DocLock(result);
    if (!p) {
      r = PRINT_ERR_ROW;
    } else {
      // The planes are handed over only when complete. From here the document holds them, cyan in
      // attachedBuffer3 to black in attachedBuffer6, the order in which TakePlanes removes them.
      short *words[4] = {&p->attachedBuffer3, &p->attachedBuffer4, &p->attachedBuffer5, &p->attachedBuffer6};
      for (int k = 0; k < 4; k++) {
        Modified(planes[k]);
        *words[k] = planes[k];
      }
      DocUnlock(result);
      return result;
    }
  }
  if (result > 0)
    DocClose(result);
  // Reached only on failure, before the planes were attached, so closing the document and freeing
  // them do not overlap.
  for (short id : planes)
    if (id > 0)
      BufFree(id);
  return r;
}

// Builds the mirrored image in a second buffer and puts it in the document only when it is
// complete, so on failure the document keeps its old image. Returns 1 or 0, not an error code.
short PrintMirrorImage(short doc) {
  short image = DocGetAttr(doc, 16);
  short bits = BufGetInfo(image, 0), w = BufGetInfo(image, 1), h = BufGetInfo(image, 2);
  short mirror = image > 0 ? BufCreate(bits, w, h, 1, BufGetInfo(image, 4), 0) : -1;
  if (mirror < 0)
    return 0;
  /* One-bit rows are read and written a byte a pixel. */
  WORD mode = bits == 1 ? BUF_ROWS_WIDEN : 0;
  int size = bits == 1 ? 1 : bits / 8;
  ROWCURSOR in{}, out{};
  BOOL ok = BufOpenRows(image, 0, mode, -1, &in) == 1;
  BOOL opened = ok && BufOpenRows(mirror, 0, (WORD)(2 | mode), -1, &out) == 1;
  BOOL okOut = opened;
  for (short y = 0; okOut && y < h; y++) {
    const BYTE FAR *p = BufSeekRow(&in, y);
    LPBYTE q = p ? BufSeekRow(&out, y) : NULL;
    if (!q) {
      okOut = FALSE;
      break;
    }
    // Pixels change places but the bytes inside a pixel keep their order. In a 24-bit row 5 pixels
    // wide, pixel 0 goes to bytes 12 to 14.
    for (int x = 0; x < w; x++)
      for (int b = 0; b < size; b++)
        q[(size_t)(w - 1 - x) * size + b] = p[(size_t)x * size + b];
  }
  if (ok)
    BufCloseRows(&in);
  if (opened)
    BufCloseRows(&out);
  if (!okOut) {
    BufFree(mirror);
    return 0;
  }
  LPDOCRECORD d = DocLock(doc);
  if (!d) {
    BufFree(mirror);
    return 0;
  }
  d->image = mirror;
  DocUnlock(doc);
  // The old buffer is freed only after the document points to the new one.
  BufFree(image);
  return 1;
}

// Works in place, so a second call turns the image back. For indexed types only the palette is
// complemented, as inverting the indexes would pick unrelated colours.
short PrintNegateImage(short doc, short type) {
  if (type == DOC_INDEXED || type == DOC_INDEXED16) {
    DOCRECORD d;
    if (!DocCopyRecord(doc, &d) || !d.palette)
      return 0;
    HPALETTE negative = TuneNegatePalette(d.palette);
    if (!negative)
      return 0;
    // DocSetPalette gives back the palette it replaced, which is deleted here unless it is the new
    // one.
    HPALETTE old = DocSetPalette(doc, negative);
    if (old && old != negative)
      DeleteObject(old);
    return 1;
  }
  short image = DocGetAttr(doc, 16);
  short bits = BufGetInfo(image, 0), w = BufGetInfo(image, 1), h = BufGetInfo(image, 2);
  // Bytes that hold pixels in a row: 10 one-bit pixels take 2 bytes, 100 pixels of 24 bits take
  // 300.
  int stride = bits == 1 ? (w + 7) / 8 : w * (bits / 8);
  ROWCURSOR rows{};
  if (image <= 0 || stride <= 0 || BufOpenRows(image, 0, 1, -1, &rows) != 1)
    return 0;
  short ok = 1;
  for (short y = 0; y < h; y++) {
    LPBYTE p = BufSeekRow(&rows, y);
    if (!p) {
      ok = 0;
      break;
    }
    for (int i = 0; i < stride; i++)
      p[i] = (BYTE)~p[i];
  }
  BufCloseRows(&rows);
  return ok;
}
