/* The OLE server's data: Native blocks out of a document and back into a
 * new one, the link data, the items of links, the picture's extents and
 * the view title made of the client's names. A client's Native block and
 * item come from another program: each is checked before anything is
 * made from it.
 *
 * Native: a 28-byte header of 16-bit words (bits, width, height, planes,
 * alignment, strip bytes twice, DocType, 0x300 or rows per strip, palette
 * entries, bytes per row, the two resolutions, 0), the palette as red,
 * green, blue, then the buffer's rows. */
#include "oleserver.h"

#include "bufstore.h"
#include "doc.h"
#include "appinstance.h"
#include "kfio.h"
#include "msgbox.h"
#include "viewwnd.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns a document into a Native block and a client's block into a new document with a view. Going
// out, the store's header words are partly replaced by the document's own values, and palette and
// rows follow. Coming in, size and header are tested before the palette, image, document and view
// are made in that order, with the earlier ones given up again on failure. The remaining functions
// write and read link items, scale pictures and join titles.
const WORD kPaletteVersion = 0x300;
const int kMaxEntries = 256;
const int kLimit = 32767;
const short kErrResources = -64;

// Indexes of 16-bit words, not byte offsets: kStride is word 10 and lies in bytes 20 and 21.
enum NativeWord { kBits, kWidth, kHeight, kPlanes, kAlign, kStrip1, kStrip2, kType, kVersion, kEntries, kStride,
                  kResX, kResY, kZero };

WORD WordAt(const BYTE FAR *p, int word) { return (WORD)(p[2 * word] | (p[2 * word + 1] << 8)); }

void PutWord(LPBYTE p, int word, WORD value) {
  p[2 * word] = LOBYTE(value);
  p[2 * word + 1] = HIBYTE(value);
}

short PaletteEntries(HPALETTE palette) {
  WORD n = 0;
  if (!palette || !GetObject(palette, sizeof n, &n))
    return 0;
  return (short)(n > kMaxEntries ? kMaxEntries : n);
}

/* The header describes an image the store makes, of a type that fits its
 * bits, and the block holds all it announces. */
BOOL NativeFits(const BYTE FAR *p, DWORD size) {
  if (size < OLE_NATIVE_HEADER)
    return FALSE;
  // Read as signed numbers, so a size above 32767 turns negative and is refused by the tests
  // below.
  short bits = (short)WordAt(p, kBits), width = (short)WordAt(p, kWidth), height = (short)WordAt(p, kHeight);
  short planes = (short)WordAt(p, kPlanes), align = (short)WordAt(p, kAlign), type = (short)WordAt(p, kType);
  WORD entries = WordAt(p, kEntries), stride = WordAt(p, kStride);
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32)
    return FALSE;
  if (width < 1 || height < 1 || planes != 1 || (align != 1 && align != 2 && align != 4))
    return FALSE;
  if (type != DOC_RGB && type != DOC_GRAY && type != DOC_INDEXED && type != DOC_BW && type != DOC_INDEXED16 &&
      type != DOC_CMYK)
    return FALSE;
  if (DocTypeBits(type) != bits || entries > kMaxEntries || stride == 0)
    return FALSE;
  // An 8-bit image 100 wide and 50 high with 256 entries and 100 bytes per row needs 28 + 768 +
  // 5000 = 5796 bytes. A larger block passes, as OleRenderNative itself allocates a little more
  // than it fills.
  unsigned long long need = OLE_NATIVE_HEADER + 3ull * entries + (unsigned long long)height * stride;
  return need <= size;
}

HPALETTE MakePalette(const BYTE FAR *table, WORD entries, WORD version) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(LOGPALETTE) + (DWORD)entries * sizeof(PALETTEENTRY));
  LOGPALETTE FAR *log = h ? (LOGPALETTE FAR *)GlobalLock(h) : nullptr;
  HPALETTE palette = 0;
  if (log) {
    log->palVersion = version;
    log->palNumEntries = entries;
    for (WORD i = 0; i < entries; i++)
      log->palPalEntry[i] = PALETTEENTRY{table[3 * i], table[3 * i + 1], table[3 * i + 2], 0};
    palette = CreatePalette(log);
    GlobalUnlock(h);
  }
  if (h)
    GlobalFree(h);
  return palette;
}

/* The rows of the block into the new buffer. */
short CopyRowsIn(short image, const BYTE FAR *rows, WORD stride, short height) {
  ROWCURSOR cur;
  if (BufOpenRows(image, 0, BUF_WRITEONLY, -1, &cur) != 1)
    return -1;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = 1;
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&cur);
    if (!row) {
      r = -1;
      break;
    }
    // Moves the block's whole row length, so the caller must first make sure that the buffer's
    // rows are just as long.
    std::memcpy(row, rows + (DWORD)y * stride, stride);
  }
  BufCloseRows(&cur);
  SetCursor(old);
  return r;
}

