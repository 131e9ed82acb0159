/* The Windows clipboard: Copy and Cut put a clipboard document on it and
 * announce its formats for delayed rendering; the frame renders a format
 * when another program asks and lets everything go when another owner
 * takes the clipboard; Paste reads an image from the clipboard's DIB or
 * bitmap (or from handles handed over) through the checked DIB reader. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "docrows.h"
#include "frame.h"
#include "kfio.h"
#include "msgbox.h"
#include "oleserver.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

// Keeps one record, Win, of the copied document and the handles rendered from it, and a second,
// Given, that lends handles to a paste for the length of one call. Copy fills Win.doc and leaves
// the rendered handles empty; the first render request builds the DIB and its palette through
// ClipMakeDib, and a bitmap is then made from that DIB. A flag beside each rendered handle tells
// whether Windows has taken it, which decides who frees it. On the way in, ClipReadImage tries
// Given, then Win.doc, then the clipboard itself.
constexpr short kErrMemory = -1, kErrNoWindow = -64, kErrIncompatible = -92;
constexpr WORD kRenderMode = 773;
constexpr DWORD kPathBlockBytes = 546;
constexpr UINT IDS_NOPALETTE = 632;

/* The clipboard document and what was rendered of it. */
struct WindowsClip {
  // Above 0 while a copied document is held; ClipRenderFormat and ClipReadImage test it before
  // they use the document.
  short doc;
  HGLOBAL dib;
  HPALETTE palette;
  HBITMAP bitmap;
  HGLOBAL native;
  // TRUE once SetClipboardData has taken the handle. From then on Windows owns it, and
  // ForgetRendered must drop it without freeing it.
  BOOL gaveDib, gavePalette, gaveBitmap, gaveNative;
  BOOL withPalette; /* CF_PALETTE was announced */
  BOOL withNative;  /* the OLE formats were announced */
};
WindowsClip Win;

/* Handles handed over by ClipPasteDib. */
struct Handed {
  HGLOBAL dib;
  HPALETTE palette;
  HBITMAP bitmap;
};
// Filled just for the length of ClipPasteDib; a handle left here would make the next paste read it
// instead of the clipboard.
Handed Given;

// Frees what was rendered but not handed over, then clears handles and flags together, so that a
// second call finds nothing to free. The document and the announced formats stay as they are.
void ForgetRendered(void) {
  if (Win.dib && !Win.gaveDib)
    GlobalFree(Win.dib);
  if (Win.palette && !Win.gavePalette)
    DeleteObject(Win.palette);
  if (Win.bitmap && !Win.gaveBitmap)
    DeleteObject(Win.bitmap);
  if (Win.native && !Win.gaveNative)
    GlobalFree(Win.native);
  Win.dib = 0;
  Win.palette = 0;
  Win.bitmap = 0;
  Win.native = 0;
  Win.gaveDib = Win.gavePalette = Win.gaveBitmap = Win.gaveNative = FALSE;
}

/* A DIB of the bitmap with its palette: 1, 4 or 8 bits kept, else 24. */
HGLOBAL BitmapToDib(HBITMAP bitmap, HPALETTE palette) {
  BITMAP bm;
  if (!GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return 0;
  // Planes count too: 4 planes of 1 bit make a depth of 4. A depth of 16 or 32 ends up as 24 bits,
  // which needs no colour table.
  WORD depth = (WORD)(bm.bmPlanes * bm.bmBitsPixel);
  WORD bits = depth == 1 ? 1 : depth == 4 ? 4 : depth == 8 ? 8 : 24;
  // Rows are padded to whole 4-byte units and the table holds 4 bytes a colour. A width of 10 at
  // 24 bits gives (240 + 31) / 32 * 4 = 32 bytes a row and no table; at 8 bits it gives 12 bytes a
  // row and a table of 4 << 8 = 1024 bytes.
  DWORD rowBytes = ((DWORD)bm.bmWidth * bits + 31) / 32 * 4, table = bits == 24 ? 0 : 4u << bits;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                              sizeof(BITMAPINFOHEADER) + table + rowBytes * (DWORD)bm.bmHeight);
  LPBYTE p = block ? static_cast<LPBYTE>(GlobalLock(block)) : nullptr;
  if (!p) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  BITMAPINFOHEADER *h = reinterpret_cast<BITMAPINFOHEADER *>(p);
  h->biSize = sizeof *h;
  h->biWidth = bm.bmWidth;
  h->biHeight = bm.bmHeight;
  h->biPlanes = 1;
  h->biBitCount = bits;
  HDC dc = GetDC(0);
  // GetDIBits takes its colours from the palette selected in the DC, so the bitmap's palette goes
  // in first and the old one goes back before the DC is released.
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : 0;
  if (palette)
    RealizePalette(dc);
  int lines = GetDIBits(dc, bitmap, 0, (UINT)bm.bmHeight, p + sizeof *h + table, (BITMAPINFO *)h, DIB_RGB_COLORS);
  if (old)
    SelectPalette(dc, old, FALSE);
  ReleaseDC(0, dc);
  GlobalUnlock(block);
  if (lines <= 0) {
    GlobalFree(block);
    return 0;
  }
  return block;
}

