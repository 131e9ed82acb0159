/* EPS writing: the DOS EPS binary header, the PostScript section from the
 * templates of RCDATA 100 with the image rows as hexadecimal text or
 * binary data, the clipping path of the mask (epsclip.cpp) and the TIFF
 * preview through the TIFF writer. */
#include "eps.h"

#include "plugfile.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <new>

namespace {

const int kPieces = 16;
const int kHexLine = 128;     /* characters of a line of hexadecimal data */
const int kPieceBuffer = 1024; /* wsprintf's limit */

enum {
  PIECE_HEADER, PIECE_ENTITY, PIECE_CLIPHEAD, PIECE_CLIPEND, PIECE_NUMBERS, PIECE_GRAYPROC, PIECE_GRAYSCALE,
  PIECE_GRAYCLIP, PIECE_RGBDEFS, PIECE_RGBGRAY, PIECE_RGBHEAD, PIECE_RGBPROC, PIECE_RGBSCALE, PIECE_RGBCLIP,
  PIECE_BEGINBINARY, PIECE_CALL
};

/* What one write needs of the record, copied so that the host's call-back
 * may use the record meanwhile. */
struct EpsOut {
  HFILE file;
  LPFILEDATA fd;         /* the locked record: path, mask channel */
  IMAGEDESC image;
  EPSTAILPREVIEW t;
  LPFILEREQUEST request;
  LPFNWRITELINE callback;
  WORD bits, samples;
  DWORD rowBytes, dpi;
  const char FAR *piece[kPieces];
  char *text;            /* one formatted piece */
};

short WriteFail(WORD place, WORD detail, WORD id) { return PlugReportError(EPS_MOD_WRITE, place, detail, id); }

/* Formats piece i into the text and writes it; detail names the piece's
 * write in a report. */
short Piece(EpsOut &o, WORD detail, int i, ...) {
  va_list args;
  va_start(args, i);
  int n = wvsprintf(o.text, o.piece[i], args);
  va_end(args);
  if (n < 0 || !PlugWrite(o.file, o.text, (DWORD)n))
    return WriteFail(6, detail, PLUG_MSG_WRITEERROR);
  return 1;
}

/* The file name for the title: the path after its last backslash, with
 * any control character made harmless, so that no name can end the
 * comment line and put its own PostScript into the file. */
void TitleOf(const LPFILEDATA fd, char *out, size_t room) {
  size_t n = strnlen(fd->Path, sizeof fd->Path), from = 0;
  for (size_t i = 0; i < n; i++)
    if (fd->Path[i] == '\\')
      from = i + 1;
  size_t k = 0;
  for (size_t i = from; i < n && k + 1 < room; i++)
    out[k++] = (unsigned char)fd->Path[i] < ' ' ? '_' : fd->Path[i];
  out[k] = '\0';
}

short EpsWriteProlog(EpsOut &o) {
  HGLOBAL h;
  DWORD size;
  const char FAR *data = EpsLoadData(EPS_RC_PIECES, &h, &size);
  DWORD at = 0;
  for (int i = 0; data && i < kPieces; i++) {
    size_t n = strnlen(data + at, size - at);
    if (at + n >= size) {
      data = nullptr;
      break;
    }
    o.piece[i] = data + at;
    at += (DWORD)n + 1;
  }
  if (!data) {
    EpsFreeData(h);
    return WriteFail(6, 1, EPS_MSG_RCDATA);
  }
  o.text = new (std::nothrow) char[kPieceBuffer];
  if (!o.text) {
    EpsFreeData(h);
    return WriteFail(6, 2, PLUG_MSG_NOGLOBALMEM);
  }
  DWORD w = o.image.Width, ht = o.image.Height, d = o.dpi;
  WORD r = (WORD)o.rowBytes, ascii = o.t.eps.asciiHex;
  char title[sizeof o.fd->Path], date[16], clock[16];
  TitleOf(o.fd, title, sizeof title);
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  wsprintf(date, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
  wsprintf(clock, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  const char *readOp = ascii ? "readhexstring" : "readstring";
  bool mask = o.fd->MaskChannel != 0;
  short result = Piece(o, 3, PIECE_HEADER, (DWORD)((w * 72 + d - 1) / d), (DWORD)((ht * 72 + d - 1) / d), title, date,
                       clock);
  if (result == 1)
    result = Piece(o, 4, PIECE_ENTITY, (WORD)w, (WORD)ht, o.bits, o.samples, (WORD)d, r, ascii);
  if (result == 1 && mask) {
    result = Piece(o, 5, PIECE_CLIPHEAD);
    if (result == 1)
      result = EpsWriteClipPath(o.file, o.fd, o.request, o.callback);
    if (result == 1)
      result = Piece(o, 6, PIECE_CLIPEND);
  }
  if (result == 1)
    result = Piece(o, 7, PIECE_NUMBERS, (WORD)w, (WORD)ht, o.bits, (WORD)d, r);
  if (result == 1 && o.samples == 1) {
    result = Piece(o, 8, PIECE_GRAYPROC, readOp);
    if (result == 1)
      result = Piece(o, 9, PIECE_GRAYSCALE);
    if (result == 1 && mask)
      result = Piece(o, 10, PIECE_GRAYCLIP);
  } else if (result == 1) {
    result = Piece(o, 11, PIECE_RGBDEFS, (WORD)w);
    if (result == 1)
      result = Piece(o, 12, PIECE_RGBGRAY);
    if (result == 1)
      result = Piece(o, 12, PIECE_RGBHEAD);
    if (result == 1)
      result = Piece(o, 13, PIECE_RGBPROC, readOp, readOp);
    if (result == 1)
      result = Piece(o, 14, PIECE_RGBSCALE);
    if (result == 1 && mask)
      result = Piece(o, 15, PIECE_RGBCLIP);
  }
  /* The binary count takes in the 13 bytes of the "imageturkey" line. */
  if (result == 1 && !ascii)
    result = Piece(o, 12, PIECE_BEGINBINARY, (LONG)(o.rowBytes * ht + 13));
  if (result == 1 && !PlugWrite(o.file, o.piece[PIECE_CALL], (DWORD)strlen(o.piece[PIECE_CALL])))
    result = WriteFail(6, 13, PLUG_MSG_WRITEERROR);
  delete[] o.text;
  o.text = nullptr;
  EpsFreeData(h);
  return result;
}

/* A resource text written up to its NUL. */
short WriteData(HFILE file, WORD id, WORD place, WORD missing, WORD detail) {
  HGLOBAL h;
  DWORD size;
  const char FAR *data = EpsLoadData(id, &h, &size);
  short result = 1;
  if (!data)
    result = WriteFail(place, missing, EPS_MSG_RCDATA);
  else if (!PlugWrite(file, data, (DWORD)strnlen(data, size)))
    result = WriteFail(place, detail, PLUG_MSG_WRITEERROR);
  EpsFreeData(h);
  return result;
}

short EpsWriteRows(EpsOut &o) {
  static const char kHex[] = "0123456789ABCDEF";
  bool ascii = o.t.eps.asciiHex != 0;
  DWORD chars = 2 * o.rowBytes, lines = (chars + kHexLine - 1) / kHexLine;
  LPBYTE text = ascii ? new (std::nothrow) BYTE[chars + 2 * lines + 8] : nullptr;
  if (ascii && !text)
    return WriteFail(8, 2, PLUG_MSG_NOGLOBALMEM);
  LONG here = _llseek(o.file, 0, 1);
  o.t.eps.dataOffset = here;
  short result = here < 0 ? WriteFail(8, 6, PLUG_MSG_WRITEERROR) : 1;
  WORD height = o.image.Height;
  for (DWORD y = 0; result == 1 && y < height; y++) {
    LPBYTE row = PlugGetRow(o.callback, o.request, (WORD)y, o.image.Width, PlugRowFlags(y, height, FALSE), -1,
                            FIO_CH_COLOR, EPS_MOD_WRITE, 8, &result);
    if (!row)
      break;
    if (ascii) {
      DWORD n = 0;
      for (DWORD k = 0; k < o.rowBytes; k++) {
        text[n++] = (BYTE)kHex[row[k] >> 4];
        text[n++] = (BYTE)kHex[row[k] & 15];
        if ((2 * k + 2) % kHexLine == 0 || k + 1 == o.rowBytes)
          text[n++] = '\r', text[n++] = '\n';
      }
      if (!PlugWrite(o.file, text, n))
        result = WriteFail(8, 5, PLUG_MSG_WRITEERROR);
    } else if (!PlugWrite(o.file, row, o.rowBytes)) {
      result = WriteFail(8, 6, PLUG_MSG_WRITEERROR);
    }
  }
  delete[] text;
  if (result == 1 && !ascii)
    result = WriteData(o.file, EPS_RC_ENDBINARY, 8, 4, 6);
  return result;
}

short EpsWriteBody(EpsOut &o) {
  switch (o.image.Type) {
  case FIO_TRUECOLOR: o.bits = 8, o.samples = 3; break;
  case FIO_BW: o.bits = 1, o.samples = 1; break;
  case FIO_GRAY: o.bits = 8, o.samples = 1; break;
  default: return WriteFail(3, 1, PLUG_MSG_UNSUPPORTED);
  }
  o.rowBytes = ((DWORD)o.image.Width * o.bits * o.samples + 7) / 8;
  /* A PostScript string holds at most 65,535 bytes: a longer row could
   * not be printed. */
  if (o.rowBytes > 0xFFFF)
    return WriteFail(3, 2, PLUG_MSG_UNSUPPORTED);
  o.t.eps.bitsPerSample = o.bits;
  o.t.eps.samplesPerPixel = o.samples;
  o.t.eps.rowBytes = (WORD)o.rowBytes;
  o.t.eps.headerKind = EPS_KIND_OWN;
  short result = EpsWriteProlog(o);
  if (result == 1)
    result = EpsWriteRows(o);
  if (result == 1)
    result = WriteData(o.file, EPS_RC_TRAILER, 7, 1, 2);
  return result;
}

/* The preview as a little-endian TIFF at the current position, its
 * offsets counting from its own first byte; *end gets the position past
 * it. */
short EpsWritePreview(EpsOut &o, DWORD at, DWORD *end) {
  TIFFIMAGE &rec = o.t.previewState;
  memset(&rec, 0, sizeof rec);
  rec.compression = TIF_COMP_NONE;
  rec.predictor = 1;
  DWORD previewRow = ((DWORD)o.fd->Preview.Bits * o.fd->Preview.Width + 7) / 8;
  rec.stripKB = previewRow <= 16384 ? 16 : previewRow <= 32768 ? 32 : 64;
  BYTE hd[8] = {'I', 'I'};
  PlugPutLe16(hd + 2, 42);
  PlugPutLe32(hd + 4, 8);
  if (!PlugWrite(o.file, hd, 4))
    return WriteFail(10, 2, PLUG_MSG_WRITEERROR);
  if (!PlugWrite(o.file, hd + 4, 4))
    return WriteFail(10, 3, PLUG_MSG_WRITEERROR);
  IMAGEDESC preview = o.fd->Preview;
  short result = TifWriteImage(o.file, &preview, &rec, o.request, o.callback, 0, 8, at);
  *end = rec.dataEnd;
  return result;
}

} // namespace

short KFEPSFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return WriteFail(2, 1, PLUG_MSG_BADPARAM);
  }
  if (!fd->Image.XResolution || !fd->Image.YResolution) {
    GlobalUnlock(fileData);
    return WriteFail(2, 2, EPS_MSG_ZERORES);
  }
  /* The tail fits the preview choice; a record that never had the save
   * options gets ASCII data with a preview. */
  bool chosen = EpsTail(fileData, fd) != nullptr;
  WORD want = fd->HasPreview ? EPS_TAIL_PREVIEW_SIZE : EPS_TAIL_SIZE;
  bool resize = !chosen || fd->TailSize != want;
  GlobalUnlock(fileData);
  if (resize && !PlugResizeFileData(fileData, want))
    return WriteFail(2, 1, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  LPEPSTAIL tail = (LPEPSTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  if (!chosen)
    tail->asciiHex = tail->tiffPreview = 1;
  if (tail->asciiHex > 1)
    tail->asciiHex = 1;
  if (tail->tiffPreview > 1)
    tail->tiffPreview = 1;
  fd->Compression = FIO_COMP_NONE;

  EpsOut o{};
  o.file = file;
  o.fd = fd;
  o.image = fd->Image;
  memcpy(&o.t, tail, want);
  o.request = request;
  o.callback = callback;
  LONG dpi = fd->Image.XResolution / 10000;
  o.dpi = dpi < 1 ? 1 : dpi > 0xFFFF ? 0xFFFF : (DWORD)dpi;
  bool withPreview = fd->HasPreview && o.t.eps.tiffPreview;

  short result = PlugSeek(file, EPS_HEADER_SIZE) ? EpsWriteBody(o) : WriteFail(4, 1, PLUG_MSG_WRITEERROR);
  DWORD psLength = 0, tiffOffset = 0, tiffLength = 0;
  if (result == 1) {
    LONG end = _llseek(file, 0, 1);
    psLength = end < EPS_HEADER_SIZE ? 0 : (DWORD)end - EPS_HEADER_SIZE;
    if (withPreview) {
      DWORD tiffEnd = 0;
      tiffOffset = (DWORD)end;
      result = EpsWritePreview(o, tiffOffset, &tiffEnd);
      tiffLength = tiffEnd - tiffOffset;
    }
  }
  if (result == 1) {
    BYTE hd[EPS_HEADER_SIZE] = {};
    PlugPutLe32(hd, EPS_MAGIC);
    PlugPutLe32(hd + 4, EPS_HEADER_SIZE);
    PlugPutLe32(hd + 8, psLength);
    PlugPutLe32(hd + 20, tiffOffset);
    PlugPutLe32(hd + 24, tiffLength);
    PlugPutLe16(hd + 28, 0xFFFF);
    if (!PlugSeek(file, 0) || !PlugWrite(file, hd, sizeof hd))
      result = WriteFail(4, 1, PLUG_MSG_WRITEERROR);
  }
  if (result == 1) {
    memcpy(tail, &o.t, want);
    fd->HasMainImage = 1;
    fd->CanReadRegion = fd->CanWriteRegion = 0;
  }
  GlobalUnlock(fileData);
  return result;
}
