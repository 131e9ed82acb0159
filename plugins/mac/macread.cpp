/* MacPaint reading: recognising the bare and the MacBinary-wrapped form,
 * and unpacking the 720 PackBits rows into the host's call-back.
 *
 * Bare files carry no reliable signature: version 2 is taken at its word,
 * any other version only when the first rows unpack cleanly. */
#include "mac.h"

#include "kmisc.h"
#include "plugfile.h"
#include "plugpal.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

/* The largest bare file: the header and 720 rows at their worst. */
const LONG kMaxBareSize = MAC_HEADER_SIZE + MAC_HEIGHT * (MAC_ROW_BYTES + 1);
const WORD kProbeRows = 12;

BOOL MacProbeBare(HFILE file) {
  BYTE in[1024], row[MAC_ROW_BYTES];
  LONG size = PlugFileSize(file);
  if (size < 0 || size > kMaxBareSize || !PlugReadAt(file, MAC_HEADER_SIZE, in, sizeof in))
    return FALSE;
  DWORD pos = 0;
  for (WORD i = 0; i < kProbeRows; i++) {
    DWORD used = MacUnpackRow(in + pos, sizeof in - pos, row, sizeof row, TRUE);
    if (!used)
      return FALSE;
    pos += used;
  }
  return TRUE;
}

} // namespace

DWORD MacUnpackRow(const BYTE FAR *in, DWORD inCount, LPBYTE row, DWORD rowBytes, BOOL strict) {
  DWORD pos = 0, stored = 0;
  int last = 0; /* the packet before: 0 none, 1 literal, 2 run */
  BYTE lastValue = 0;
  while (stored < rowBytes) {
    if (pos >= inCount)
      return 0;
    signed char n = (signed char)in[pos++];
    if (n == -128)
      continue;
    if (n < 0) {
      DWORD count = 1u - n;
      if (stored + count > rowBytes || pos >= inCount)
        return 0;
      BYTE v = in[pos++];
      if (strict && last == 2 && v == lastValue)
        return 0;
      memset(row + stored, (BYTE)~v, count);
      stored += count;
      last = 2, lastValue = v;
    } else {
      DWORD count = (DWORD)n + 1;
      if (stored + count > rowBytes || pos + count > inCount || (strict && last == 1))
        return 0;
      for (DWORD k = 0; k < count; k++)
        row[stored + k] = (BYTE)~in[pos + k];
      pos += count;
      stored += count;
      last = 1;
    }
  }
  return pos;
}

HGLOBAL KFMACGETFILEDATA(HFILE file, LPCSTR, HGLOBAL, LPCSTR) {
  BYTE hd[MAC_BINARY_SIZE];
  if (!PlugReadAt(file, 0, hd, sizeof hd))
    return (HGLOBAL)PlugReportError(MAC_MOD_FILEDATA, 1, 1, PLUG_MSG_UNKNOWNFORMAT);
  bool macBinary = hd[0] == 0 && memcmp(hd + 65, "PNTG", 4) == 0 && hd[74] == 0;
  if (!macBinary && PlugBe32(hd) != 2 && !MacProbeBare(file))
    return (HGLOBAL)PlugReportError(MAC_MOD_FILEDATA, 1, 2, PLUG_MSG_UNKNOWNFORMAT);
  HGLOBAL h = PlugNewFileData(sizeof(MACTAIL));
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return (HGLOBAL)PlugReportError(MAC_MOD_FILEDATA, 1, 3, PLUG_MSG_NOGLOBALMEM);
  }
  LPMACTAIL tail = (LPMACTAIL)((LPBYTE)fd + FILEDATA_SIZE);
  tail->macDataPos = macBinary ? MAC_BINARY_SIZE + MAC_HEADER_SIZE : MAC_HEADER_SIZE;
  fd->Image.Bits = 1;
  fd->Image.Width = MAC_WIDTH;
  fd->Image.Height = MAC_HEIGHT;
  fd->Image.Type = FIO_BW;
  fd->Image.XResolution = PlugScreenResolution(FALSE);
  fd->Image.YResolution = PlugScreenResolution(TRUE);
  fd->Compression = FIO_COMP_RLE;
  fd->HasMainImage = 1;
  fd->ChannelLayout = -1;
  fd->Image.Palette = KXMISCPALCREATE(2, nullptr);
  if (!fd->Image.Palette) {
    GlobalUnlock(h);
    GlobalFree(h);
    return (HGLOBAL)PlugReportError(MAC_MOD_FILEDATA, 1, 4, PLUG_MSG_NOPALETTE);
  }
  GlobalUnlock(h);
  return h;
}

short KFMACFILEREAD(HFILE file, LPCSTR, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                    HGLOBAL) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd)
    return PlugReportError(MAC_MOD_READ, 1, 1, PLUG_MSG_BADPARAM);
  LPMACTAIL tail = (LPMACTAIL)PlugTail(fileData, fd, sizeof(MACTAIL));
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  if (!tail || !request || !callback || width == 0) {
    GlobalUnlock(fileData);
    return PlugReportError(MAC_MOD_READ, 1, 1, PLUG_MSG_BADPARAM);
  }
  WORD dataPos = tail->macDataPos;
  GlobalUnlock(fileData);

  DWORD r = (width + 7) / 8;
  HGLOBAL hBuf = GlobalAlloc(GHND, 3 * r);
  LPBYTE row = hBuf ? (LPBYTE)GlobalLock(hBuf) : nullptr;
  if (!row) {
    if (hBuf)
      GlobalFree(hBuf);
    return PlugReportError(MAC_MOD_READ, 2, 1, PLUG_MSG_NOGLOBALMEM);
  }
  LPBYTE in = row + r;
  short result = PlugSeek(file, dataPos) ? 1 : PlugReportError(MAC_MOD_READ, 2, 3, PLUG_MSG_READERROR);
  for (DWORD y = 0; result == 1 && y < height; y++) {
    LONG got = PlugReadSome(file, in, 2 * r);
    if (got <= 0) {
      result = PlugReportError(MAC_MOD_READ, 2, 3, PLUG_MSG_READERROR);
      break;
    }
    DWORD used = MacUnpackRow(in, (DWORD)got, row, r, FALSE);
    if (!used) {
      result = PlugReportError(MAC_MOD_READ, 2, 4, PLUG_MSG_READERROR);
      break;
    }
    if (used < (DWORD)got && _llseek(file, (LONG)used - got, SEEK_CUR) < 0) {
      result = PlugReportError(MAC_MOD_READ, 2, 3, PLUG_MSG_READERROR);
      break;
    }
    result = PlugPutRow(callback, request, (WORD)y, (WORD)width, row, PlugRowFlags(y, height, TRUE), -1,
                        FIO_CH_COLOR, MAC_MOD_READ, 2);
  }
  GlobalUnlock(hBuf);
  GlobalFree(hBuf);
  if (result < 1) {
    fd = (LPFILEDATA)GlobalLock(fileData);
    if (fd->Image.Palette)
      PlugPalDelete(fd->Image.Palette);
    fd->Image.Palette = 0;
    GlobalUnlock(fileData);
  }
  return result;
}