/* Reads a DIB block: locked, read, unlocked; the block stays its owner's. */
short ReadDibBlock(HGLOBAL dib, BOOL marked16, short *resolution, short *type, HPALETTE *palette) {
  const BYTE *p = dib ? static_cast<const BYTE *>(GlobalLock(dib)) : nullptr;
  if (!p)
    return kErrMemory;
  short r = ClipDibRead(p, GlobalSize(dib), marked16, type, palette, resolution);
  GlobalUnlock(dib);
  return r;
}

// Goes through a temporary DIB, so that a bitmap is read by the same ClipDibRead as a DIB. A
// colour bitmap must have the screen's planes and bits; a monochrome one passes on any screen.
short ReadBitmap(HBITMAP bitmap, HPALETTE palette, short *resolution, short *type, HPALETTE *outPalette) {
  BITMAP bm;
  if (!GetObject(bitmap, sizeof bm, &bm))
    return kErrMemory;
  HDC dc = GetDC(0);
  int planes = GetDeviceCaps(dc, PLANES), bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(0, dc);
  bool mono = bm.bmPlanes == 1 && bm.bmBitsPixel == 1;
  if (!mono && (bm.bmPlanes != planes || bm.bmBitsPixel != bits))
    return kErrIncompatible;
  HGLOBAL dib = BitmapToDib(bitmap, palette);
  if (!dib)
    return kErrMemory;
  short r = ReadDibBlock(dib, bm.bmPlanes == 4, resolution, type, outPalette);
  GlobalFree(dib);
  return r;
}

/* A new path block (a FileData with only its path) of the source's file. */
HGLOBAL PathBlock(HGLOBAL fileData) {
  LPFILEDATA from = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  if (!from)
    return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPathBlockBytes);
  LPFILEDATA to = block ? (LPFILEDATA)GlobalLock(block) : nullptr;
  if (to) {
    lstrcpyn(to->Path, from->Path, sizeof to->Path);
    GlobalUnlock(block);
  }
  GlobalUnlock(fileData);
  return block;
}

} // namespace

