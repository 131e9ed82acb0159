/* The file-type filter list of the Open dialog, built once from the
 * host's format table and kept until exit: an index entry of three words
 * per format (its WriteMask and the offsets of its two texts), then the
 * texts in the layout of the system's filter, "TIF(Tagged Image File)",
 * "*.TIF", ..., and "All Formats" with every pattern when there is more
 * than one format. The block is sized from its texts. */
#include "fopendlg.h"

#include "appinit.h"
#include "appinstance.h"
#include "fhost.h"
#include "fsaveas.h"

#include <cstring>
#include <vector>

namespace {

const UINT kIdsAllFormats = 5543;
const WORD kAllFormatsMask = 0xFFFF;

HGLOBAL gList;      /* the block, locked for the run */
LPBYTE gBase;       /* its bytes */
short gCount;       /* formats in it */

/* Index entry i: WriteMask, offset of the description, of the pattern. */
struct FilterIndexEntry {
  WORD writeMask, description, pattern;
};

FilterIndexEntry EntryAt(short i) {
  const LPWORD w = (LPWORD)(gBase + 6 * (i - 1));
  return FilterIndexEntry{w[0], w[1], w[2]};
}

void PutEntry(short i, WORD mask, WORD description, WORD pattern) {
  LPWORD w = (LPWORD)(gBase + 6 * (i - 1));
  w[0] = mask;
  w[1] = description;
  w[2] = pattern;
}

/* Appends text and its NUL at *at. */
void PutText(WORD *at, LPCSTR text) {
  int n = lstrlen(text);
  memcpy(gBase + *at, text, (size_t)n + 1);
  *at = (WORD)(*at + n + 1);
}

} // namespace

short FileTiffFormat;

DWORD FileFilterListBytes(short count, const short *extLengths, const short *descLengths) {
  DWORD bytes = 6UL * ((DWORD)count + 1), patterns = 0;
  for (short i = 0; i < count; i++) {
    bytes += (DWORD)extLengths[i] + (DWORD)descLengths[i] + 3; /* "EXT(desc)" */
    bytes += (DWORD)extLengths[i] + 3;                         /* "*.EXT" */
    patterns += (DWORD)extLengths[i] + 3;                      /* "*.EXT;" */
  }
  if (count > 1) {
    char all[32];
    bytes += (DWORD)LoadString(AppInstance, kIdsAllFormats, all, sizeof all) + 1 + patterns + 1;
  }
  return bytes + 1;
}

LPSTR FileBuildFilterList(short *count) {
  if (gList) {
    *count = gCount;
    return (LPSTR)gBase + 6 * (gCount + 1);
  }
  short n = FioFormatCount();
  if (n < 0)
    n = 0;
  HCURSOR old = SetCursor(AppCursors.wait);
  std::vector<FORMATINFO> infos((size_t)n);
  std::vector<short> ext((size_t)n), desc((size_t)n);
  short have = 0;
  while (have < n && FioCopyFormatInfo((short)(have + 1), &infos[(size_t)have])) {
    ext[(size_t)have] = (short)lstrlen(infos[(size_t)have].Extension);
    desc[(size_t)have] = (short)lstrlen(infos[(size_t)have].Description);
    have++;
  }
  DWORD bytes = FileFilterListBytes(have, ext.data(), desc.data());
  gList = bytes <= 0xFFFF ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes) : 0;
  gBase = gList ? (LPBYTE)GlobalLock(gList) : nullptr;
  if (!gBase) {
    if (gList)
      GlobalFree(gList);
    gList = 0;
    SetCursor(old);
    return (LPSTR)-1;
  }
  gCount = have;
  FileTiffFormat = 0;
  WORD at = (WORD)(6 * (have + 1));
  char text[64];
  for (short i = 0; i < have; i++) {
    WORD d = at;
    wsprintf(text, "%s(%s)", (LPSTR)infos[(size_t)i].Extension, (LPSTR)infos[(size_t)i].Description);
    PutText(&at, text);
    WORD p = at;
    wsprintf(text, "*.%s", (LPSTR)infos[(size_t)i].Extension);
    PutText(&at, text);
    PutEntry((short)(i + 1), infos[(size_t)i].WriteMask, d, p);
    if (!lstrcmpi(infos[(size_t)i].Extension, "TIF"))
      FileTiffFormat = (short)(i + 1);
  }
  if (have > 1) {
    WORD d = at;
    LoadString(AppInstance, kIdsAllFormats, text, sizeof text);
    PutText(&at, text);
    WORD p = at;
    for (short i = 0; i < have; i++) {
      wsprintf(text, "*.%s;", (LPSTR)infos[(size_t)i].Extension);
      int len = lstrlen(text);
      memcpy(gBase + at, text, (size_t)len);
      at = (WORD)(at + len);
    }
    gBase[at++] = '\0';
    PutEntry((short)(have + 1), kAllFormatsMask, d, p);
  }
  SetCursor(old);
  *count = have;
  return (LPSTR)gBase + 6 * (have + 1);
}

LPSTR FileFilterPattern(short index) {
  short limit = gCount > 1 ? (short)(gCount + 1) : gCount;
  if (!gBase || index < 1 || index > limit)
    return nullptr;
  return (LPSTR)gBase + EntryAt(index).pattern;
}

LPSTR FileFilterDescription(short index) {
  if (!gBase || index < 1 || index > gCount)
    return nullptr;
  return (LPSTR)gBase + EntryAt(index).description;
}

WORD FileFilterWriteMask(short index) { return gBase && index >= 1 && index <= gCount ? EntryAt(index).writeMask : 0; }

LPSTR FileFilterExt(short index) {
  LPSTR pattern = FileFilterPattern(index);
  return pattern ? pattern + 1 : nullptr;
}

void FileFreeFilterLists(void) {
  FileSaveFreeFilter();
  if (gList) {
    GlobalUnlock(gList);
    GlobalFree(gList);
  }
  gList = 0;
  gBase = nullptr;
  gCount = 0;
}