float ResolutionOf(WORD value, short screen) { return value >= 1 ? (float)value : (float)screen; }

} // namespace

HGLOBAL OleRenderNative(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  short image = d->image, type = d->type;
  HPALETTE palette = d->palette;
  float xRes = d->xRes, yRes = d->yRes;
  DocUnlock(doc);
  WORD words[14];
  if (BufGetHeader(image, words) < 0)
    return 0;
  short entries = palette ? PaletteEntries(palette) : 0;
  BYTE header[OLE_NATIVE_HEADER];
  for (int i = 0; i < 14; i++)
    PutWord(header, i, words[i]);
  PutWord(header, kType, (WORD)type);
  // Without palette entries this word keeps what the store put there; OleReadNative takes it as
  // the palette version only when entries are present.
  if (entries > 0)
    PutWord(header, kVersion, kPaletteVersion);
  PutWord(header, kEntries, (WORD)entries);
  PutWord(header, kResX, (WORD)(xRes > kLimit ? kLimit : xRes));
  PutWord(header, kResY, (WORD)(yRes > kLimit ? kLimit : yRes));
  PutWord(header, kZero, 0);
  short height = (short)words[kHeight];
  WORD stride = words[kStride];
  // Six bytes more than header, palette and rows take. A sum from 65505 to 65535 is raised past
  // the 64K mark, so 65510 becomes 65638; NativeFits accepts the surplus.
  DWORD size = (DWORD)height * stride + 3u * entries + 34;
  if (size >= 65505 && size <= 65535)
    size += 128;
  if (GlobalCompact(0) < size)
    return 0;
  ROWCURSOR cur;
  // Opened before the block is allocated, so a failure here has nothing to free; from here on each
  // path must reach BufCloseRows.
  if (BufOpenRows(image, 0, BUF_READ, -1, &cur) != 1)
    return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  LPBYTE p = block ? (LPBYTE)GlobalLock(block) : nullptr;
  BOOL ok = p != nullptr;
  if (ok) {
    std::memcpy(p, header, sizeof header);
    LPBYTE at = p + OLE_NATIVE_HEADER;
    if (entries > 0) {
      PALETTEENTRY pe[kMaxEntries];
      GetPaletteEntries(palette, 0, (UINT)entries, pe);
      for (short i = 0; i < entries; i++, at += 3) {
        at[0] = pe[i].peRed;
        at[1] = pe[i].peGreen;
        at[2] = pe[i].peBlue;
      }
    }
    for (short y = 0; y < height && ok; y++, at += stride) {
      LPBYTE row = BufNextRow(&cur);
      if (row)
        std::memcpy(at, row, stride);
      else
        ok = FALSE;
    }
    GlobalUnlock(block);
  }
  BufCloseRows(&cur);
  if (!ok && block) {
    GlobalFree(block);
    block = 0;
  }
  return block;
}

OLESTATUS OleReadNative(HGLOBAL block, HWND FAR *view) {
  *view = 0;
  DWORD size = block ? GlobalSize(block) : 0;
  const BYTE FAR *p = size ? (const BYTE FAR *)GlobalLock(block) : nullptr;
  if (!p)
    return OLE_ERROR_MEMORY;
  OLESTATUS status = OLE_ERROR_MEMORY;
  if (!NativeFits(p, size)) {
    GlobalUnlock(block);
    return status;
  }
  short bits = (short)WordAt(p, kBits), width = (short)WordAt(p, kWidth), height = (short)WordAt(p, kHeight);
  short planes = (short)WordAt(p, kPlanes), align = (short)WordAt(p, kAlign), type = (short)WordAt(p, kType);
  WORD entries = WordAt(p, kEntries), stride = WordAt(p, kStride);
  HPALETTE palette = entries ? MakePalette(p + OLE_NATIVE_HEADER, entries, WordAt(p, kVersion)) : 0;
  short image = entries && !palette ? -1 : BufCreate(bits, width, height, planes, align, 0);
  // NativeFits cannot know the row length the store chooses. A different one is refused before
  // copying, since CopyRowsIn moves stride bytes into each row.
  if (image > 0 && (WORD)BufGetInfo(image, 10) != stride) {
    BufFree(image);
    image = -1;
  } else if (image > 0 && CopyRowsIn(image, p + OLE_NATIVE_HEADER + 3 * entries, stride, height) != 1) {
    BufFree(image);
    image = -2;
  }
  // -1 stays silent, while a failed copy (-2) and the store's other codes are shown to the user.
  if (image == -2 || (image <= 0 && image != -1))
    ErrShowCode(AppFrameWindow, image, 0, 0);
  short doc = image > 0 ? DocCreate(image, ResolutionOf(WordAt(p, kResX), DocScreenResX),
                                    ResolutionOf(WordAt(p, kResY), DocScreenResY), 0, type)
                        : (short)-1;
  GlobalUnlock(block);
  if (image > 0 && doc <= 0) {
    ErrShowCode(AppFrameWindow, doc, 0, 0);
    BufFree(image);
  }
  if (doc > 0) {
    // The document takes the palette over, so the local handle is cleared and the DeleteObject at
    // the end runs only when no document was made.
    if (palette)
      DocSetPalette(doc, palette);
    palette = 0;
    if (LPDOCRECORD d = DocLock(doc)) {
      d->oleDoc = OleServer ? OleServer->current : nullptr;
      DocUnlock(doc);
    }
    DocCurrent = doc;
    HWND made = ViewCreateForDoc("");
    // A queued view counts as failure too, because the caller needs a window handle; the new
    // document is closed again.
    if (made && made != VIEW_QUEUED) {
      *view = made;
      status = OLE_OK;
    } else {
      ErrShowCode(AppFrameWindow, kErrResources, 0, 0);
      DocClose(doc);
    }
  }
  if (palette)
    DeleteObject(palette);
  return status;
}

