/* The blocks that carry an image between the program and a companion:
 * the 198-byte image description, the palette block of triples, the
 * 184-byte buffer information and the 56-byte exchange block that holds
 * their handles. Each is written and read word by word at its byte
 * offsets; a block from another program is used only when its size holds
 * what is read from it. */
#include "iac.h"

#include "viewwnd.h"
#include "view.h"

#include "docrows.h"

#include <cstring>
#include <vector>

namespace {

// Zeroed memory matters here: an unwritten handle word reads as 0, which FreeHandles skips.
HGLOBAL AllocZero(DWORD bytes) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }

/* Palette entries of an indexed description by its exact type. */
short EntriesFor(short exactType) {
  // The count decides how many bytes IacPaletteFromBlock demands: 16 entries need 48 bytes, 256
  // need 768. An unlisted type takes the largest size.
  switch (exactType) {
  case DOC_BW:
    return 2;
  case DOC_INDEXED16:
  case 7:
    return 16;
  case 6:
    return 8;
  default:
    return 256;
  }
}

/* A block of the buffer's information, 0 when the buffer is absent. */
HGLOBAL InfoBlock(short buffer) {
  if (buffer <= 0)
    return 0;
  HGLOBAL h = AllocZero(IAC_BUFFERINFO_BYTES);
  BYTE FAR *p = h ? (BYTE FAR *)GlobalLock(h) : nullptr;
  if (!p) {
    if (h)
      GlobalFree(h);
    return 0;
  }
  // The block must be unlocked on both outcomes before it is either freed or handed on, so the
  // result is kept and tested afterwards.
  short r = IacFillBufferInfo(p, buffer);
  GlobalUnlock(h);
  if (r <= 0) {
    GlobalFree(h);
    return 0;
  }
  return h;
}

// Walks the six handle words at offsets 0 to 10 and frees what they name. The words are not
// cleared and the exchange block itself is left to the caller, which must still have it locked.
void FreeHandles(const BYTE FAR *x) {
  for (int at = 0; at <= IAC_X_PALETTE; at += 2)
    if (HGLOBAL h = (HGLOBAL)IacGetWord(x, at))
      GlobalFree(h);
}

} // namespace

// A non-null result is locked, so the caller owes a GlobalUnlock; after null it owes nothing.
BYTE FAR *IacLockBlock(HGLOBAL block, DWORD bytes) {
  if (!block || GlobalSize(block) < bytes)
    return nullptr;
  return (BYTE FAR *)GlobalLock(block);
}

short IacCheckType(short type) {
  switch (type) {
  case DOC_RGB:
  case DOC_GRAY:
  case DOC_INDEXED:
  case DOC_BW:
  case DOC_INDEXED16:
  case DOC_CMYK:
    return type;
  default:
    return 0;
  }
}

short IacFillBufferInfo(BYTE FAR *info, short buffer) {
  BYTE whole[36 + 512] = {};
  if (buffer <= 0 || BufGetHeaderAndSwapPath(buffer, whole) <= 0)
    return 0;
  // Cleared only once the buffer is known to exist, so a failed call leaves the caller's block
  // untouched.
  std::memset(info, 0, IAC_BUFFERINFO_BYTES);
  std::memcpy(info, whole, 28);
  // The path gets 172 - 36 = 136 bytes with its terminator; a longer one is cut at 135 characters
  // so that it cannot run into the resolution words.
  lstrcpyn((LPSTR)info + IAC_B_SWAPPATH, (LPCSTR)whole + IAC_B_SWAPPATH, IAC_B_XRES - IAC_B_SWAPPATH);
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d;
  // Resolution, type and palette come from the active window's document, and only when the buffer
  // is its image or floating buffer. For others, such as a mask, these words stay 0.
  if (doc > 0 && DocCopyRecord(doc, &d) && (d.image == buffer || d.floating == buffer)) {
    IacPutWord(info, IAC_B_XRES, (WORD)(short)d.xRes);
    IacPutWord(info, IAC_B_YRES, (WORD)(short)d.yRes);
    IacPutWord(info, IAC_B_TYPE, (WORD)d.type);
    IacPutWord(info, IAC_B_PALETTE, (WORD)d.palette);
  }
  return 1;
}