short ClipCopyToWindows(short doc, short image, WORD command, short x, short y, short width, short height,
                        short channel) {
  DOCRECORD d{};
  if (!DocCopyRecord(doc, &d) || image <= 0)
    return kErrMemory;
  // EmptyClipboard makes the frame the owner, which is what brings later render requests to it. It
  // also sends WM_DESTROYCLIPBOARD to the previous owner; that may be this same frame, so it has
  // to happen before Win takes the new document.
  if (OpenClipboard(AppFrameWindow)) {
    EmptyClipboard();
    CloseClipboard();
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  // A channel of 0 or more goes out as gray, without palette or file path; a channel below 0
  // stands for the whole document.
  short type = channel >= 0 ? DOC_GRAY : d.type;
  HPALETTE palette = channel < 0 && d.palette ? DispDuplicatePalette(d.palette) : 0;
  HGLOBAL path = channel < 0 && d.fileData ? PathBlock(d.fileData) : 0;
  // A palette or path that the source has but that could not be copied counts as a failure, so no
  // incomplete copy is offered.
  bool failed = (channel < 0 && d.palette && !palette) || (channel < 0 && d.fileData && !path);
  short made = failed ? kErrMemory : DocCreate(image, d.xRes, d.xRes, 0, type);
  SetCursor(old);
  if (made <= 0) {
    if (palette)
      DeleteObject(palette);
    if (path)
      GlobalFree(path);
    return kErrMemory;
  }
  if (palette)
    DocSetPalette(made, palette);
  // The document holds the path block from here on; the link data below are still built from the
  // same handle.
  if (LPDOCRECORD m = path ? DocLock(made) : nullptr) {
    m->fileData = path;
    DocUnlock(made);
  }
  ForgetRendered();
  Win.doc = made;
  // Black and white goes without a palette, and RGB or CMYK gets one just on a palette display. A
  // gray document therefore announces CF_PALETTE on any display.
  Win.withPalette = type != DOC_BW && !((type == DOC_RGB || type == DOC_CMYK) && DisplayClass != DISP_PALETTE);
  Win.withNative = OleFormatNative != 0;
  DWORD size = MAKELONG(height, width);
  HGLOBAL owner = Win.withNative ? OleMakeLinkData(path, x, y, size) : 0;
  HGLOBAL object = Win.withNative && path && command == CMD_CLIP_COPY ? OleMakeLinkData(path, x, y, size) : 0;
  // The link handles are ours until SetClipboardData takes them, so a failure here frees both. The
  // new document is already in Win, and ClipCloseDocument closes it.
  if ((Win.withNative && !owner) || (path && command == CMD_CLIP_COPY && Win.withNative && !object) ||
      !OpenClipboard(AppFrameWindow)) {
    if (owner)
      GlobalFree(owner);
    if (object)
      GlobalFree(object);
    ClipCloseDocument();
    return kErrMemory;
  }
  // A handle of 0 announces a format for delayed rendering, while the link data go out ready made.
  // Windows lists formats in the order they are set, so the OLE formats come before the plain
  // pictures.
  if (Win.withNative) {
    SetClipboardData(OleFormatNative, 0);
    SetClipboardData(OleFormatOwnerLink, owner);
  }
  SetClipboardData(CF_DIB, 0);
  SetClipboardData(CF_BITMAP, 0);
  if (Win.withPalette)
    SetClipboardData(CF_PALETTE, 0);
  if (object)
    SetClipboardData(OleFormatObjectLink, object);
  CloseClipboard();
  return 1;
}

// A live view decides the document; doc counts when view is null or no longer a window. The
// returned block belongs to the caller.
HGLOBAL ClipMakeDibHandle(HWND view, short doc) {
  if (view && IsWindow(view))
    doc = ViewGetDocId(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d) || d.image <= 0)
    return 0;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  HGLOBAL dib = ClipDibWrite(d.image, d.type, d.palette, (short)d.xRes);
  SetCursor(old);
  return dib;
}

// In kRenderMode the DIB and its palette become Win.dib and Win.palette for ClipRenderFormat.
// Success is 1; callers must compare with 1, since a failure in that mode is negative and not 0.
short ClipMakeDib(HWND view, short doc, WORD mode) {
  HGLOBAL dib = ClipMakeDibHandle(view, doc);
  if (mode != kRenderMode)
    return dib ? 1 : 0;
  if (!dib)
    return kErrMemory;
  // Zeroed first, so that a failed copy leaves no palette and the colours come from the DIB's own
  // table.
  DOCRECORD d{};
  DocCopyRecord(view && IsWindow(view) ? ViewGetDocId(view) : doc, &d);
  /* An 8-bit DIB goes with its palette: the document's, else its table's. */
  HPALETTE palette = 0;
  const BITMAPINFOHEADER *h = static_cast<const BITMAPINFOHEADER *>(GlobalLock(dib));
  bool eight = h->biBitCount == 8;
  if (eight)
    palette = d.palette ? DispDuplicatePalette(d.palette)
                        : ClipPaletteFromQuads(reinterpret_cast<const RGBQUAD *>(h + 1), 256);
  GlobalUnlock(dib);
  if (eight && !palette) {
    GlobalFree(dib);
    return kErrMemory;
  }
  // Both new handles exist by now, so a failure above leaves the earlier rendering untouched.
  ForgetRendered();
  Win.dib = dib;
  Win.palette = palette;
  return 1;
}

