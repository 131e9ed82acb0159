/* Loading a text palette file into the entries of a Color Table: the
 * file's colours copied in order into the target entries (never more than
 * the target holds), or every target entry matched to its nearest file
 * colour. Binary palette image files are refused. */
#include "pal.h"

#include "coltable.h"
#include "msgbox.h"


BOOL ColTableMatchExisting;
BOOL ColTableIntoSelection;

namespace {

const WORD kMsgBinaryFile = 5961;

/* The target entries' new colours in place. */
short Apply(HPALETTE palette, short first, short last, const BYTE *rgb, short count, BOOL match) {
  short n = (short)(last - first + 1);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)n * sizeof(PALETTEENTRY));
  PALETTEENTRY *e = block ? (PALETTEENTRY *)GlobalLock(block) : nullptr;
  if (!e) {
    if (block)
      GlobalFree(block);
    return PAL_ERR_NOMEM;
  }
  GetPaletteEntries(palette, (UINT)first, (UINT)n, e);
  if (match) {
    ColTableMatch(e, 0, (short)(n - 1), rgb, count);
  } else {
    for (short i = 0; i < n && i < count; i++) {
      e[i].peRed = rgb[i * 3];
      e[i].peGreen = rgb[i * 3 + 1];
      e[i].peBlue = rgb[i * 3 + 2];
    }
  }
  SetPaletteEntries(palette, (UINT)first, (UINT)n, e);
  GlobalUnlock(block);
  GlobalFree(block);
  return 1;
}

} // namespace

short PalLoadIntoTable(HWND owner, LPCSTR name, short entries, HPALETTE palette, short first, short last) {
  HFILE file;
  OFSTRUCT of;
  short r = PalOpenFile(name, &file, &of, nullptr);
  if (r == 1) {
    _lclose(file);
    MsgBoxById(owner, kMsgBinaryFile, 0, 0);
    return 0;
  }
  if (r != PAL_ERR_UNKNOWN) {
    ErrShowCode(owner, r, 0, 0);
    return r;
  }
  short columns, rows, count;
  HGLOBAL colours;
  r = PalReadTextFile(file, &columns, &rows, &colours, &count);
  _lclose(file);
  if (r != 1) {
    ErrShowCode(owner, r, 0, 0);
    return r;
  }
  WORD size = 0;
  GetObject(palette, sizeof size, &size);
  if (size > entries)
    size = (WORD)entries;
  BOOL wide = entries == 256;
  if (!wide || !ColTableIntoSelection || first < 0 || last < first) {
    first = 0;
    last = (short)(size - 1);
  }
  if (last >= (short)size)
    last = (short)(size - 1);
  const BYTE *rgb = (const BYTE *)GlobalLock(colours);
  r = last >= first ? Apply(palette, first, last, rgb, count, wide && ColTableMatchExisting) : (short)1;
  GlobalUnlock(colours);
  GlobalFree(colours);
  if (r != 1)
    ErrShowCode(owner, r, 0, 0);
  return r;
}