short IacDocToExchange(BYTE FAR *x, const DOCRECORD FAR *d) {
  std::memset(x, 0, IAC_DESCRIPTION_BYTES);
  IacPutWord(x, IAC_D_XRES, (WORD)(short)d->xRes);
  IacPutWord(x, IAC_D_YRES, (WORD)(short)d->yRes);
  // Black-and-white and 16-colour images travel under the class DOC_INDEXED, with the exact type
  // in IAC_D_TYPE; IacExchangeToDoc needs both words to undo this.
  short cls = d->type == DOC_BW || d->type == DOC_INDEXED16 ? DOC_INDEXED : d->type;
  IacPutWord(x, IAC_D_CLASS, (WORD)cls);
  IacPutWord(x, IAC_D_IMAGE, (WORD)d->image);
  IacPutWord(x, IAC_D_FLOATING, (WORD)d->floating);
  IacPutWord(x, IAC_D_SELX, (WORD)d->selX);
  IacPutWord(x, IAC_D_SELY, (WORD)d->selY);
  IacPutWord(x, IAC_D_SELW, (WORD)d->selWidth);
  IacPutWord(x, IAC_D_SELH, (WORD)d->selHeight);
  IacPutWord(x, IAC_D_MASK, (WORD)d->mask);
  IacPutWord(x, IAC_D_SELKIND, (WORD)d->selKind);
  IacPutWord(x, IAC_D_TYPE, (WORD)d->type);
  IacPutWord(x, IAC_D_FLOATFLAG, (WORD)d->floatingLifted);
  return 1;
}

// Reads up to byte 161 without a size check, so the caller must have locked x for at least that
// much. Fields of d not assigned here keep their values.
short IacExchangeToDoc(DOCRECORD FAR *d, const BYTE FAR *x) {
  d->image = (short)IacGetWord(x, IAC_D_IMAGE);
  d->mask = (short)IacGetWord(x, IAC_D_MASK);
  d->floating = (short)IacGetWord(x, IAC_D_FLOATING);
  short xr = (short)IacGetWord(x, IAC_D_XRES), yr = (short)IacGetWord(x, IAC_D_YRES);
  // The word is read as signed, so 0 and anything from 0x8000 up (0xFFFF is -1) fall back to the
  // screen resolution.
  d->xRes = xr >= 1 ? (float)xr : (float)DocScreenResX;
  d->yRes = yr >= 1 ? (float)yr : (float)DocScreenResY;
  d->selX = (short)IacGetWord(x, IAC_D_SELX);
  d->selY = (short)IacGetWord(x, IAC_D_SELY);
  d->selWidth = (short)IacGetWord(x, IAC_D_SELW);
  d->selHeight = (short)IacGetWord(x, IAC_D_SELH);
  // A selection kind means something only with a mask, so it is dropped when there is none.
  d->selKind = d->mask > 0 ? (short)IacGetWord(x, IAC_D_SELKIND) : 0;
  short cls = (short)IacGetWord(x, IAC_D_CLASS);
  // The exact type counts only for the indexed class: DOC_INDEXED with DOC_BW gives DOC_BW, while
  // for DOC_RGB the type word is ignored.
  d->type = cls == DOC_INDEXED ? (short)IacGetWord(x, IAC_D_TYPE) : cls;
  d->palette = (HPALETTE)IacGetWord(x, IAC_D_PALETTE);
  d->floatingLifted = (short)IacGetWord(x, IAC_D_FLOATFLAG);
  return 1;
}

HGLOBAL IacMakePaletteBlock(const DOCRECORD FAR *d) {
  if ((d->type != DOC_INDEXED && d->type != DOC_INDEXED16) || !d->palette)
    return 0;
  WORD n = 0;
  // For a palette GetObject stores just a WORD, the entry count; n stays 0 if the call fails and
  // the next test then ends the function.
  GetObject(d->palette, sizeof n, &n);
  if (n <= 1)
    return 0;
  std::vector<PALETTEENTRY> entries(n);
  GetPaletteEntries(d->palette, 0, n, entries.data());
  // Three bytes per entry plus the spare: 16 colours take 48 + 32 = 80 bytes.
  HGLOBAL h = AllocZero((DWORD)n * 3 + IAC_PALETTE_SPARE);
  BYTE FAR *p = h ? (BYTE FAR *)GlobalLock(h) : nullptr;
  if (!p) {
    if (h)
      GlobalFree(h);
    return 0;
  }
  for (WORD i = 0; i < n; i++) {
    p[3 * i] = entries[i].peRed;
    p[3 * i + 1] = entries[i].peGreen;
    p[3 * i + 2] = entries[i].peBlue;
  }
  GlobalUnlock(h);
  return h;
}

