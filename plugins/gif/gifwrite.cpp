/* GIF writing: a GIF87a file with one global colour table and one
 * non-interlaced image. Rows are pulled into chunks of about 8 KB and each
 * chunk is LZW-encoded with a fresh string table, announced by a clear
 * code; the bit stream runs on unbroken from chunk to chunk. */
#include "gif.h"

#include "kmisc.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>
#include <new>

namespace {

const DWORD kChunk = 8192;
const int kBuckets = 8192;
const int kLastCode = 4093; /* the table restarts once this is defined */

enum { CHUNK_FIRST = 1, CHUNK_LATER = 2, CHUNK_LAST = 4 };

/* The bit stream and the current chunk's string table. A string is found
 * by its last byte and the low five bits of its prefix code: each bucket
 * chains the codes of one byte. */
struct GifEncoder {
  HFILE file;
  BYTE buf[300]; /* complete bytes, then the byte holding r placed bits */
  DWORD n;
  int r, w;
  short heads[kBuckets];           /* first code of each bucket, -1 none */
  short nodePrefix[GIF_MAX_CODES]; /* prefix code of each defined code */
  short nodeNext[GIF_MAX_CODES];   /* next code of the same bucket */

  void PutCode(int k) {
    DWORD v = PlugLe32(buf + n) | (DWORD)k << r;
    PlugPutLe32(buf + n, v);
    n += (DWORD)(r + w) / 8;
    r = (r + w) % 8;
  }

  /* Writes the complete bytes as sub-blocks of at most 255 bytes; the
   * partial byte moves to the front. */
  BOOL Flush() {
    for (DWORD k = 0; k < n;) {
      BYTE len = (BYTE)(n - k < 255 ? n - k : 255);
      if (!PlugWrite(file, &len, 1))
        return PlugReportError(GIF_MOD_WRITE, 10, 1, PLUG_MSG_WRITEERROR);
      if (!PlugWrite(file, buf + k, len))
        return PlugReportError(GIF_MOD_WRITE, 10, 2, PLUG_MSG_WRITEERROR);
      k += len;
    }
    buf[0] = buf[n];
    memset(buf + 1, 0, sizeof buf - 1);
    n = 0;
    return TRUE;
  }

  BOOL EncodeChunk(const BYTE *bytes, DWORD count, int s, int flags) {
    if (flags & CHUNK_FIRST)
      r = 0, w = s + 1;
    const int clear = 1 << s, end = clear + 1;
    memset(heads, 0xFF, sizeof heads);
    PutCode(clear);
    w = s + 1;
    int limit = (1 << w) - 1, prefix = -1, next = clear + 2;
    for (DWORD i = 0; i < count; i++) {
      int b = bytes[i];
      if (prefix < 0) {
        prefix = b;
        continue;
      }
      int bucket = b << 5 | (prefix & 31), code = heads[bucket];
      while (code >= 0 && nodePrefix[code] != prefix)
        code = nodeNext[code];
      if (code >= 0) {
        prefix = code;
        continue;
      }
      PutCode(prefix);
      if (next > limit)
        w++, limit = 2 * limit + 1;
      nodePrefix[next] = (short)prefix;
      nodeNext[next] = heads[bucket];
      heads[bucket] = (short)next;
      if (++next > kLastCode) {
        PutCode(clear);
        w = s + 1, limit = (1 << w) - 1, next = clear + 2;
        memset(heads, 0xFF, sizeof heads);
      }
      prefix = b;
      if (n >= 254 && !Flush())
        return FALSE;
    }
    if (prefix >= 0) {
      PutCode(prefix);
      /* The reader defines a code when it reads this one. */
      if (next > limit)
        w++, limit = 2 * limit + 1;
    }
    if (flags & CHUNK_LAST) {
      PutCode(end);
      if (r)
        n++, r = 0;
    }
    return Flush();
  }
};

/* Pulls the rows, chunk by chunk, and writes the image data. */
short GifWriteImageData(HFILE file, DWORD width, DWORD height, int s, bool bw, LPFILEREQUEST request,
                        LPFNWRITELINE callback) {
  DWORD z = width > kChunk ? width : kChunk;
  if (width * height < z)
    z = width * height + 4;
  DWORD q = z / width;
  if (q > height)
    q = height;
  HGLOBAL hChunk = GlobalAlloc(GHND, z + width);
  LPBYTE chunk = hChunk ? (LPBYTE)GlobalLock(hChunk) : nullptr;
  GifEncoder *enc = new (std::nothrow) GifEncoder{};
  if (!chunk || !enc) {
    if (hChunk)
      GlobalFree(hChunk);
    delete enc;
    return PlugReportError(GIF_MOD_WRITE, 8, chunk ? 2 : 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE unpacked = chunk + z;
  enc->file = file;
  short result = 1;
  BYTE sb = (BYTE)s;
  if (!PlugWrite(file, &sb, 1))
    result = PlugReportError(GIF_MOD_WRITE, 8, 3, PLUG_MSG_WRITEERROR);
  for (DWORD y = 0; result == 1 && y < height;) {
    DWORD rowsHere = height - y <= q ? height - y : q;
    for (DWORD k = 0; k < rowsHere; k++, y++) {
      LPBYTE src = PlugGetRow(callback, request, (WORD)y, (WORD)width, PlugRowFlags(y, height, FALSE), -1,
                              FIO_CH_COLOR, GIF_MOD_WRITE, 8, &result);
      if (!src)
        break;
      if (bw) {
        KXMISCMEMBITTOBYTE(unpacked, src, (WORD)width);
        src = unpacked;
      }
      memcpy(chunk + k * width, src, width);
    }
    if (result != 1)
      break;
    int flags = (y == rowsHere ? CHUNK_FIRST : CHUNK_LATER) | (y == height ? CHUNK_LAST : 0);
    if (!enc->EncodeChunk(chunk, rowsHere * width, s, flags))
      result = 0;
  }
  BYTE zero = 0;
  if (result == 1 && !PlugWrite(file, &zero, 1))
    result = PlugReportError(GIF_MOD_WRITE, 8, 4, PLUG_MSG_WRITEERROR);
  delete enc;
  GlobalUnlock(hChunk);
  GlobalFree(hChunk);
  return result;
}

} // namespace

short KFGIFFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(GIF_MOD_WRITE, 2, 3, PLUG_MSG_BADPARAM);
  }
  FioType type = fd->Image.Type;
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  HPALETTE palette = fd->Image.Palette;
  GlobalUnlock(fileData);
  WORD colours, bits;
  int s;
  switch (type) {
  case FIO_BW: colours = 2, bits = 1, s = 2; break;
  case FIO_INDEX16: colours = 16, bits = 4, s = 4; break;
  case FIO_INDEX256:
  case FIO_GRAY: colours = 256, bits = 8, s = 8; break;
  default: return PlugReportError(GIF_MOD_WRITE, 2, 1, PLUG_MSG_UNSUPPORTED);
  }
  if (width == 0 || height == 0)
    return PlugReportError(GIF_MOD_WRITE, 2, 1, PLUG_MSG_UNSUPPORTED);

