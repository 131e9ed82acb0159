/* The common frame of the conversion engines; see convint.h. */
#include "convint.h"

#include "doc.h"
#include "progress.h"

// Holds the setup and teardown that the conversions share. Begin takes the source's work copy,
// Create adds the result and both row cursors, and End undoes whatever was reached. Each flag is
// set only after its step succeeds, so a zeroed or half-built frame can go straight to End.
short ConvFrameBegin(ConvFrame &f, short doc) {
  f = {};
  short r = DocWorkBegin(&f.work, doc, -1, &f.source);
  if (r < 0)
    return r;
  f.working = true;
  f.width = BufGetInfo(f.source, 1);
  f.height = BufGetInfo(f.source, 2);
  f.xRes = f.yRes = 72;
  // Both resolutions stay 72 when the record cannot be locked.
  if (LPDOCRECORD d = DocLock(doc)) {
    f.xRes = d->xRes;
    f.yRes = d->yRes;
    DocUnlock(doc);
  }
  return 1;
}

short ConvFrameCreate(ConvFrame &f, short type, short bits, short width, short height, WORD readMode,
                      WORD writeMode) {
  short w = width ? width : f.width, h = height ? height : f.height;
  short result = DocCreateWithBuffer(bits, w, h, 1, 4, 0, f.xRes, f.yRes, 0, type);
  if (result < 0)
    return result;
  // Stored before the cursors open, so that ConvFrameEnd closes the document if either open fails.
  f.result = result;
  f.image = DocGetAttr(result, 16);
  short r = BufOpenRows(f.source, 0, readMode, -1, &f.in);
  if (r < 0)
    return r;
  f.inOpen = true;
  r = BufOpenRows(f.image, 0, writeMode, -1, &f.out);
  if (r < 0)
    return r;
  f.outOpen = true;
  return 1;
}

void ConvFrameMeter(ConvFrame &f, WORD text, LONG total) {
  ProgressBegin(MAKEINTRESOURCE(text), total, TRUE);
  f.meter = true;
}

LPBYTE ConvFrameRead(ConvFrame &f) { return BufNextRow(&f.in); }

LPBYTE ConvFrameWrite(ConvFrame &f) { return BufNextRow(&f.out); }

short ConvFrameEnd(ConvFrame &f, short r, HPALETTE palette) {
  if (f.meter)
    ProgressEnd(TRUE);
  if (f.outOpen)
    BufCloseRows(&f.out);
  if (f.inOpen)
    BufCloseRows(&f.in);
  if (f.working)
    DocWorkEnd(&f.work);
  // Callers must not touch the palette after this call, because both outcomes use it up.
  if (r < 0) {
    if (f.result > 0)
      DocClose(f.result);
    if (palette)
      DeleteObject(palette);
    return r;
  }
  WORD tag = 1;
  if (f.image > 0)
    BufTag(f.image, 1, &tag);
  if (palette)
    DocSetPalette(f.result, palette);
  return f.result;
}

HGLOBAL ConvAllocBlock(DWORD bytes, LPBYTE *p) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  *p = h ? static_cast<LPBYTE>(GlobalLock(h)) : nullptr;
  return h;
}

// Accepts null, so callers can free on every path.
void ConvFreeBlock(HGLOBAL h) {
  if (h) {
    GlobalUnlock(h);
    GlobalFree(h);
  }
}
