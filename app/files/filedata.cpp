/* Copying a FileData without its palettes, and freeing one with the
 * palettes it owns. The Save As dialog gives Image and Preview duplicates
 * of their own, but a plug-in may hand back one handle in both, and a
 * document may have deleted one already: each palette is deleted once,
 * and only while it is still a GDI object. */
#include "filedata.h"

#include <cstring>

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

HGLOBAL FileDataCopy(HGLOBAL source) {
  DWORD size = GlobalSize(source);
  const BYTE FAR *from = (const BYTE FAR *)GlobalLock(source);
  if (!from)
    return 0;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  LPFILEDATA to = copy ? (LPFILEDATA)GlobalLock(copy) : nullptr;
  if (to) {
    std::memcpy(to, from, size);
    to->Image.Palette = to->Preview.Palette = 0;
    GlobalUnlock(copy);
  } else if (copy) {
    GlobalFree(copy);
    copy = 0;
  }
  GlobalUnlock(source);
  return copy;
}
