/* The calibration bars printed beside the image: the gray bar of ten
 * steps side by side, the step bar of ten steps stacked and the patch bar
 * of eleven colour patches stacked, as small documents for one page,
 * either RGB (or gray) or as plates documents of four 8-bit planes. Each
 * maker steps the progress meter once per step or patch. */
#include "print.h"

#include "bufstore.h"
#include "doc.h"
#include "progress.h"

#include <cstring>

namespace {

const UINT kIdsPreprocessing = 1107;
const short kErrRow = -3;
const short kErrCancelled = -10;

BOOL gQuiet;

/* The ten step values, left to right (or top to bottom). */
BYTE StepValue(int i, bool negative) {
  return negative ? (BYTE)((2555 - 255 * i) / 10) : (BYTE)((((255 * i - 2555) / 10 - 1) % 256 + 256) % 256);
}

const BYTE kRgbPatches[PRINT_PATCHES][3] = {
    {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {0, 0, 255},     {0, 255, 0},     {255, 0, 0},
    {0, 0, 0},     {255, 255, 128}, {255, 128, 255}, {128, 255, 255}, {128, 128, 128},
};
const BYTE kPlatePatches[PRINT_PATCHES][4] = {
    {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 0, 0}, {255, 0, 255, 0}, {0, 255, 255, 0},
    {0, 0, 0, 255}, {0, 0, 128, 0}, {0, 128, 0, 0}, {128, 0, 0, 0},   {0, 0, 0, 128},
};

/* The complement of a patch value: 128 becomes 127. */
BYTE Complement(BYTE v, bool on) { return on ? (BYTE)(255 - v) : v; }

/* The progress meter of one bar, unless the preview keeps it quiet. */
struct Meter {
  bool on;
  explicit Meter(LONG total) : on(!gQuiet) {
    if (on)
      ProgressBegin(MAKEINTRESOURCE(kIdsPreprocessing), total, TRUE);
  }
  ~Meter() {
    if (on)
      ProgressEnd(TRUE);
  }
  bool Step(LONG n) { return on && ProgressStep(n); }
};

/* A document of count 8-bit planes (1 gray, 3 interleaved RGB) or, for a
 * plates document, four separate planes; its id or an error. */
short MakeBarDoc(short width, short height, short res, short type, bool color) {
  if (type != DOC_CMYK)
    return DocCreateWithBuffer(color ? 24 : 8, width, height, 1, 4, 0, res, res, 0, color ? DOC_RGB : DOC_GRAY);
  short planes[4] = {};
  for (int k = 0; k < 4; k++) {
    planes[k] = BufCreate(8, width, height, 1, 4, 0);
    if (planes[k] < 0) {
      short r = planes[k];
      while (--k >= 0)
        BufFree(planes[k]);
      return r;
    }
  }
  short doc = DocCreate(0, res, res, 0, DOC_CMYK);
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d) {
    for (short p : planes)
      BufFree(p);
    return doc > 0 ? DOC_ERR_INVALID : doc;
  }
  d->attachedBuffer3 = planes[0];
  d->attachedBuffer4 = planes[1];
  d->attachedBuffer5 = planes[2];
  d->attachedBuffer6 = planes[3];
  DocUnlock(doc);
  return doc;
}

/* Writes rows first..last - 1 of every plane of doc with the pixel value
 * (bytes bytes; one byte per plane of a plates document). */
short FillRows(short doc, short type, short first, short last, const BYTE *value, short bytes) {
  const short planes = type == DOC_CMYK ? 4 : 1;
  for (short k = 0; k < planes; k++) {
    const short buffer = type == DOC_CMYK ? PrintPlateBuffer(doc, k) : PrintPlateBuffer(doc, -1);
    ROWCURSOR c{};
    if (BufOpenRows(buffer, first, BUF_READWRITE, -1, &c) != 1)
      return kErrRow;
    short r = 1;
    for (short y = first; y < last && r == 1; y++) {
      LPBYTE row = BufSeekRow(&c, y);
      if (!row) {
        r = kErrRow;
        break;
      }
      for (short x = 0; x < c.width; x++)
        if (planes == 4)
          row[x] = value[k];
        else
          std::memcpy(row + (size_t)x * bytes, value, (size_t)bytes);
    }
    BufCloseRows(&c);
    if (r != 1)
      return r;
  }
  return 1;
}

/* The maker's ending: the document, or the error with the document gone. */
short Finish(short doc, short r) {
  if (r == 1)
    return doc;
  DocClose(doc);
  return r;
}

} // namespace

