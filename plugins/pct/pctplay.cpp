/* The PICT opcode interpreter: one walk over the opcode stream from the
 * first opcode to the end of the picture, measuring every opcode of
 * versions 1 and 2 so that those we do not draw are passed over.
 *
 * The stream comes through a window of 18,884 bytes refilled 16,384 bytes
 * at a time. Only short data are used in place: an opcode whose length is
 * a 16-bit word (comments, clip regions, skipped records) is passed over
 * as a stream, and a polygon or a region is copied into a buffer of its
 * own, since either may be larger than the window. */
#include "pct.h"

#include "plugfile.h"
#include "plugskel.h"

#include <cstring>

LPBYTE PictAlloc(HGLOBAL *h, DWORD n) {
  *h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n ? n : 1);
  LPBYTE p = *h ? (LPBYTE)GlobalLock(*h) : nullptr;
  if (!p && *h) {
    GlobalFree(*h);
    *h = 0;
  }
  return p;
}

void PictFree(HGLOBAL h) {
  if (h) {
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

void PictGetRect(const BYTE FAR *p, PICTRECT *r) {
  r->top = (short)PlugBe16(p);
  r->left = (short)PlugBe16(p + 2);
  r->bottom = (short)PlugBe16(p + 4);
  r->right = (short)PlugBe16(p + 6);
}

short PictWinFill(PICTWINDOW *w, WORD n) {
  if ((DWORD)w->valid - w->pos >= n)
    return 1;
  /* Move what is left to the front and read behind it. */
  WORD left = (WORD)(w->valid - w->pos);
  memmove(w->buf, w->buf + w->pos, left);
  w->base += w->pos;
  w->pos = 0;
  w->valid = left;
  while (w->valid < n) {
    DWORD room = PICT_WINDOW_SIZE - w->valid;
    LONG got = PlugReadSome(w->file, w->buf + w->valid, room < PICT_WINDOW_READ ? room : PICT_WINDOW_READ);
    if (got < 0)
      return -1;
    if (got == 0)
      return 0;
    w->valid = (WORD)(w->valid + got);
  }
  return 1;
}

short PictWinRead(PICTWINDOW *w, LPBYTE dst, DWORD n) {
  while (n) {
    WORD part = (WORD)(n < PICT_WINDOW_READ ? n : PICT_WINDOW_READ);
    if ((DWORD)w->valid - w->pos < part) {
      short r = PictWinFill(w, part);
      if (r < 1)
        return r;
    }
    memcpy(dst, w->buf + w->pos, part);
    w->pos = (WORD)(w->pos + part);
    dst += part;
    n -= part;
  }
  return 1;
}

short PictWinSkip(PICTWINDOW *w, DWORD n) {
  while (n) {
    DWORD held = (DWORD)w->valid - w->pos;
    if (held >= n) {
      w->pos = (WORD)(w->pos + n);
      return 1;
    }
    n -= held;
    w->pos = w->valid;
    short r = PictWinFill(w, 1);
    if (r < 1)
      return r;
  }
  return 1;
}

namespace {

/* How an opcode's data are measured. */
enum OpForm {
  kFixed,    /* `len` bytes */
  kWordSelf, /* a 16-bit length that counts itself */
  kWordPlus, /* 2 + a 16-bit length */
  kLongPlus, /* 4 + a 32-bit length */
  kCount,    /* `len` bytes and the count byte at offset `at` */
  kComment,  /* 4 + the word at offset 2 */
  kPixPat,   /* 16 bytes when the pattern type is 2 */
  kImage,    /* a bitmap or pixmap opcode */
  kEnd,
};

struct OpInfo {
  OpForm form;
  WORD len, at;
  bool vector;
};

OpInfo Measure(WORD op) {
  if (op > 0xFF) {
    if (op <= 0x7FFF)
      return {kFixed, (WORD)(2 * (op >> 8)), 0, false};
    if (op <= 0x80FF)
      return {kFixed, 0, 0, false};
    return {kLongPlus, 0, 0, false};
  }
  switch (op) {
  case 0x01: return {kWordSelf, 0, 0, false};
  case 0x02: case 0x09: case 0x0A: case 0x10: return {kFixed, 8, 0, false};
  case 0x03: case 0x05: case 0x08: case 0x0D: case 0x15: case 0x16: case 0xA0: return {kFixed, 2, 0, false};
  case 0x04: return {kFixed, 1, 0, false};
  case 0x06: case 0x07: case 0x0B: case 0x0C: case 0x0E: case 0x0F: return {kFixed, 4, 0, false};
  case 0x12: case 0x13: case 0x14: return {kPixPat, 16, 0, false};
  case 0x1A: case 0x1B: case 0x1D: case 0x1F: return {kFixed, 6, 0, false};
  case 0x20: return {kFixed, 8, 0, true};
  case 0x21: return {kFixed, 4, 0, true};
  case 0x22: return {kFixed, 6, 0, true};
  case 0x23: return {kFixed, 2, 0, true};
  case 0x28: return {kCount, 5, 4, true};
  case 0x29: case 0x2A: return {kCount, 2, 1, true};
  case 0x2B: return {kCount, 3, 2, true};
  case 0x2C: return {kCount, 5, 4, false};
  case 0x2D: return {kFixed, 10, 0, false};
  case 0xA1: return {kComment, 0, 0, false};
  case 0xFF: return {kEnd, 0, 0, false};
  default: break;
  }
  if ((op >= 0x24 && op <= 0x27) || op == 0x2E || op == 0x2F || (op >= 0x92 && op <= 0x97) ||
      (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF))
    return {kWordPlus, 0, 0, false};
  if (op >= 0x30 && op <= 0x5F) {
    WORD low = op & 0x0F;
    if (low <= 4)
      return {kFixed, 8, 0, true};
    if (low <= 7)
      return {kFixed, 8, 0, false};
    if (low <= 0x0C)
      return {kFixed, 0, 0, true};
    return {kFixed, 0, 0, false};
  }
  if (op >= 0x60 && op <= 0x6F) {
    WORD low = op & 0x0F;
    if (low <= 7)
      return {kFixed, 12, 0, low <= 4};
    return {kFixed, 4, 0, low <= 0x0C};
  }
  if ((op >= 0x70 && op <= 0x77) || (op >= 0x80 && op <= 0x87))
    return {kWordSelf, 0, 0, (op & 0x0F) <= 4};
  if (op >= 0x90 && op <= 0x9B)
    return {kImage, 0, 0, false};
  if (op >= 0xD0 && op <= 0xFE)
    return {kLongPlus, 0, 0, false};
  /* 0x00, 0x11, 0x17-0x19, 0x1C, 0x1E, 0x78-0x7F, 0x88-0x8F, 0xB0-0xCF */
  return {kFixed, 0, 0, false};
}

short ReadFailed(WORD place, WORD detail) { return PlugReportError(PICT_MOD_READ, place, detail, PLUG_MSG_READERROR); }

/* Passes n bytes of an opcode: 1, 2 when the stream ends first (so does
 * the picture), 0 after a report. */
short Skip(PICTRUN *run, DWORD n) {
  short r = PictWinSkip(&run->win, n);
  return r < 0 ? ReadFailed(4, 1) : r == 0 ? 2 : 1;
}

/* One opcode with its data; 1 go on, 2 end of picture, else the run's
 * result (0 or below, reported). */
short Step(PICTRUN *run, WORD op) {
  PICTWINDOW *w = &run->win;
  OpInfo info = Measure(op);
  if (info.form == kEnd)
    return 2;
  if (info.vector && run->mode == PICT_MODE_IDENTIFY)
    run->kind = PICT_KIND_VECTOR;
  bool draw = run->mode == PICT_MODE_DRAW;
  DWORD len = info.len;
  short r;
  switch (info.form) {
  case kImage:
    if (run->version == 1 && (op == 0x91 || op >= 0x99))
      return PlugReportError(PICT_MOD_READ, 3, op == 0x91 ? 7 : (WORD)(op - 0x99 + 8), PLUG_MSG_UNSUPPORTED);
    return PictImageOp(run, op);
  case kLongPlus:
    if ((r = PictWinFill(w, 4)) < 1)
      return r < 0 ? ReadFailed(4, 2) : 2;
    len = PlugBe32(PictWinData(w));
    r = Skip(run, 4);
    return r == 1 ? Skip(run, len) : r;
  case kWordPlus:
  case kComment:
    if ((r = PictWinFill(w, info.form == kComment ? 4 : 2)) < 1)
      return r < 0 ? ReadFailed(6, 1) : 2;
    len = info.form == kComment ? 4 + (DWORD)PlugBe16(PictWinData(w) + 2) : 2 + (DWORD)PlugBe16(PictWinData(w));
    if (draw && op == 0x2E && (r = PictDrawOp(run, op, PictWinData(w), 0)) < 1)
      return r;
    return Skip(run, len);
  case kWordSelf: {
    if ((r = PictWinFill(w, 2)) < 1)
      return r < 0 ? ReadFailed(6, 1) : 2;
    WORD size = PlugBe16(PictWinData(w));
    if (size < 2)
      size = 2;
    if (!draw || op == 0x01 || !info.vector)
      return Skip(run, size);
    /* A polygon or region of any size, in a buffer of its own. */
    HGLOBAL h;
    LPBYTE copy = PictAlloc(&h, size);
    if (!copy)
      return PlugReportError(PICT_MOD_SHAPES, 6, 1, PLUG_MSG_NOGLOBALMEM);
    r = PictWinRead(w, copy, size);
    if (r == 1)
      r = PictDrawOp(run, op, copy, size);
    else
      r = r < 0 ? ReadFailed(6, 1) : 2;
    PictFree(h);
    return r;
  }
  case kCount:
    if ((r = PictWinFill(w, (WORD)(info.at + 1))) < 1)
      return r < 0 ? ReadFailed(6, 1) : 2;
    len = info.len + (DWORD)PictWinData(w)[info.at];
    break;
  case kPixPat:
    if ((r = PictWinFill(w, 2)) < 1)
      return r < 0 ? ReadFailed(6, 1) : 2;
    if (PlugBe16(PictWinData(w)) != 2)
      return PlugReportError(PICT_MOD_READ, 3, op == 0x12 ? 4 : 5, PLUG_MSG_UNSUPPORTED);
    break;
  default: break;
  }
  if ((r = PictWinFill(w, (WORD)len)) < 1)
    return r < 0 ? ReadFailed(6, 1) : 2;
  if (draw && op <= 0x8F && (r = PictDrawOp(run, op, PictWinData(w), (WORD)len)) < 1)
    return r;
  w->pos = (WORD)(w->pos + len);
  return 1;
}

/* The end of a run: the metafile closed (answered through *mf for a
 * vector picture) or deleted, the palette block of a drawing run or a
 * failed one freed. */
void Finish(PICTRUN *run, bool complete, HMETAFILE *mf) {
  if (run->dc) {
    PictStateEnd(run);
    HMETAFILE h = CloseMetaFile(run->dc);
    run->dc = 0;
    if (complete && !run->tail->rasterDirect && h)
      *mf = h;
    else if (h)
      DeleteMetaFile(h);
  }
  /* Identification leaves the palette block for the drawing run. */
  if (complete && run->mode == PICT_MODE_IDENTIFY)
    return;
  if (run->tail->paletteEntries)
    GlobalFree(run->tail->paletteEntries);
  run->tail->paletteEntries = 0;
  run->tail->paletteRealized = 0;
  run->tail->hasColorTable = 0;
}

} // namespace

short PictPlay(HFILE file, LPFILEDATA fd, LPPICTTAIL tail, LPFILEREQUEST request, LPFNREADLINE callback,
               int mode, HMETAFILE *metafile) {
  PICTRUN run{};
  run.file = file;
  run.fd = fd;
  run.tail = tail;
  run.request = request;
  run.callback = callback;
  run.mode = mode;
  run.version = tail->version;
  run.kind = PICT_KIND_RASTER;
  run.win.file = file;
  run.win.buf = PictAlloc(&run.win.handle, PICT_WINDOW_SIZE);
  if (!run.win.buf)
    return PlugReportError(PICT_MOD_READ, 3, 1, PLUG_MSG_NOGLOBALMEM);
  run.win.base = tail->opcodeStart;
  short result = 1;
  if (!PlugSeek(file, tail->opcodeStart) || PictWinFill(&run.win, 1) < 0)
    result = PlugReportError(PICT_MOD_READ, 3, 2, PLUG_MSG_READERROR);
  if (result == 1 && mode == PICT_MODE_DRAW) {
    run.dc = CreateMetaFile(nullptr);
    if (!run.dc) {
      result = PlugReportError(PICT_MOD_READ, 3, 3, PLUG_MSG_NOGLOBALMEM);
    } else {
      SetWindowOrg(run.dc, tail->frame[0], tail->frame[1]);
      SetWindowExt(run.dc, tail->frame[2] - tail->frame[0], tail->frame[3] - tail->frame[1]);
      if (!PictStateBegin(&run))
        result = 0;
    }
  }
  WORD opSize = run.version == 2 ? 2 : 1;
  while (result == 1) {
    PICTWINDOW *w = &run.win;
    /* Version-2 opcodes start at even offsets of the stream. */
    if (opSize == 2 && ((w->base + w->pos - tail->opcodeStart) & 1)) {
      short s = PictWinSkip(w, 1);
      if (s < 1) {
        result = s < 0 ? ReadFailed(6, 1) : 2;
        break;
      }
    }
    short s = PictWinFill(w, opSize);
    if (s < 1) {
      result = s < 0 ? ReadFailed(6, 1) : 2;
      break;
    }
    WORD op = opSize == 2 ? PlugBe16(PictWinData(w)) : PictWinData(w)[0];
    w->pos = (WORD)(w->pos + opSize);
    result = Step(&run, op);
  }
  PictFree(run.win.handle);
  HMETAFILE mf = 0;
  Finish(&run, result == 2, &mf);
  if (result != 2)
    return result;
  if (mode == PICT_MODE_IDENTIFY) {
    fd->Word502 = (WORD)run.kind;
    return 1;
  }
  if (tail->rasterDirect)
    return 1;
  if (!mf)
    return PlugReportError(PICT_MOD_READ, 3, 11, PLUG_MSG_READERROR);
  *metafile = mf;
  return 1;
}