HPALETTE IacPaletteFromBlock(const BYTE FAR *x, HGLOBAL block) {
  if (!block || (short)IacGetWord(x, IAC_D_CLASS) != DOC_INDEXED)
    return 0;
  short n = EntriesFor((short)IacGetWord(x, IAC_D_TYPE));
  // The size is checked against the count the description claims, so a block too short for its
  // type yields no palette instead of a read past its end.
  const BYTE FAR *p = IacLockBlock(block, (DWORD)n * 3);
  if (!p)
    return 0;
  // LOGPALETTE already contains one entry, so this leaves room for one more than n.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + (size_t)n * sizeof(PALETTEENTRY));
  LOGPALETTE *log = (LOGPALETTE *)buf.data();
  log->palVersion = 0x300;
  log->palNumEntries = (WORD)n;
  for (short i = 0; i < n; i++)
    log->palPalEntry[i] = PALETTEENTRY{p[3 * i], p[3 * i + 1], p[3 * i + 2], 0};
  GlobalUnlock(block);
  // The new palette belongs to the caller; the block is only unlocked, not freed.
  return CreatePalette(log);
}

// Builds the exchange block from a copy of the view's document record, storing each sub-block's
// handle in it as it is made. The caller receives it unlocked and owns the sub-blocks too: freeing
// the outer block alone does not free them.
HGLOBAL IacMakeExportBlock(HWND view) {
  short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d;
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return 0;
  HGLOBAL block = AllocZero(IAC_EXCHANGE_BYTES);
  BYTE FAR *x = block ? (BYTE FAR *)GlobalLock(block) : nullptr;
  if (!x) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  BOOL ok = TRUE;
  HGLOBAL desc = AllocZero(IAC_DESCRIPTION_BYTES);
  if (BYTE FAR *p = desc ? (BYTE FAR *)GlobalLock(desc) : nullptr) {
    IacDocToExchange(p, &d);
    GlobalUnlock(desc);
    IacPutWord(x, IAC_X_DESCRIPTION, (WORD)desc);
  } else {
    ok = FALSE;
  }
  // A 0 here simply means no palette block and does not fail the export.
  IacPutWord(x, IAC_X_PALETTE, (WORD)IacMakePaletteBlock(&d));
  if (d.mergeSettings) {
    HGLOBAL merge = AllocZero(IAC_MERGE_BYTES);
    const BYTE FAR *from = IacLockBlock(d.mergeSettings, sizeof(MERGESETTINGS));
    BYTE FAR *to = merge ? (BYTE FAR *)GlobalLock(merge) : nullptr;
    if (from && to) {
      std::memcpy(to, from, sizeof(MERGESETTINGS));
      // The mark goes into the copy only; the document's own merge settings keep their madeFor
      // value.
      IacPutWord(to, offsetof(MERGESETTINGS, madeFor), (WORD)-2);
      IacPutWord(x, IAC_X_MERGE, (WORD)merge);
    } else {
      ok = FALSE;
    }
    if (from)
      GlobalUnlock(d.mergeSettings);
    if (to)
      GlobalUnlock(merge);
    if (!to && merge)
      GlobalFree(merge);
  }
  const short buffers[3] = {d.image, d.mask, d.floating};
  for (int i = 0; i < 3 && ok; i++)
    if (buffers[i] > 0) {
      HGLOBAL info = InfoBlock(buffers[i]);
      ok = info != 0;
      // Image, mask and floating land at offsets 2, 4 and 6. An absent buffer leaves its word 0,
      // but one whose information cannot be made fails the whole export.
      IacPutWord(x, IAC_X_IMAGE + 2 * i, (WORD)info);
    }
  if (!ok) {
    // The handles are read out of x, so they must be freed while the block is still locked.
    FreeHandles(x);
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
  }
  GlobalUnlock(block);
  return block;
}
