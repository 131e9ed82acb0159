/* Rows of an opened RGB file through the image transform while they are
 * read. Bands of the read call-back are gathered in one 64 KB block, in
 * row order whichever way the file runs (top-down bands are appended,
 * bottom-up bands are put in front), converted there in one evaluation
 * and handed back as one batch; a row pointer block describes the batch.
 * Every row is converted exactly once. */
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
};
ReadBuffers gRead;

BOOL Allocate(WORD rowBytes) {
  gRead.pixelBlock = GlobalAlloc(GMEM_MOVEABLE, kBlockBytes);
  gRead.pointerBlock = GlobalAlloc(GMEM_MOVEABLE, kBlockBytes);
  gRead.pixels = gRead.pixelBlock ? (LPBYTE)GlobalLock(gRead.pixelBlock) : nullptr;
  gRead.pointers = gRead.pointerBlock ? (LPBYTE FAR *)GlobalLock(gRead.pointerBlock) : nullptr;
  if (!gRead.pixels || !gRead.pointers) {
    CmsFreeReadBuffers();
    return FALSE;
  }
  gRead.rowBytes = rowBytes;
  /* Half the pointer rows: a gathered batch and one band always fit. */
  WORD rows = (WORD)(kBlockBytes / rowBytes);
  gRead.capacity = rows < kPointerRows / 2 ? rows : kPointerRows / 2;
  return TRUE;
}

BOOL Adjacent(const CmsReadBand *band) {
  if (!gRead.count)
    return TRUE;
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
void ConvertGathered(const CmsReadBand *band) {
  LPBYTE at = gRead.pixels + (DWORD)gRead.slot * gRead.rowBytes;
  CmsEvaluateRowsInPlace(CmsImageXformSlot, at, band->width, gRead.count);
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
short HandOn(CmsReadBand *band, WORD first, WORD count) {
  band->rows = gRead.pointers, band->firstRow = first, band->count = count;
  gRead.count = 0;
  return 0;
}

}  // namespace

short CmsTransformReadRows(CmsReadBand *band) {
  if (!CmsImageXformSlot || band->bytesPerPixel != 3 || !band->count || !band->width)
    return 0;
  WORD rowBytes = (WORD)(3 * band->width);
  if (!gRead.pixels && !Allocate(rowBytes))
    return 0;
  BOOL fits = rowBytes == gRead.rowBytes && gRead.count + band->count <= gRead.capacity;
  if (fits && Adjacent(band)) {
    Gather(band);
    if (!EndsFile(band) && gRead.count + band->count <= gRead.capacity)
      return 1;
    ConvertGathered(band);
    return HandOn(band, gRead.first, gRead.count);
  }
  /* The band does not fit: converted where the reader keeps it and handed
   * on, behind the gathered rows when it continues them. */
  ConvertInPlace(band);
  if (!gRead.count || !Adjacent(band) || rowBytes != gRead.rowBytes || gRead.count + band->count > kPointerRows)
    return 0;
  ConvertGathered(band);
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
  return HandOn(band, first, total);
}

void CmsFreeReadBuffers(void) {
  if (gRead.pixelBlock)
    GlobalUnlock(gRead.pixelBlock), GlobalFree(gRead.pixelBlock);
  if (gRead.pointerBlock)
    GlobalUnlock(gRead.pointerBlock), GlobalFree(gRead.pointerBlock);
  gRead = ReadBuffers{};
}
