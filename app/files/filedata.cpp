/* Freeing a FileData with the palettes it owns. The Save As dialog gives
 * Image and Preview duplicates of their own, but a plug-in may hand back
 * one handle in both, and a document may have deleted one already: each
 * palette is deleted once, and only while it is still a GDI object. */
#include "filedata.h"

short FileDataFree(HGLOBAL fileData) {
  if (!fileData)
    return 0;
  if (LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData)) {
    HPALETTE image = f->Image.Palette, preview = f->Preview.Palette;
    if (image && IsGDIObject(image))
      DeleteObject(image);
    if (preview && preview != image && IsGDIObject(preview))
      DeleteObject(preview);
    GlobalUnlock(fileData);
  }
  GlobalFree(fileData);
  return 1;
}
