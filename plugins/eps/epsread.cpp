/* EPS identification and reading: the DOS EPS binary header, the header
 * lines of the PostScript section searched for our entity comment or a
 * "%ImageData:" comment, the image rows as hexadecimal text or binary
 * data, and the TIFF preview through the TIFF code. */
#include "eps.h"

#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>
#include <new>

namespace {

const int kLineWindow = 120;   /* bytes a header line is read in */
const int kHeaderLines = 21;   /* lines searched for an image comment */
const int kStartTextMax = 40;  /* of the quoted data-start text */

/* What the header lines say. */
struct EpsHeader {
  WORD kind;
  DWORD number[7];
  char start[kStartTextMax + 1]; /* "%ImageData:": the line the data follow */
  DWORD resolution;
};

/* The search texts of RCDATA 102: the entity comment and the
 * "%ImageData:" comment up to their colon, the data start of our own
 * files whole with its CR. */
struct EpsSearch {
  char entity[64], turkey[32], imageData[64];
};

bool LoadSearch(EpsSearch *s) {
  HGLOBAL h;
  DWORD size;
  const char FAR *data = EpsLoadData(EPS_RC_SEARCH, &h, &size);
  char *out[3] = {s->entity, s->turkey, s->imageData};
  const size_t room[3] = {sizeof s->entity, sizeof s->turkey, sizeof s->imageData};
  DWORD at = 0;
  bool ok = data != nullptr;
  for (int i = 0; ok && i < 3; i++) {
    const char FAR *p = data + at;
    size_t n = strnlen(p, size - at);
    ok = at + n < size && n > 0 && n < room[i];
    if (ok) {
      memcpy(out[i], p, n);
      out[i][n] = '\0';
      char *colon = i != 1 ? strchr(out[i], ':') : nullptr;
      if (colon)
        *colon = '\0';
      at += (DWORD)n + 1;
    }
  }
  EpsFreeData(h);
  return ok && strchr(s->imageData, '%') && s->entity[0];
}

/* One header line from the current position into buffer (kLineWindow + 1
 * bytes): the text up to its first CR or LF, keeping all of a run of line
 * ends but its last byte, so that a CR LF line keeps its CR. A window
 * without a line end is taken whole, its last byte cut. Answers the bytes
 * consumed and leaves the file behind them; 0 at the end or on failure. */
LONG EpsReadLine(HFILE file, char *buffer) {
  LONG at = _llseek(file, 0, 1);
  LONG n = at < 0 ? -1 : PlugReadSome(file, buffer, kLineWindow);
  if (n <= 0) {
    PlugReportError(EPS_MOD_FILEDATA, 6, 1, PLUG_MSG_READERROR);
    return 0;
  }
  LONG i = 0;
  while (i < n && buffer[i] != '\r' && buffer[i] != '\n')
    i++;
  if (i == n) {
    buffer[n - 1] = '\0';
    return n;
  }
  while (i < n && (buffer[i] == '\r' || buffer[i] == '\n'))
    i++;
  buffer[i - 1] = '\0';
  if (!PlugSeek(file, at + i)) {
    PlugReportError(EPS_MOD_FILEDATA, 6, 1, PLUG_MSG_READERROR);
    return 0;
  }
  return i;
}

/* Decimal numbers separated by blanks, digits only; a missing one is 0. */
const char *ParseNumbers(const char *p, DWORD *out, int n) {
  for (int k = 0; k < n; k++) {
    while (*p == ' ' || *p == '\t')
      p++;
    DWORD v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
      v = v > 0x7FFFFFF ? 0x7FFFFFFF : v * 10 + (DWORD)(*p - '0');
    while (*p && *p != ' ' && *p != '\t')
      p++;
    out[k] = v;
  }
  return p;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return 0;
}

/* Reads header lines for the image comment: the offset of the data from
 * where the scan started, 0 when there is none (reported), -1 for a file
 * that declares CMYK process colours. */
LONG EpsScanHeader(HFILE file, EpsHeader *h) {
  EpsSearch s;
  if (!LoadSearch(&s))
    return PlugReportError(EPS_MOD_FILEDATA, 5, 1, EPS_MSG_RCDATA);
  char line[kLineWindow + 1];
  bool boundingBox = false;
  LONG offset = 0;
  for (int count = 0; count < kHeaderLines; count++) {
    LONG n = EpsReadLine(file, line);
    if (!n)
      return 0;
    boundingBox = boundingBox || strstr(line, "BoundingBox");
    if (strstr(line, "DocumentProcessColors: Cyan Magenta Yellow Black")) {
      PlugReportError(EPS_MOD_FILEDATA, 5, 2, PLUG_MSG_UNKNOWNFORMAT);
      return -1;
    }
    offset += n;
    const char *p = strstr(line, s.entity);
    if (p) {
      h->kind = EPS_KIND_OWN;
      ParseNumbers(strchr(p, ':') ? strchr(p, ':') + 1 : p + strlen(s.entity), h->number, 7);
      while ((n = EpsReadLine(file, line)) != 0) {
        offset += n;
        if (line[0] != '/' && strstr(line, s.turkey))
          return offset;
      }
      return 0;
    }
    p = strstr(line, s.imageData);
    if (p) {
      h->kind = EPS_KIND_IMAGEDATA;
      p = ParseNumbers(p + strlen(s.imageData) + (p[strlen(s.imageData)] == ':'), h->number, 7);
      while (*p == ' ' || *p == '\t' || *p == '"')
        p++;
      int k = 0;
      while (p[k] && p[k] != '"' && p[k] != '\r' && k < kStartTextMax)
        h->start[k] = p[k], k++;
      h->start[k] = '\0';
      h->resolution = 72;
      while ((n = EpsReadLine(file, line)) != 0) {
        offset += n;
        if (line[0] == '/')
          continue;
        if (strstr(line, "3842494D03ED") && strlen(line) >= 29) {
          DWORD v = 0;
          bool hex = true;
          for (int i = 25; i <= 28; i++) {
            char c = line[i];
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
            v = v * 16 + (DWORD)HexValue(c);
          }
          if (hex)
            h->resolution = v;
        }
        if (strstr(line, h->start))
          return offset;
      }
      return 0;
    }
  }
  if (boundingBox)
    return PlugReportError(EPS_MOD_FILEDATA, 5, 3, PLUG_MSG_UNSUPPORTED);
  return PlugReportError(EPS_MOD_FILEDATA, 5, 4, PLUG_MSG_UNKNOWNFORMAT);
}

/* The record's image from the header's numbers. */
void EpsDescribe(const EpsHeader &h, LPFILEDATA fd, LPEPSTAIL t) {
  DWORD width = h.number[0], height = h.number[1], bits = h.number[2], samples = h.number[3];
  DWORD resolution = h.kind == EPS_KIND_OWN ? h.number[4] : h.resolution;
  DWORD rowBytes, least = (DWORD)(((unsigned long long)width * bits * samples + 7) / 8);
  if (h.kind == EPS_KIND_OWN) {
    rowBytes = h.number[5];
    t->asciiHex = (WORD)h.number[6];
  } else {
    /* RGB rows hold four planes, the last one unused. */
    DWORD planes = samples == 3 ? 4 : samples;
    rowBytes = (DWORD)(((unsigned long long)width * bits * planes + 7) / 8);
    t->asciiHex = h.number[6] == 2 ? 1 : 0;
  }
  t->headerKind = h.kind;
  t->bitsPerSample = (WORD)bits;
  t->samplesPerPixel = (WORD)samples;
  t->rowBytes = (WORD)rowBytes;
  FioType type = FIO_UNSUPPORTED;
  WORD pixelBits = 0;
  if (bits == 1 && samples == 1)
    type = FIO_BW, pixelBits = 1;
  else if (bits == 1 && samples == 3)
    type = FIO_RGB8, pixelBits = 8;
  else if (bits == 8 && samples == 1)
    type = FIO_GRAY, pixelBits = 8;
  else if (bits == 8 && samples == 3)
    type = FIO_TRUECOLOR, pixelBits = 24;
  /* Rows that do not hold their pixels, or sizes a record cannot hold,
   * leave nothing to read. */
  if (!width || !height || width > 0xFFFF || height > 0xFFFF || rowBytes > 0xFFFF || rowBytes < least)
    type = FIO_UNSUPPORTED, pixelBits = 0;
  if (resolution > 0x7FFFFFFF / 10000)
    resolution = 0x7FFFFFFF / 10000;
  fd->Image.Type = type;
  fd->Image.Bits = pixelBits;
  fd->HasMainImage = type == FIO_BW || type == FIO_GRAY || type == FIO_TRUECOLOR;
  if (type != FIO_UNSUPPORTED) {
    fd->Image.Width = (WORD)width;
    fd->Image.Height = (WORD)height;
    fd->Image.XResolution = fd->Image.YResolution = (LONG)resolution * 10000;
  }
  fd->ChannelLayout = -1;
}

/* The first image of the TIFF preview into the record's tail; a preview
 * that cannot be read is left out, the image stays readable. FALSE only
 * when memory is short. */
BOOL EpsTakePreview(HFILE file, HGLOBAL h, DWORD tiffOffset) {
  IMAGEDESC desc{};
  TIFFIMAGE rec{};
  if (!PlugSeek(file, (LONG)tiffOffset) || !TifReadFirstImage(file, &desc, &rec))
    return TRUE;
  if (!PlugResizeFileData(h, EPS_TAIL_PREVIEW_SIZE)) {
    PlugPalDelete(desc.Palette);
    return FALSE;
  }
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  LPEPSTAILPREVIEW t = (LPEPSTAILPREVIEW)((LPBYTE)fd + FILEDATA_SIZE);
  t->eps.tiffPreview = 1;
  t->previewState = rec;
  fd->Preview = desc;
  fd->HasPreview = 1;
  GlobalUnlock(h);
  return TRUE;
}

/* Bytes of a row as the host takes it. */
DWORD DeliveredBytes(FioType type, DWORD width) {
  return type == FIO_BW ? (width + 7) / 8 : type == FIO_TRUECOLOR ? 3 * width : width;
}

/* The image rows. Our own hexadecimal rows end a line every 128
 * characters; "%ImageData:" text may end lines anywhere, and its RGB rows
 * hold three planes of the width and a fourth unused one. */
short EpsReadRows(HFILE file, const IMAGEDESC &image, const EPSTAIL &t, LPFILEREQUEST request, LPFNREADLINE callback) {
  bool own = t.headerKind == EPS_KIND_OWN, hex = t.asciiHex == 1, planes = !own && t.samplesPerPixel == 3;
  DWORD rowBytes = t.rowBytes, chars = 2 * rowBytes, width = image.Width;
  DWORD fileRow = !hex ? rowBytes : own ? chars + 2 * ((chars + 127) / 128) : chars;
  DWORD delivered = DeliveredBytes(image.Type, width);
  LPBYTE buffer = new (std::nothrow) BYTE[fileRow + 8];
  LPBYTE row = new (std::nothrow) BYTE[(rowBytes > delivered ? rowBytes : delivered) + 8]();
  LPBYTE rgb = planes ? new (std::nothrow) BYTE[3 * width + 8] : nullptr;
  short result = 1;
  if (!buffer || !row)
    result = PlugReportError(EPS_MOD_READ, 2, 1, PLUG_MSG_NOGLOBALMEM);
  else if (planes && !rgb)
    result = PlugReportError(EPS_MOD_READ, 2, 2, PLUG_MSG_NOGLOBALMEM);
  else if (!PlugSeek(file, t.dataOffset))
    result = PlugReportError(EPS_MOD_READ, 2, 2, PLUG_MSG_READERROR);
  for (DWORD y = 0; result == 1 && y < image.Height; y++) {
    if (!PlugRead(file, buffer, fileRow)) {
      result = PlugReportError(EPS_MOD_READ, 2, 2, PLUG_MSG_READERROR);
      break;
    }
    if (hex && own) {
      /* The two line-end bytes behind every 128 characters go. */
      for (DWORD c = 0; c < chars; c++)
        buffer[c] = buffer[c + 2 * (c / 128)];
    }
    /* Line ends are dropped and their room filled again from the file
     * until a refill brings none. */
    for (DWORD from = 0; hex && !own && result == 1;) {
      DWORD kept = from;
      for (DWORD i = from; i < fileRow; i++)
        if (buffer[i] != '\r' && buffer[i] != '\n')
          buffer[kept++] = buffer[i];
      if (kept == fileRow)
        break;
      if (!PlugRead(file, buffer + kept, fileRow - kept))
        result = PlugReportError(EPS_MOD_READ, 6, 1, PLUG_MSG_READERROR);
      from = kept;
    }
    if (result != 1)
      break;
    for (DWORD k = 0; k < rowBytes; k++)
      row[k] = hex ? (BYTE)(HexValue((char)buffer[2 * k]) << 4 | HexValue((char)buffer[2 * k + 1])) : buffer[k];
    LPBYTE pixels = row;
    if (planes) {
      for (DWORD i = 0; i < width; i++)
        for (DWORD c = 0; c < 3; c++)
          rgb[3 * i + c] = row[c * width + i];
      pixels = rgb;
    }
    result = PlugPutRow(callback, request, (WORD)y, (WORD)width, pixels, PlugRowFlags(y, image.Height, FALSE), -1,
                        FIO_CH_COLOR, EPS_MOD_READ, 2);
  }
  delete[] buffer;
  delete[] row;
  delete[] rgb;
  return result;
}

} // namespace

