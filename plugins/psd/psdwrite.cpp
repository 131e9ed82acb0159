/* Photoshop 2.5 writing: header, colour-mode data, one resolution
 * resource, an empty layer section and the channel planes, raw or
 * PackBits, with the mask as one extra channel.
 *
 * The host hands interleaved rows while the file holds whole planes, so
 * the first plane goes straight to the output and every other plane is
 * staged in a temporary file of its own, appended in channel order after
 * the last row. The PackBits count tables precede the planes; the writer
 * leaves room for them and fills them in once every row is packed. */
#include "psd.h"

#include "pixrows.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

const WORD kModeBitmap = 0, kModeGray = 1, kModeIndexed = 2, kModeRgb = 3, kModeCmyk = 4, kModeDuotone = 8;
const WORD kResourcesLength = 28;
const DWORD kAppendChunk = 65530;

short Fail(WORD place, WORD detail, WORD id) { return PlugReportError(PSD_MOD_WRITE, place, detail, id); }

/* The 28 bytes of image resources: one resolution block, 16.16 fixed
 * point in pixels per inch, both units inches. */
void MakeResources(LPBYTE r, LONG xRes, LONG yRes) {
  memset(r, 0, kResourcesLength);
  memcpy(r, "8BIM", 4);
  PlugPutBe16(r + 4, 0x03ED);
  PlugPutBe32(r + 8, 16);
  PlugPutBe16(r + 12, (WORD)(xRes / 10000));
  PlugPutBe16(r + 16, 1);
  PlugPutBe16(r + 18, 1);
  PlugPutBe16(r + 20, (WORD)(yRes / 10000));
  PlugPutBe16(r + 24, 1);
  PlugPutBe16(r + 26, 1);
}

/* The 768 bytes of an indexed image's colour-mode data: the first `used`
 * palette entries as red, green and blue planes, zeros behind them; a
 * grey ramp when there is no palette. */
void MakePalettePlanes(LPBYTE planes, HPALETTE palette, WORD used) {
  BYTE rgb[PLUG_PAL_MAX * 3] = {};
  WORD n = PlugPalGet(palette, rgb);
  memset(planes, 0, 768);
  for (WORD i = 0; i < 256; i++) {
    if (n == 0) {
      planes[i] = planes[256 + i] = planes[512 + i] = (BYTE)i;
    } else if (i < used && i < n) {
      planes[i] = rgb[3 * i], planes[256 + i] = rgb[3 * i + 1], planes[512 + i] = rgb[3 * i + 2];
    }
  }
}

/* The planes being written: channel 0 into the output, the others into
 * staging files; the PackBits counts of every row. */
struct PsdPlaneOut {
  HFILE out;
  WORD channels, height;
  bool packBits;
  PLUGTEMP temp[5];   /* channels 1 to 4 */
  LPBYTE packed;      /* RLE_PACK_BOUND of the longest row */
  LPBYTE counts;      /* channels x height big-endian counts */
  WORD place;         /* 6 one colour channel; several: 7 raw, 9 PackBits */
};

/* The detail of a short write of channel c's rows. */
WORD WriteDetail(const PsdPlaneOut *w, WORD c, bool isMask) {
  if (w->place == 6)
    return 4;
  if (w->place == 7)
    return 2;
  return isMask ? 7 : (WORD)(7 + c);
}

/* Row j of channel c, `n` bytes; FALSE after a report. */
bool PutPlaneRow(PsdPlaneOut *w, WORD c, WORD j, const BYTE FAR *row, DWORD n, bool isMask) {
  const BYTE FAR *data = row;
  if (w->packBits) {
    n = RlePackRowPackBits(w->packed, row, n);
    data = w->packed;
    PlugPutBe16(w->counts + 2 * ((DWORD)c * w->height + j), (WORD)n);
  }
  HFILE f = c == 0 ? w->out : w->temp[c - 1].file;
  if (PlugWrite(f, data, n))
    return true;
  Fail(w->place, WriteDetail(w, c, isMask), PLUG_MSG_WRITEERROR);
  return false;
}

void RemoveTemps(PsdPlaneOut *w) {
  for (PLUGTEMP &t : w->temp)
    PlugTempRemove(&t);
}

} // namespace

/* Copies the whole staging file to the output's current place. */
short PsdAppendFile(HFILE temp, HFILE out) {
  LONG size = PlugFileSize(temp);
  if (size < 0 || !PlugSeek(temp, 0))
    return Fail(10, 2, PLUG_MSG_READERROR);
  DWORD chunk = (DWORD)size + 4 < 65534 ? (DWORD)size + 4 : 65534;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, chunk);
  LPBYTE buf = h ? (LPBYTE)GlobalLock(h) : nullptr;
  if (!buf) {
    if (h)
      GlobalFree(h);
    return Fail(10, 1, PLUG_MSG_NOGLOBALMEM);
  }
  short result = 1;
  for (DWORD left = (DWORD)size; result == 1 && left > 0;) {
    DWORD n = left < kAppendChunk ? left : kAppendChunk;
    if (!PlugRead(temp, buf, n))
      result = Fail(10, 3, PLUG_MSG_READERROR);
    else if (!PlugWrite(out, buf, n))
      result = Fail(10, 4, PLUG_MSG_WRITEERROR);
    left -= n;
  }
  GlobalUnlock(h);
  GlobalFree(h);
  return result;
}

short KFPSDFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return Fail(4, 4, PLUG_MSG_BADPARAM);
  }
  LPPSDTAIL tail = (LPPSDTAIL)PlugTail(fileData, fd, sizeof(PSDTAIL));
  bool hadTail = tail != nullptr;
  bool packBits = (tail ? tail->psdCompression : fd->Compression) == FIO_COMP_RLE;
  FioType type = fd->Image.Type;
  WORD width = fd->Image.Width, height = fd->Image.Height;
  LONG xRes = fd->Image.XResolution, yRes = fd->Image.YResolution;
  HPALETTE palette = fd->Image.Palette;
  bool mask = fd->MaskChannel > 0;
  /* A grey image read from a Photoshop file keeps its colour-mode data
   * behind the tail (psdread.cpp). */
  DWORD modeLength = tail && type == FIO_GRAY ? tail->modeDataLength : 0;
  if (GlobalSize(fileData) < (DWORD)FILEDATA_SIZE + sizeof(PSDTAIL) + modeLength)
    modeLength = 0;
  std::unique_ptr<BYTE[]> modeData(modeLength ? new (std::nothrow) BYTE[modeLength] : nullptr);
  if (modeData)
    memcpy(modeData.get(), (LPBYTE)tail + sizeof(PSDTAIL), modeLength);
  else
    modeLength = 0;
  GlobalUnlock(fileData);

  WORD mode, colour = 1, bits = 8;
  switch (type) {
  case FIO_BW: mode = kModeBitmap, bits = 1; break;
  case FIO_INDEX16:
  case FIO_INDEX256: mode = kModeIndexed; break;
  case FIO_GRAY: mode = modeLength ? kModeDuotone : kModeGray; break;
  case FIO_TRUECOLOR: mode = kModeRgb, colour = 3, bits = 24; break;
  case FIO_CMYK: mode = kModeCmyk, colour = 4, bits = 32; break;
  default: return Fail(4, 1, PLUG_MSG_UNSUPPORTED);
  }
  if (width == 0 || height == 0)
    return Fail(4, 1, PLUG_MSG_UNSUPPORTED);
  WORD channels = (WORD)(colour + (mask ? 1 : 0));
  DWORD paletteBytes = mode == kModeIndexed ? 768 : 0;

  BYTE hd[30] = {'8', 'B', 'P', 'S'};
  PlugPutBe16(hd + 4, 1);
  PlugPutBe16(hd + 12, channels);
  PlugPutBe32(hd + 14, height);
  PlugPutBe32(hd + 18, width);
  PlugPutBe16(hd + 22, type == FIO_BW ? 1 : 8);
  PlugPutBe16(hd + 24, mode);
  PlugPutBe32(hd + 26, paletteBytes + modeLength);
  if (!PlugWrite(file, hd, 13))
    return Fail(4, 2, PLUG_MSG_WRITEERROR);
  if (!PlugWrite(file, hd + 13, sizeof hd - 13))
    return Fail(4, 3, PLUG_MSG_WRITEERROR);

  if (paletteBytes) {
    BYTE planes[768];
    MakePalettePlanes(planes, palette, type == FIO_INDEX16 ? 16 : 256);
    if (!PlugWrite(file, planes, sizeof planes))
      return Fail(5, 4, PLUG_MSG_WRITEERROR);
  } else if (modeLength) {
    BOOL ok = PlugWrite(file, modeData.get(), modeLength);
    if (!ok)
      return Fail(5, 4, PLUG_MSG_WRITEERROR);
  }
  BYTE sections[4 + kResourcesLength + 4 + 2];
  PlugPutBe32(sections, kResourcesLength);
  MakeResources(sections + 4, xRes, yRes);
  PlugPutBe32(sections + 4 + kResourcesLength, 0);
  PlugPutBe16(sections + 8 + kResourcesLength, packBits ? 1 : 0);
  if (!PlugWrite(file, sections, sizeof sections))
    return Fail(4, 3, PLUG_MSG_WRITEERROR);
  LONG dataStart = (LONG)(sizeof hd + paletteBytes + modeLength + sizeof sections);

  /* Row buffers: the host's row taken apart into planes (or a bitmap row
   * inverted), a mask row, the packed row and the count tables. */
  DWORD rowBytes = type == FIO_BW ? (width + 7u) / 8 : width;
  DWORD planeBytes = (DWORD)colour * rowBytes, tableBytes = packBits ? (DWORD)channels * height * 2 : 0;
  DWORD packBytes = packBits ? RLE_PACK_BOUND(width, 1) : 0;
  bool several = colour > 1;
  HGLOBAL hBuf = GlobalAlloc(GHND, planeBytes + rowBytes + packBytes + tableBytes);
  LPBYTE planes = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!planes) {
    if (hBuf)
      GlobalFree(hBuf);
    return several ? Fail(packBits ? 9 : 7, packBits ? 5 : 1, PLUG_MSG_NOGLOBALMEM)
                   : Fail(6, 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE maskRow = planes + planeBytes;
  PsdPlaneOut w = {};
  w.out = file;
  w.channels = channels;
  w.height = height;
  w.packBits = packBits;
  w.packed = maskRow + rowBytes;
  w.counts = w.packed + packBytes;
  w.place = several ? (packBits ? 9 : 7) : 6;
  for (PLUGTEMP &t : w.temp)
    t.file = HFILE_ERROR;

  short result = 1;
  for (WORD c = 1; result == 1 && c < channels; c++)
    if (!PlugTempCreate(&w.temp[c - 1]))
      result = Fail(8, 1, PLUG_MSG_WRITEERROR);
  if (result == 1 && !PlugSeek(file, dataStart + (LONG)tableBytes))
    result = Fail(w.place, WriteDetail(&w, 0, false), PLUG_MSG_WRITEERROR);

  DWORD colourMask = type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR;
  short selector = type == FIO_CMYK ? -2 : -1;
  for (WORD j = 0; result == 1 && j < height; j++) {
    WORD flags = PlugRowFlags(j, height, FALSE);
    LPBYTE src = PlugGetRow(callback, request, j, width, flags, selector, colourMask, PSD_MOD_WRITE, w.place, &result);
    if (!src)
      break;
    if (type == FIO_BW) {
      for (DWORD k = 0; k < rowBytes; k++)
        planes[k] = (BYTE)~src[k];
    } else if (several) {
      for (WORD c = 0; c < colour; c++)
        for (DWORD x = 0; x < width; x++)
          planes[c * rowBytes + x] = src[x * colour + c];
    } else {
      memcpy(planes, src, rowBytes);
    }
    for (WORD c = 0; result == 1 && c < colour; c++)
      if (!PutPlaneRow(&w, c, j, planes + c * rowBytes, rowBytes, false))
        result = 0;
    if (result != 1 || !mask)
      continue;
    LPBYTE m = PlugGetRow(callback, request, j, width, flags, -1, FIO_CH_MASK, PSD_MOD_WRITE, w.place, &result);
    if (!m)
      break;
    if (type == FIO_BW) {
      /* All channels of a bitmap file have 1 bit a pixel: a selected
       * pixel is white (0), as a white colour pixel is. */
      memset(maskRow, 0, rowBytes);
      for (DWORD x = 0; x < width; x++)
        if (m[x] < 128)
          maskRow[x >> 3] |= (BYTE)(0x80 >> (x & 7));
    } else {
      memcpy(maskRow, m, rowBytes);
    }
    if (!PutPlaneRow(&w, colour, j, maskRow, rowBytes, true))
      result = 0;
  }
  for (WORD c = 1; result == 1 && c < channels; c++)
    result = PsdAppendFile(w.temp[c - 1].file, file);
  if (result == 1 && packBits) {
    LONG end = _llseek(file, 0, SEEK_CUR);
    if (end < 0 || !PlugSeek(file, dataStart) || !PlugWrite(file, w.counts, tableBytes) || !PlugSeek(file, end))
      result = Fail(w.place, WriteDetail(&w, 0, false), PLUG_MSG_WRITEERROR);
  }
  RemoveTemps(&w);
  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  if (result != 1)
    return result;

  /* The record now describes the file just written. */
  if (!hadTail && !PlugResizeFileData(fileData, sizeof(PSDTAIL)))
    return Fail(3, 4, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  tail = (LPPSDTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  PlugFileDataWritten(fd, packBits ? FIO_COMP_RLE : FIO_COMP_NONE, 0);
  fd->Word502 = 0;
  fd->ChannelLayout = (short)channels;
  fd->MaskChannel = (WORD)(channels - colour);
  fd->Image.Bits = bits;
  if (type == FIO_INDEX16)
    fd->Image.Type = FIO_INDEX256;
  if (!hadTail) {
    tail->modeDataLength = 0;
    tail->modeDataBlock = 0;
    tail->resourcesBlock = 0;
  }
  tail->paletteOffset = paletteBytes ? 30 : 0;
  tail->paletteEntries = 256;
  tail->paletteBytesPerEntry = 3;
  tail->imageDataOffset = (DWORD)dataStart;
  tail->resourcesLength = kResourcesLength;
  tail->psdCompression = packBits ? 2 : 0;
  GlobalUnlock(fileData);
  return 1;
}