// Writes class, path and item back to back, each with its null, and one more null at the end.
// Lengths 3, 5 and 11 give 23 bytes: the item starts at 10 and the last null is at 22. Without
// file data the path is empty.
HGLOBAL OleMakeLinkData(HGLOBAL fileData, short x, short y, DWORD heightWidth) {
  char cls[32], path[260] = "", item[64];
  LoadString(AppInstance, 5670, cls, sizeof cls);
  if (fileData)
    if (LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData)) {
      lstrcpyn(path, f->Path, sizeof f->Path);
      GlobalUnlock(fileData);
    }
  // The high word is the width despite the parameter's name: a 640 by 480 image arrives as
  // MAKELONG(480, 640) and gives "0 0 640 480", the order OleParseItem reads.
  wsprintf(item, "%d %d %d %d", x, y, (int)HIWORD(heightWidth), (int)LOWORD(heightWidth));
  int lc = lstrlen(cls), lp = lstrlen(path), li = lstrlen(item);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)(lc + lp + li + 4));
  LPSTR p = h ? (LPSTR)GlobalLock(h) : nullptr;
  if (!p) {
    if (h)
      GlobalFree(h);
    return 0;
  }
  std::memcpy(p, cls, lc + 1);
  std::memcpy(p + lc + 1, path, lp + 1);
  std::memcpy(p + lc + lp + 2, item, li + 1);
  p[lc + lp + li + 3] = '\0';
  GlobalUnlock(h);
  return h;
}

BOOL OleParseItem(LPCSTR item, short imageWidth, short imageHeight, RECT FAR *rect) {
  long v[4];
  const char *s = item;
  for (int i = 0; i < 4; i++) {
    if (i > 0 && *s++ != ' ')
      return FALSE;
    // strtol would skip blanks and take a sign, so a digit is demanded first.
    if (*s < '0' || *s > '9')
      return FALSE;
    char *end;
    v[i] = std::strtol(s, &end, 10);
    // Nine digits at most keep the sums below in a 32-bit long: 999999999 twice is 1999999998.
    if (end - s > 9)
      return FALSE;
    s = end;
  }
  if (*s)
    return FALSE;
  long right = v[0] + v[2], bottom = v[1] + v[3];
  // On a 200 by 100 image "10 20 300 200" becomes 10, 20, 200, 100. "250 0 10 10" gives left and
  // right both 200 and so FALSE, though the rectangle has been written.
  rect->left = (int)(v[0] < imageWidth ? v[0] : imageWidth);
  rect->top = (int)(v[1] < imageHeight ? v[1] : imageHeight);
  rect->right = (int)(right < imageWidth ? right : imageWidth);
  rect->bottom = (int)(bottom < imageHeight ? bottom : imageHeight);
  return rect->right > rect->left && rect->bottom > rect->top;
}

void OleMetafileExtents(short width, short height, short dpi, int FAR *xExt, int FAR *yExt) {
  long d = dpi >= 1 ? dpi : 1;
  // 2540 hundredths of a millimetre make an inch: 640 pixels at 96 dpi give 16933. At that
  // resolution widths from 1239 pixels up are held at 32767.
  long x = (long)width * 2540 / d, y = (long)height * 2540 / d;
  *xExt = (int)(x > kLimit ? kLimit : x);
  *yExt = (int)(y > kLimit ? kLimit : y);
}

void OleMakeTitle(LPCSTR client, LPCSTR document, LPSTR out, short size) {
  short n = 0;
  for (LPCSTR s = client; *s && n < size - 1; s++)
    out[n++] = *s;
  if (n < size - 1)
    out[n++] = '-';
  // Only the document's name loses its parentheses: "Write" and "a(1).wri" give "Write-a1.wri".
  // Each test leaves one byte for the null, so size must be at least 1.
  for (LPCSTR s = document; *s && n < size - 1; s++)
    if (*s != '(' && *s != ')')
      out[n++] = *s;
  out[n] = '\0';
}