namespace {

/* An 8-bit DIB of two colours as a monochrome bitmap: a bit set for every
 * byte that is not 0, rows of whole words from the top. */
HBITMAP MonoBitmapOfDib(const BITMAPINFOHEADER *h, const BYTE *bits) {
  const LONG width = h->biWidth, height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
    return 0;
  // The source rows are padded to 4 bytes and the target rows to 2. A width of 10 gives a stride
  // of 12 and rowBytes of 2; pixel 9 then sets bit 0x40 of byte 1. The limit of 32767 above keeps
  // both products within a LONG.
  const LONG stride = (width + 3) & ~3L, rowBytes = (width + 15) / 16 * 2;
  GlobalCompact(rowBytes * height);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)(rowBytes * height));
  BYTE *out = block ? static_cast<BYTE *>(GlobalLock(block)) : nullptr;
  if (!out) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  for (LONG y = 0; y < height; y++) {
    /* DIB rows run from the bottom unless the height is negative. */
    const BYTE *row = bits + (h->biHeight < 0 ? y : height - 1 - y) * stride;
    BYTE *to = out + y * rowBytes;
    for (LONG x = 0; x < width; x++)
      if (row[x])
        to[x >> 3] |= (BYTE)(0x80 >> (x & 7));
  }
  // CreateBitmap copies the bits, so the block can go straight after it.
  HBITMAP bitmap = CreateBitmap((int)width, (int)height, 1, 1, out);
  GlobalUnlock(block);
  GlobalFree(block);
  return bitmap;
}

} // namespace

HBITMAP ClipDibToBitmap(HGLOBAL dib, HPALETTE palette) {
  const BYTE *p = dib ? static_cast<const BYTE *>(GlobalLock(dib)) : nullptr;
  if (!p)
    return 0;
  if (GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) {
    GlobalUnlock(dib);
    return 0;
  }
  const BITMAPINFOHEADER *h = reinterpret_cast<const BITMAPINFOHEADER *>(p);
  WORD entries = 0;
  const DWORD rows = (DWORD)(h->biHeight < 0 ? -h->biHeight : h->biHeight);
  // The bytes an 8-bit DIB must have: a header of 40, a table of 1024 and 4 rows of width 10 need
  // 40 + 1024 + 12 * 4 = 1112.
  const DWORD need = h->biSize + ClipDibPaletteSize(h) + (DWORD)((h->biWidth + 3) & ~3L) * rows;
  // For a palette GetObject writes its number of entries as a WORD. Two entries on an 8-bit DIB
  // mean a two-colour picture, which becomes a true monochrome bitmap instead of one in the
  // screen's format.
  if (h->biBitCount == 8 && palette && GetObject(palette, sizeof entries, &entries) && entries == 2 &&
      h->biWidth > 0 && GlobalSize(dib) >= need) {
    HBITMAP mono = MonoBitmapOfDib(h, p + h->biSize + ClipDibPaletteSize(h));
    GlobalUnlock(dib);
    return mono;
  }
  HDC dc = GetDC(0);
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : 0;
  if (palette)
    RealizePalette(dc);
  HBITMAP bitmap = CreateDIBitmap(dc, h, CBM_INIT, p + h->biSize + ClipDibPaletteSize(h), (const BITMAPINFO *)h,
                                  DIB_RGB_COLORS);
  if (old)
    SelectPalette(dc, old, FALSE);
  ReleaseDC(0, dc);
  GlobalUnlock(dib);
  return bitmap;
}

BOOL ClipOwnsWindowsClipboard(void) { return Win.doc > 0; }