  BYTE sd[GIF_SCREEN_SIZE] = {'G', 'I', 'F', '8', '7', 'a'};
  PlugPutLe16(sd + 6, (WORD)width);
  PlugPutLe16(sd + 8, (WORD)height);
  BYTE b = (BYTE)(bits - 1);
  sd[10] = (BYTE)(0x80 | b << 4 | b);
  if (!PlugWrite(file, sd, sizeof sd))
    return PlugReportError(GIF_MOD_WRITE, 3, 1, PLUG_MSG_WRITEERROR);
  /* The record's palette, black past its end; a grey ramp without one. */
  BYTE rgb[256 * 3] = {};
  if (PlugPalGet(palette, rgb) == 0)
    for (WORD k = 0; k < colours; k++)
      rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = (BYTE)(k * (255 / (colours - 1)));
  if (!PlugWrite(file, rgb, 3u * colours))
    return PlugReportError(GIF_MOD_WRITE, 7, 4, PLUG_MSG_WRITEERROR);
  BYTE id[10] = {','};
  PlugPutLe16(id + 5, (WORD)width);
  PlugPutLe16(id + 7, (WORD)height);
  if (!PlugWrite(file, id, sizeof id))
    return PlugReportError(GIF_MOD_WRITE, 4, 1, PLUG_MSG_WRITEERROR);
  WORD imageDataPos = (WORD)(GIF_SCREEN_SIZE + 3 * colours + sizeof id);

  short result = GifWriteImageData(file, width, height, s, type == FIO_BW, request, callback);
  if (result < 1)
    return result;
  BYTE trailer = ';';
  if (!PlugWrite(file, &trailer, 1))
    return PlugReportError(GIF_MOD_WRITE, 5, 1, PLUG_MSG_WRITEERROR);

  if (!PlugResizeFileData(fileData, sizeof(GIFTAIL)))
    return PlugReportError(GIF_MOD_WRITE, 2, 2, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  LPGIFTAIL tail = (LPGIFTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  PlugFileDataWritten(fd, FIO_COMP_LZW, 0);
  tail->colourTablePos = GIF_SCREEN_SIZE;
  tail->imageDataPos = imageDataPos;
  tail->colourCount = colours;
  tail->tableBits = bits;
  GlobalUnlock(fileData);
  return 1;
}