HGLOBAL KFEPSGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  BYTE hd[EPS_HEADER_SIZE];
  if (!PlugRead(file, hd, sizeof hd))
    return (HGLOBAL)PlugReportError(EPS_MOD_FILEDATA, 1, 1, PLUG_MSG_READERROR);
  bool dos = PlugLe32(hd) == EPS_MAGIC;
  LONG psOffset = dos ? (LONG)PlugLe32(hd + 4) : 0;
  if (!PlugSeek(file, psOffset))
    return (HGLOBAL)PlugReportError(EPS_MOD_FILEDATA, 6, 1, PLUG_MSG_READERROR);
  EpsHeader header{};
  LONG offset = EpsScanHeader(file, &header);
  if (offset <= 0)
    return 0;
  /* "%ImageData:" data are binary (1) or hexadecimal (2); the other codes
   * name encodings the reader does not decode. */
  if (header.kind == EPS_KIND_IMAGEDATA && header.number[6] != 1 && header.number[6] != 2)
    return (HGLOBAL)PlugReportError(EPS_MOD_FILEDATA, 5, 5, PLUG_MSG_UNKNOWNFORMAT);
  HGLOBAL h = PlugNewFileData(EPS_TAIL_SIZE);
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return (HGLOBAL)PlugReportError(EPS_MOD_FILEDATA, 1, 2, PLUG_MSG_NOGLOBALMEM);
  }
  LPEPSTAIL t = (LPEPSTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  t->dataOffset = offset + psOffset;
  EpsDescribe(header, fd, t);
  GlobalUnlock(h);
  if (dos && PlugLe32(hd + 24) != 0 && !EpsTakePreview(file, h, PlugLe32(hd + 20))) {
    GlobalFree(h);
    return (HGLOBAL)PlugReportError(EPS_MOD_FILEDATA, 1, 2, PLUG_MSG_NOGLOBALMEM);
  }
  return h;
}

short KFEPSFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback, HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  LPEPSTAIL tail = fd ? EpsTail(fileData, fd) : nullptr;
  if (!request || !callback || !fd) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(EPS_MOD_READ, 1, 1, PLUG_MSG_BADPARAM);
  }
  EPSTAILPREVIEW t{};
  WORD tailSize = tail ? fd->TailSize : 0;
  if (tail)
    memcpy(&t, tail, tailSize);
  IMAGEDESC image = fd->Image, preview = fd->Preview;
  bool readable = fd->HasMainImage && (image.Type == FIO_BW || image.Type == FIO_GRAY || image.Type == FIO_TRUECOLOR);
  GlobalUnlock(fileData);

  short result = 0;
  if (request->Main) {
    if (!tail)
      return PlugReportError(EPS_MOD_READ, 1, 1, PLUG_MSG_BADPARAM);
    if (!readable)
      return PlugReportError(EPS_MOD_READ, 1, 3, PLUG_MSG_UNSUPPORTED);
    result = EpsReadRows(file, image, t.eps, request, callback);
    if (result != 1)
      return result;
  }
  if (request->Preview) {
    if (tailSize != EPS_TAIL_PREVIEW_SIZE)
      return PlugReportError(EPS_MOD_READ, 1, 2, PLUG_MSG_BADPARAM);
    /* Preview rows are colour rows whatever else the request names. */
    DWORD channels = request->Channels;
    request->Channels &= 0xFFFF;
    result = TifReadBody(file, &preview, &t.previewState, request, callback, 0);
    request->Channels = channels;
  }
  if (!request->Main && !request->Preview)
    return PlugReportError(EPS_MOD_READ, 1, 1, PLUG_MSG_BADPARAM);
  return result;
}