// Answers one request and hands a format over at most once. SetClipboardData returns the handle
// when it succeeds; otherwise the flag stays FALSE, the handle stays ours and a later request can
// try again.
void ClipRenderFormat(HWND, WPARAM format) {
  if (Win.doc <= 0)
    return;
  // The first request of any format builds the DIB, as the bitmap is made from it. Win.dib stays
  // set after it is handed over, so a CF_BITMAP request can still come later.
  if (!Win.dib && ClipMakeDib(0, Win.doc, kRenderMode) != 1)
    return;
  if (format == CF_DIB && !Win.gaveDib) {
    Win.gaveDib = SetClipboardData(CF_DIB, Win.dib) == Win.dib;
  } else if (format == CF_PALETTE && Win.palette && !Win.gavePalette) {
    Win.gavePalette = SetClipboardData(CF_PALETTE, Win.palette) == Win.palette;
  } else if (Win.withNative && format == OleFormatNative && !Win.gaveNative) {
    if (!Win.native)
      Win.native = OleRenderNative(Win.doc);
    if (Win.native)
      Win.gaveNative = SetClipboardData(OleFormatNative, Win.native) == Win.native;
  } else if (format == CF_BITMAP && !Win.gaveBitmap) {
    if (!Win.bitmap)
      Win.bitmap = ClipDibToBitmap(Win.dib, Win.palette);
    if (Win.bitmap)
      Win.gaveBitmap = SetClipboardData(CF_BITMAP, Win.bitmap) == Win.bitmap;
  }
}

// Sends the frame a render message for each announced format not yet handed over. The bitmap goes
// before the DIB it is made from.
void ClipRenderAllFormats(HWND frame) {
  if (!Win.gaveBitmap)
    SendMessage(frame, WM_RENDERFORMAT, CF_BITMAP, 0);
  if (!Win.gaveDib)
    SendMessage(frame, WM_RENDERFORMAT, CF_DIB, 0);
  if (Win.withPalette && !Win.gavePalette)
    SendMessage(frame, WM_RENDERFORMAT, CF_PALETTE, 0);
  if (Win.withNative && !Win.gaveNative)
    SendMessage(frame, WM_RENDERFORMAT, OleFormatNative, 0);
}

void ClipDestroyWindowsData(void) { ClipCloseDocument(); }

// The handles and their flags must be released before Win is cleared, or the record of what still
// has to be freed would be lost.
void ClipCloseDocument(void) {
  if (Win.doc > 0)
    DocClose(Win.doc);
  ForgetRendered();
  Win = WindowsClip{};
}

BOOL ClipWindowsHasImage(void) {
  if (IsClipboardFormatAvailable(CF_DIB))
    return TRUE;
  if (!IsClipboardFormatAvailable(CF_BITMAP))
    return FALSE;
  /* A monochrome bitmap gets its black and white palette beside it, so
   * that whoever reads the clipboard knows its two colours. */
  if (!OpenClipboard(AppFrameWindow))
    return TRUE;
  BITMAP bm;
  HBITMAP bitmap = (HBITMAP)GetClipboardData(CF_BITMAP);
  // Windows owns the palette once SetClipboardData returns it; if the call fails it is deleted
  // here.
  if (bitmap && GetObject(bitmap, sizeof bm, &bm) && bm.bmPlanes * bm.bmBitsPixel == 1 &&
      !IsClipboardFormatAvailable(CF_PALETTE))
    if (HPALETTE mono = DispPaletteMono())
      if (SetClipboardData(CF_PALETTE, mono) != mono)
        DeleteObject(mono);
  CloseClipboard();
  return TRUE;
}

