/* Rows of an opened RGB file through the image transform while they are
 * read. Bands of the read call-back are gathered in one 64 KB block, in
 * row order whichever way the file runs (top-down bands are appended,
 * bottom-up bands are put in front), converted there in one evaluation
 * and handed back as one batch; a row pointer block describes the batch.
 * Rows that a band does not continue (another column or width, a gap) are
 * handed back before the band, and the read's end takes the rest, so
 * every row is converted and written exactly once. */
#include "cms.h"

#include <cstring>

namespace {

const DWORD kBlockBytes = 65536;
const WORD kPointerRows = (WORD)(kBlockBytes / sizeof(LPBYTE));

struct ReadBuffers {
  HGLOBAL pixelBlock, pointerBlock;
  LPBYTE pixels;
  LPBYTE FAR *pointers;
  WORD rowBytes, capacity;  /* bytes of a row, rows the pixel block holds */
  WORD count, first, slot;  /* rows gathered, the lowest, its slot */
  WORD x, width;            /* the gathered rows' column and width */
};
ReadBuffers gRead;

BOOL Allocate(void) {
  gRead.pixelBlock = GlobalAlloc(GMEM_MOVEABLE, kBlockBytes);
  gRead.pointerBlock = GlobalAlloc(GMEM_MOVEABLE, kBlockBytes);
  gRead.pixels = gRead.pixelBlock ? (LPBYTE)GlobalLock(gRead.pixelBlock) : nullptr;
  gRead.pointers = gRead.pointerBlock ? (LPBYTE FAR *)GlobalLock(gRead.pointerBlock) : nullptr;
  if (!gRead.pixels || !gRead.pointers) {
    CmsFreeReadBuffers();
    return FALSE;
  }
  return TRUE;
}

/* With nothing gathered the block takes rows of the band's width. */
void SetWidth(const CmsReadBand *band) {
  gRead.x = band->x, gRead.width = band->width;
  DWORD rowBytes = 3UL * band->width;
  gRead.rowBytes = (WORD)rowBytes;
  /* Half the pointer rows: a gathered batch and one band always fit; a
   * row wider than the block is never gathered. */
  DWORD rows = rowBytes > kBlockBytes ? 0 : kBlockBytes / rowBytes;
  gRead.capacity = (WORD)(rows < kPointerRows / 2 ? rows : kPointerRows / 2);
}

BOOL Joins(const CmsReadBand *band) {
  if (band->x != gRead.x || band->width != gRead.width)
    return FALSE;
  return band->bottomUp ? (DWORD)band->firstRow + band->count == gRead.first
                        : band->firstRow == (DWORD)gRead.first + gRead.count;
}

void Gather(const CmsReadBand *band) {
  WORD slot = band->bottomUp ? (WORD)(gRead.capacity - gRead.count - band->count) : gRead.count;
  for (WORD i = 0; i < band->count; i++)
    std::memcpy(gRead.pixels + (DWORD)(slot + i) * gRead.rowBytes, band->rows[i], gRead.rowBytes);
  if (band->bottomUp || !gRead.count)
    gRead.first = band->firstRow;
  gRead.slot = band->bottomUp ? slot : 0;
  gRead.count = (WORD)(gRead.count + band->count);
}

/* The gathered rows converted; their pointers from index 0 on. */
void ConvertGathered(void) {
  LPBYTE at = gRead.pixels + (DWORD)gRead.slot * gRead.rowBytes;
  CmsEvaluateRowsInPlace(CmsImageXformSlot, at, gRead.width, gRead.count);
  for (WORD i = 0; i < gRead.count; i++)
    gRead.pointers[i] = at + (DWORD)i * gRead.rowBytes;
}

void ConvertInPlace(const CmsReadBand *band) {
  for (WORD i = 0; i < band->count; i++)
    CmsEvaluateRowsInPlace(CmsImageXformSlot, band->rows[i], band->width, 1);
}

BOOL EndsFile(const CmsReadBand *band) {
  return band->bottomUp ? band->firstRow == 0 : (DWORD)band->firstRow + band->count >= band->height;
}

/* The band becomes the batch of count rows from first. */
void HandOn(CmsReadBand *band, WORD first, WORD count) {
  band->rows = gRead.pointers, band->firstRow = first, band->count = count;
  band->x = gRead.x, band->width = gRead.width;
  gRead.count = 0;
}

/* The gathered rows converted and handed on in place of the band. */
short Flush(CmsReadBand *band, short result) {
  if (!gRead.count) {
    band->count = 0;
    return CMS_ROWS_WRITE;
  }
  ConvertGathered();
  HandOn(band, gRead.first, gRead.count);
  return result;
}

}  // namespace

short CmsTransformReadRows(CmsReadBand *band) {
  if (!CmsImageXformSlot)
    return CMS_ROWS_WRITE;
  if (!band->count)
    return Flush(band, CMS_ROWS_WRITE);
  if (band->bytesPerPixel != 3 || !band->width)
    return CMS_ROWS_WRITE;
  if (!gRead.pixels && !Allocate())
    return CMS_ROWS_WRITE;
  if (gRead.count && (!Joins(band) || gRead.count + band->count > kPointerRows))
    return Flush(band, CMS_ROWS_AGAIN);
  if (!gRead.count)
    SetWidth(band);
  if (gRead.count + band->count <= gRead.capacity) {
    Gather(band);
    if (!EndsFile(band) && gRead.count + band->count <= gRead.capacity)
      return CMS_ROWS_KEPT;
    ConvertGathered();
    HandOn(band, gRead.first, gRead.count);
    return CMS_ROWS_WRITE;
  }
  /* The band does not fit: converted where the reader keeps it and handed
   * on, behind the gathered rows it continues. */
  ConvertInPlace(band);
  if (!gRead.count)
    return CMS_ROWS_WRITE;
  ConvertGathered();
  WORD first = band->bottomUp ? band->firstRow : gRead.first, total = (WORD)(gRead.count + band->count);
  if (band->bottomUp) {
    for (WORD i = gRead.count; i-- > 0;)
      gRead.pointers[band->count + i] = gRead.pointers[i];
    for (WORD i = 0; i < band->count; i++)
      gRead.pointers[i] = band->rows[i];
  } else {
    for (WORD i = 0; i < band->count; i++)
      gRead.pointers[gRead.count + i] = band->rows[i];
  }
  HandOn(band, first, total);
  return CMS_ROWS_WRITE;
}

void CmsFreeReadBuffers(void) {
  if (gRead.pixelBlock)
    GlobalUnlock(gRead.pixelBlock), GlobalFree(gRead.pixelBlock);
  if (gRead.pointerBlock)
    GlobalUnlock(gRead.pointerBlock), GlobalFree(gRead.pointerBlock);
  gRead = ReadBuffers{};
}
