/* Windows clipboard files (".CLP", the clipboard viewer's format): loading
 * one onto the clipboard and saving the clipboard's image formats into
 * one. Entries, offsets and lengths of a loaded file are checked against
 * the file before any data is read; a saved file replaces its target only
 * once it is complete. */
#include "clip.h"
#include "clipint.h"

#include "filedata.h"
#include "msgbox.h"

#include <cstring>
#include <vector>

namespace {

// Loading reads the entry table with ReadEntries, holds each supported entry's bytes in memory
// once DataFits accepts them, and only then empties the clipboard and fills it with the handles
// from MakeHandle. Saving runs the other way: SavedName picks the formats, FormatBytes turns each
// handle into bytes, and these are written behind a gap that receives the table last, when lengths
// and offsets are known. Numbers in the file are stored low byte first in both directions.
constexpr short kErrMemory = -1, kErrWrite = -4, kErrOpen = -7, kErrForeign = -9, kErrClipboard = -53;
constexpr UINT IDS_NONESUPPORTED = 490, IDS_SOMEUNSUPPORTED = 491;
constexpr WORD kFileId = 50000;
constexpr DWORD kEntryBytes = 89, kNameBytes = 79, kBitmapHeader = 14;
const char *const kOleNames[] = {"Native", "OwnerLink", "ObjectLink"};

WORD GetW(const BYTE *p) { return (WORD)(p[0] | p[1] << 8); }
DWORD GetL(const BYTE *p) { return GetW(p) | (DWORD)GetW(p + 2) << 16; }
void PutW(BYTE *p, WORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}
void PutL(BYTE *p, DWORD v) {
  PutW(p, (WORD)v);
  PutW(p + 2, (WORD)(v >> 16));
}

// One table entry takes 89 bytes in the file: 2 for the id, 4 for the length, 4 for the offset and
// 79 for the name. The name here has one byte more, so it ends in a zero even if the file's fills
// all 79.
struct Entry {
  WORD id;
  DWORD length, offset;
  char name[kNameBytes + 1];
};

/* The name without "&": one of the OLE formats, or "". */
const char *OleName(const char *name) {
  // Dropping "&" lets "&Native" match "Native", and case is ignored. The result points into
  // kOleNames, not into this local copy, so it stays valid after the return.
  char plain[kNameBytes + 1];
  int n = 0;
  for (const char *p = name; *p && n < (int)kNameBytes; p++)
    if (*p != '&')
      plain[n++] = *p;
  plain[n] = 0;
  for (const char *known : kOleNames)
    if (lstrcmpi(plain, known) == 0)
      return known;
  return "";
}

// OLE formats are recognised by name because the number of a registered format can differ from one
// Windows session to the next.
bool Supported(const Entry &e) {
  return e.id == CF_DIB || e.id == CF_BITMAP || e.id == CF_PALETTE || OleName(e.name)[0];
}

/* The data of one entry as a clipboard handle; its bytes were checked. */
HANDLE MakeHandle(const Entry &e, const BYTE *data) {
  if (e.id == CF_BITMAP) {
    BITMAP bm{};
    bm.bmType = (short)GetW(data);
    bm.bmWidth = (short)GetW(data + 2);
    bm.bmHeight = (short)GetW(data + 4);
    bm.bmWidthBytes = (short)GetW(data + 6);
    bm.bmPlanes = data[8];
    bm.bmBitsPixel = data[9];
    // CreateBitmapIndirect copies the bits, so they may point straight into the caller's bytes.
    bm.bmBits = (void *)(data + kBitmapHeader);
    return (HANDLE)CreateBitmapIndirect(&bm);
  }
  if (e.id == CF_PALETTE) {
    WORD count = GetW(data + 2);
    // LOGPALETTE already contains one entry, so the block is one entry larger than count needs.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + (count ? count : 1) * sizeof(PALETTEENTRY));
    LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = count;
    memcpy(lp->palPalEntry, data + 4, 4u * count);
    return (HANDLE)CreatePalette(lp);
  }
  // A movable block of 0 bytes cannot be locked, so an empty entry still gets one byte.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, e.length ? e.length : 1);
  LPBYTE p = h ? static_cast<LPBYTE>(GlobalLock(h)) : nullptr;
  if (!p)
    return 0;
  memcpy(p, data, e.length);
  GlobalUnlock(h);
  return (HANDLE)h;
}

/* The bitmap's 14-byte header and bits, the palette's LOGPALETTE, or the
 * whole block of another format; empty when the data cannot be had. */
bool FormatBytes(UINT format, HANDLE h, std::vector<BYTE> &out, short *error) {
  out.clear();
  if (format == CF_BITMAP) {
    BITMAP bm;
    if (!GetObject((HBITMAP)h, sizeof bm, &bm))
      return false;
    // A 24-bit bitmap 100 wide and 50 high has 300 bytes a row, so 15000 bytes of bits and 15014
    // in the file. DataFits demands this same sum when loading.
    DWORD bits = (DWORD)bm.bmWidthBytes * (DWORD)bm.bmHeight;
    out.resize(kBitmapHeader + bits);
    PutW(&out[0], (WORD)bm.bmType);
    PutW(&out[2], (WORD)bm.bmWidth);
    PutW(&out[4], (WORD)bm.bmHeight);
    PutW(&out[6], (WORD)bm.bmWidthBytes);
    out[8] = bm.bmPlanes;
    out[9] = bm.bmBitsPixel;
    return GetBitmapBits((HBITMAP)h, (LONG)bits, &out[kBitmapHeader]) == (LONG)bits;
  }
  if (format == CF_PALETTE) {
    // With no output array the call only answers the number of entries. None gives -53 in place of
    // the caller's preset -1.
    UINT n = GetPaletteEntries((HPALETTE)h, 0, 0, nullptr);
    if (!n) {
      *error = kErrClipboard;
      return false;
    }
    std::vector<PALETTEENTRY> e(n);
    GetPaletteEntries((HPALETTE)h, 0, n, e.data());
    out.resize(4 + 4 * n);
    PutW(&out[0], 0x300);
    PutW(&out[2], (WORD)n);
    memcpy(&out[4], e.data(), 4 * n);
    return true;
  }
  const BYTE *p = static_cast<const BYTE *>(GlobalLock((HGLOBAL)h));
  if (!p)
    return false;
  // GlobalSize may be larger than what the block's owner asked for, so the saved data can end in
  // extra bytes.
  out.assign(p, p + GlobalSize((HGLOBAL)h));
  GlobalUnlock((HGLOBAL)h);
  return true;
}

/* The saved formats and their names in the file. */
const char *SavedName(UINT format) {
  switch (format) {
  case CF_BITMAP:
    return "&Bitmap";
  case CF_DIB:
    return "&DIB Bitmap";
  case CF_PALETTE:
    return "Pal&ette";
  default:
    break;
  }
  char name[kNameBytes + 1];
  // Registered formats start at 0xC000, and only they have a name to ask for. A null result keeps
  // a format out of the file and makes ClipWindowsHasOtherFormats answer TRUE.
  if (format < 0xC000 || !GetClipboardFormatName(format, name, sizeof name))
    return nullptr;
  const char *ole = OleName(name);
  return !lstrcmp(ole, "Native") ? "&Native" : !lstrcmp(ole, "OwnerLink") ? "&OwnerLink"
                                           : !lstrcmp(ole, "ObjectLink") ? "&ObjectLink"
                                                                         : nullptr;
}

short ReadEntries(HFILE f, LONG size, std::vector<Entry> &entries) {
  BYTE head[4];
  if (_lread(f, head, 4) != 4 || GetW(head) != kFileId)
    return kErrForeign;
  WORD n = GetW(head + 2);
  // The table ends at 4 + 89 * n, for 2 entries at 182, and no entry's data may begin before that.
  DWORD table = 4 + kEntryBytes * n;
  if (table > (DWORD)size)
    return kErrForeign;
  std::vector<BYTE> raw(kEntryBytes * n + 1);
  if (n && _lread(f, raw.data(), kEntryBytes * n) != kEntryBytes * n)
    return kErrForeign;
  for (WORD i = 0; i < n; i++) {
    const BYTE *p = &raw[kEntryBytes * i];
    Entry e;
    e.id = GetW(p);
    e.length = GetL(p + 2);
    e.offset = GetL(p + 6);
    memcpy(e.name, p + 10, kNameBytes);
    e.name[kNameBytes] = 0;
    // The length is compared with the file size first so that the subtraction cannot wrap below
    // zero. In a file of 1000 bytes, an entry of 400 may start at 600 at the latest.
    if (e.offset < table || e.length > (DWORD)size || e.offset > (DWORD)size - e.length)
      return kErrForeign;
    entries.push_back(e);
  }
  return 1;
}

/* A bitmap's or palette's data must be the size its own header gives. */
bool DataFits(const Entry &e, const BYTE *data) {
  // The length test comes first because the header fields may be read only if all 14 bytes are
  // there. A bitmap must match its size exactly, while a palette may have bytes to spare: 256
  // entries need 1028.
  if (e.id == CF_BITMAP)
    return e.length >= kBitmapHeader &&
           e.length == kBitmapHeader + (DWORD)GetW(data + 6) * GetW(data + 4) && GetW(data + 2) > 0;
  if (e.id == CF_PALETTE)
    return e.length >= 4 && 4 + 4 * (DWORD)GetW(data + 2) <= e.length;
  return true;
}

} // namespace