// Returns an image above 0, 0 when the user declines, or a negative error. The image and palette
// are the caller's to free. Callers preset resolution and type, because some paths return without
// setting them.
short ClipReadImage(HWND owner, short *resolution, short *type, HPALETTE *palette) {
  *palette = 0;
  if (Given.dib)
    return ReadDibBlock(Given.dib, FALSE, resolution, type, palette);
  if (Given.bitmap)
    return ReadBitmap(Given.bitmap, Given.palette, resolution, type, palette);
  DOCRECORD d{};
  // Our own document is copied directly, which keeps its type and palette without a round trip
  // through a DIB.
  if (Win.doc > 0 && DocCopyRecord(Win.doc, &d)) {
    short copy = BufCopy(0, d.image, 0);
    if (copy <= 0)
      return copy < 0 ? copy : kErrMemory;
    *palette = d.palette ? DispDuplicatePalette(d.palette) : 0;
    if (d.palette && !*palette) {
      BufFree(copy);
      return kErrMemory;
    }
    *type = d.type;
    *resolution = (short)d.xRes;
    return copy;
  }
  if (!OpenClipboard(owner))
    return kErrMemory;
  short r = kErrMemory;
  // Handles from GetClipboardData stay the clipboard's: they are read before CloseClipboard and
  // not freed.
  HGLOBAL dib = (HGLOBAL)GetClipboardData(CF_DIB);
  if (dib) {
    r = ReadDibBlock(dib, FALSE, resolution, type, palette);
  } else if (HBITMAP bitmap = (HBITMAP)GetClipboardData(CF_BITMAP)) {
    HPALETTE withIt = (HPALETTE)GetClipboardData(CF_PALETTE);
    BITMAP bm;
    bool mono = GetObject(bitmap, sizeof bm, &bm) && bm.bmPlanes == 1 && bm.bmBitsPixel == 1;
    // On a palette display a colour bitmap without a palette may come out in wrong colours, so a
    // paste from Windows asks first. Declining gives 0, which the callers pass over without an
    // error message.
    if (!withIt && !mono && DisplayClass == DISP_PALETTE && ClipPastingFromWindows &&
        !MsgAskYes(AppFrameWindow, IDS_NOPALETTE, 0, 0))
      r = 0;
    else
      r = ReadBitmap(bitmap, withIt, resolution, type, palette);
  }
  CloseClipboard();
  return r;
}

// Returns 1 with the record filled, 0 when there is nothing to paste, or a negative error. The
// mask covers the whole image, and on success the image, mask and palette pass to the record.
short ClipReadWindowsClipboard(CLIPRECORD *record) {
  if (!ClipWindowsHasImage() && Win.doc <= 0)
    return 0;
  short resolution = 72, type = 0;
  HPALETTE palette = 0;
  short image = ClipReadImage(AppFrameWindow, &resolution, &type, &palette);
  if (image <= 0)
    return image;
  short width = BufGetInfo(image, 1), height = BufGetInfo(image, 2);
  short mask = ClipFullMask(width, height);
  if (mask <= 0) {
    BufFree(image);
    if (palette)
      DeleteObject(palette);
    return mask;
  }
  *record = CLIPRECORD{mask, 1, 0, 0, type, width, height, resolution, image, palette};
  return 1;
}

// A read error is shown here and answered with 0; later failures come back as codes for the
// caller. Until DocCreate succeeds the image and palette are freed here, and after that DocClose
// is the way to undo.
short ClipNewDocumentFromWindows(void) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short resolution = 72, type = 0;
  HPALETTE palette = 0;
  short image = ClipReadImage(AppFrameWindow, &resolution, &type, &palette);
  SetCursor(old);
  if (image <= 0) {
    if (image < 0)
      ErrShowCode(AppFrameWindow, image, 0, 0);
    return 0;
  }
  short doc = DocCreate(image, (float)resolution, (float)resolution, 0, type);
  if (doc <= 0) {
    BufFree(image);
    if (palette)
      DeleteObject(palette);
    return doc < 0 ? doc : kErrMemory;
  }
  if (palette)
    DocSetPalette(doc, palette);
  /* The new image comes selected whole, so that Copy and Cut can take it. */
  short width = BufGetInfo(image, 1), height = BufGetInfo(image, 2), mask = ClipFullMask(width, height);
  // Without a mask or a lock the document still opens, just with nothing selected; a mask that
  // found no document is freed.
  LPDOCRECORD d = mask > 0 ? DocLock(doc) : nullptr;
  if (d) {
    d->mask = mask;
    d->selKind = 1;
    d->selX = d->selY = 0;
    d->selWidth = width;
    d->selHeight = height;
    DocUnlock(doc);
  } else if (mask > 0) {
    BufFree(mask);
  }
  if (!ClipOpenUntitledView(doc)) {
    DocClose(doc);
    return kErrNoWindow;
  }
  CmdAfterFileOpen();
  return 1;
}

// Lends the handles to ClipReadImage, which prefers the DIB when both are given. They are read and
// not freed on this road, so they stay the caller's.
short ClipPasteDib(HGLOBAL dib, HPALETTE palette, HBITMAP bitmap) {
  if (!dib && !bitmap)
    return 0;
  Given = Handed{dib, palette, bitmap};
  short r = ClipNewDocumentFromWindows();
  Given = Handed{};
  return r;
}