short PrintPlateBuffer(short doc, short plate) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  short id = plate == 0   ? d->attachedBuffer3
             : plate == 1 ? d->attachedBuffer4
             : plate == 2 ? d->attachedBuffer5
             : plate == 3 ? d->attachedBuffer6
                          : d->image;
  DocUnlock(doc);
  return id;
}

void PrintBarsQuiet(BOOL quiet) { gQuiet = quiet; }

short PrintMakeGrayBar(short width, short height, short res, BOOL color) {
  if (width <= 0 || height <= 0)
    return DOC_ERR_INVALID;
  short doc = MakeBarDoc(width, height, res, DOC_GRAY, color != 0);
  if (doc < 0)
    return doc;
  const bool negative = PrintLayout.negative != 0;
  const short bytes = color ? 3 : 1;
  Meter meter(10);
  ROWCURSOR c{};
  const bool open = BufOpenRows(PrintPlateBuffer(doc, -1), 0, BUF_READWRITE, -1, &c) == 1;
  short r = open ? 1 : kErrRow;
  for (int i = 0; r == 1 && i < 10; i++) {
    const BYTE v = StepValue(i, negative);
    for (short y = 0; r == 1 && y < height; y++) {
      LPBYTE row = BufSeekRow(&c, y);
      if (!row) {
        r = kErrRow;
        break;
      }
      /* Pixel x belongs to step floor(x * 10.0 / width). */
      for (LONG x = ((LONG)i * width + 9) / 10; x < width && (LONG)x * 10 / width == i; x++)
        std::memset(row + (size_t)x * bytes, v, (size_t)bytes);
    }
    if (r == 1 && meter.Step(i + 1))
      r = kErrCancelled;
  }
  if (open)
    BufCloseRows(&c);
  return Finish(doc, r);
}

short PrintMakeStepBar(short width, short height, short res, short type) {
  height = (short)(height / 10 * 10);
  if (width <= 0 || height <= 0 || (type != DOC_RGB && type != DOC_CMYK))
    return DOC_ERR_INVALID;
  short doc = MakeBarDoc(width, height, res, type, true);
  if (doc < 0)
    return doc;
  const bool negative = PrintLayout.negative != 0, cmyk = PrintLayout.cmykFourPages != 0;
  const bool plates = type == DOC_CMYK;
  const bool descend = (negative && (!plates || cmyk)) || (!negative && plates && !cmyk);
  const short rows = (short)(height / 10);
  Meter meter(10);
  short r = 1;
  for (int i = 0; r == 1 && i < 10; i++) {
    const BYTE v = StepValue(i, descend);
    const BYTE value[4] = {v, v, v, (BYTE)(plates ? (descend ? 0 : 255) : v)};
    r = FillRows(doc, type, (short)(i * rows), (short)((i + 1) * rows), value, 3);
    if (r == 1 && meter.Step(i + 1))
      r = kErrCancelled;
  }
  return Finish(doc, r);
}

short PrintMakePatchBar(short width, short height, short res, short type) {
  height = (short)(height / PRINT_PATCHES * PRINT_PATCHES);
  if (width <= 0 || height <= 0 || (type != DOC_RGB && type != DOC_CMYK))
    return DOC_ERR_INVALID;
  short doc = MakeBarDoc(width, height, res, type, true);
  if (doc < 0)
    return doc;
  const bool negative = PrintLayout.negative != 0, cmyk = PrintLayout.cmykFourPages != 0;
  const bool plates = type == DOC_CMYK;
  const bool complement = plates ? negative != cmyk : negative;
  const short rows = (short)(height / PRINT_PATCHES);
  Meter meter(PRINT_PATCHES);
  short r = 1;
  for (int i = 0; r == 1 && i < PRINT_PATCHES; i++) {
    BYTE value[4];
    for (int k = 0; k < 4; k++)
      value[k] = Complement(plates ? kPlatePatches[i][k] : k < 3 ? kRgbPatches[i][k] : 0, complement);
    r = FillRows(doc, type, (short)(i * rows), (short)((i + 1) * rows), value, 3);
    if (r == 1 && meter.Step(i + 1))
      r = kErrCancelled;
  }
  return Finish(doc, r);
}
