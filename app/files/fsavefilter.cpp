/* The Save As dialog's filter: the formats of the Open dialog's filter
 * list whose WriteMask holds the bit of the document's type, with their
 * two texts, kept for the last type asked for; and the format last used
 * for each type, TIFF until a new image is saved in another. */
#include "fsaveas.h"

#include "doc.h"
#include "fopendlg.h"

#include <initializer_list>

namespace {

/* The cached block: a word per filter with its format number, then the
 * texts in the system's layout. */
HGLOBAL gBlock;
LPWORD gFormats;
short gCount;
short gType = -1;

const short kTypes[] = {DOC_RGB, DOC_GRAY, DOC_INDEXED, DOC_BW, DOC_INDEXED16, DOC_CMYK};
const int kTypeCount = 6;
short gLast[kTypeCount];

int TypeSlot(short docType) {
  for (int i = 0; i < kTypeCount; i++)
    if (kTypes[i] == docType)
      return i;
  return -1;
}

LPSTR Texts() { return (LPSTR)(gFormats + gCount); }

/* The i-th text pair of the cached block, from 1. */
LPSTR PairAt(short index) {
  LPSTR p = Texts();
  for (short i = 1; i < index; i++)
    for (int k = 0; k < 2; k++)
      p += lstrlen(p) + 1;
  return p;
}

} // namespace

WORD FileSaveTypeBit(short docType) {
  switch (docType) {
  case DOC_RGB: return 0x20;
  case DOC_GRAY: return 0x08;
  case DOC_INDEXED: return 0x04;
  case DOC_BW: return 0x01;
  case DOC_INDEXED16: return 0x02;
  case DOC_CMYK: return 0x40;
  default: return 0;
  }
}

void FileSaveFreeFilter(void) {
  if (gBlock) {
    GlobalUnlock(gBlock);
    GlobalFree(gBlock);
  }
  gBlock = 0;
  gFormats = nullptr;
  gCount = 0;
  gType = -1;
}

LPSTR FileSaveFilterList(short *count, short docType) {
  *count = 0;
  if (gBlock && gType == docType) {
    *count = gCount;
    return gCount ? Texts() : nullptr;
  }
  FileSaveFreeFilter();
  short formats = 0;
  if (FileBuildFilterList(&formats) == (LPSTR)-1)
    return (LPSTR)-1;
  const WORD bit = FileSaveTypeBit(docType);
  DWORD bytes = 1;
  short n = 0;
  for (short i = 1; i <= formats; i++)
    if (bit && (FileFilterWriteMask(i) & bit)) {
      bytes += 2 + (DWORD)lstrlen(FileFilterDescription(i)) + 1 + (DWORD)lstrlen(FileFilterPattern(i)) + 1;
      n++;
    }
  gBlock = bytes <= 0xFFFF ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes + 1) : 0;
  gFormats = gBlock ? (LPWORD)GlobalLock(gBlock) : nullptr;
  if (!gFormats) {
    if (gBlock)
      GlobalFree(gBlock);
    gBlock = 0;
    return (LPSTR)-1;
  }
  gCount = n;
  gType = docType;
  LPSTR at = Texts();
  short k = 0;
  for (short i = 1; i <= formats; i++) {
    if (!bit || !(FileFilterWriteMask(i) & bit))
      continue;
    gFormats[k++] = (WORD)i;
    for (LPSTR text : {FileFilterDescription(i), FileFilterPattern(i)}) {
      lstrcpy(at, text);
      at += lstrlen(text) + 1;
    }
  }
  *at = '\0';
  *count = n;
  return n ? Texts() : nullptr;
}

LPSTR FileSaveFilterExt(short index) {
  if (!gFormats || index < 1 || index > gCount)
    return nullptr;
  LPSTR description = PairAt(index);
  return description + lstrlen(description) + 1 + 1; /* the pattern less its '*' */
}

short FileSaveFilterFormat(short index) {
  return gFormats && index >= 1 && index <= gCount ? (short)gFormats[index - 1] : 0;
}

short FileSaveFormatFilter(short format) {
  for (short i = 0; gFormats && i < gCount; i++)
    if ((short)gFormats[i] == format)
      return (short)(i + 1);
  return 0;
}

void FileSaveResetLastFormats(void) {
  for (short &f : gLast)
    f = FileTiffFormat > 0 ? FileTiffFormat : 1;
}

short FileSaveLastFormat(short docType) {
  int slot = TypeSlot(docType);
  return slot < 0 ? (FileTiffFormat > 0 ? FileTiffFormat : 1) : gLast[slot];
}

void FileSaveSetLastFormat(short docType, short format) {
  int slot = TypeSlot(docType);
  if (slot >= 0)
    gLast[slot] = format;
}