// Answers 1 when loaded, 0 when nothing is supported or the user declines, else a negative code
// that is not shown here.
short ClipReadClpFile(LPCSTR name, CLIPRECORD *record) {
  OFSTRUCT of;
  HFILE f = OpenFile(name, &of, OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    return kErrOpen;
  LONG size = _llseek(f, 0, 2);
  _llseek(f, 0, 0);
  std::vector<Entry> entries;
  short r = size >= 4 ? ReadEntries(f, size, entries) : kErrForeign;
  if (r != 1) {
    _lclose(f);
    return r;
  }
  size_t supported = 0;
  for (const Entry &e : entries)
    supported += Supported(e) ? 1 : 0;
  // A file without entries passes this test and the next, and so leaves the clipboard empty.
  if (!entries.empty() && !supported) {
    _lclose(f);
    MsgBoxById(AppFrameWindow, IDS_NONESUPPORTED, 0, 0);
    return 0;
  }
  if (supported < entries.size() && !MsgAskYes(AppFrameWindow, IDS_SOMEUNSUPPORTED, 0, 0)) {
    _lclose(f);
    return 0;
  }
  /* Every supported entry is read and checked before the clipboard
   * changes. */
  std::vector<std::vector<BYTE>> data;
  for (const Entry &e : entries) {
    if (!Supported(e))
      continue;
    std::vector<BYTE> bytes(e.length + 1);
    if (_llseek(f, (LONG)e.offset, 0) != (LONG)e.offset || _lread(f, bytes.data(), e.length) != e.length ||
        !DataFits(e, bytes.data())) {
      _lclose(f);
      return kErrForeign;
    }
    data.push_back(std::move(bytes));
  }
  _lclose(f);
  if (!OpenClipboard(AppFrameWindow))
    return kErrClipboard;
  EmptyClipboard();
  // Counts supported entries only, so this loop must skip the same ones as the reading loop above
  // to keep data and entries paired.
  size_t k = 0;
  for (const Entry &e : entries) {
    if (!Supported(e))
      continue;
    const char *ole = OleName(e.name);
    // The stored number of an OLE format may mean something else in this session, so the name is
    // registered again for the current one.
    UINT id = ole[0] ? RegisterClipboardFormat(ole) : e.id;
    HANDLE h = MakeHandle(e, data[k++].data());
    if (!h) {
      r = kErrMemory;
      break;
    }
    // Once accepted, the handle belongs to the clipboard and must not be freed here.
    SetClipboardData(id, h);
  }
  CloseClipboard();
  if (r == 1 && ClipContentOpen && record)
    r = ClipReadWindowsClipboard(record) < 0 ? kErrMemory : 1;
  return r;
}

BOOL ClipWindowsHasOtherFormats(HWND owner) {
  if (!OpenClipboard(owner))
    return FALSE;
  BOOL other = FALSE;
  for (UINT f = EnumClipboardFormats(0); f && !other; f = EnumClipboardFormats(f))
    other = SavedName(f) == nullptr;
  CloseClipboard();
  return other;
}

short ClipWriteClpFile(LPCSTR name) {
  if (!OpenClipboard(AppFrameWindow))
    return kErrClipboard;
  // The formats are collected before anything is written because their number fixes where the data
  // starts: with 3 formats at 4 + 3 * 89 = 271.
  std::vector<UINT> formats;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
    if (SavedName(f))
      formats.push_back(f);
  FileSafeWrite safe;
  WORD dosError;
  HFILE f = FileSafeBegin(&safe, name, &dosError);
  if (f == HFILE_ERROR) {
    CloseClipboard();
    return kErrOpen;
  }
  std::vector<BYTE> table(4 + kEntryBytes * formats.size());
  PutW(&table[0], kFileId);
  PutW(&table[2], (WORD)formats.size());
  DWORD at = (DWORD)table.size();
  short r = _llseek(f, (LONG)at, 0) == (LONG)at ? 1 : kErrWrite;
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < formats.size() && r == 1; i++) {
    // The handle stays the clipboard's property, so its contents are copied while the clipboard is
    // open and it is never freed here.
    HANDLE h = GetClipboardData(formats[i]);
    short error = kErrMemory;
    if (!h || !FormatBytes(formats[i], h, bytes, &error)) {
      r = error;
      break;
    }
    if (_lwrite(f, bytes.data(), (UINT)bytes.size()) != (UINT)bytes.size()) {
      r = kErrWrite;
      break;
    }
    BYTE *e = &table[4 + kEntryBytes * i];
    PutW(e, (WORD)formats[i]);
    PutL(e + 2, (DWORD)bytes.size());
    PutL(e + 6, at);
    // Copies at most 78 characters and a zero; the rest of the field is already zero from the
    // vector.
    lstrcpyn((LPSTR)(e + 10), SavedName(formats[i]), kNameBytes);
    at += (DWORD)bytes.size();
  }
  CloseClipboard();
  if (r == 1 && (_llseek(f, 0, 0) != 0 || _lwrite(f, table.data(), (UINT)table.size()) != (UINT)table.size()))
    r = kErrWrite;
  if (r == 1)
    return FileSafeCommit(&safe) ? kErrWrite : 1;
  FileSafeAbandon(&safe);
  return r;
}
