/* MacPaint writing: any black-and-white image as a bare version 2 file.
 * A smaller image sits at the top left on white; a larger one is scaled
 * down to 576 x 720 by picking rows and columns. */
#include "mac.h"

#include "plugfile.h"
#include "plugrows.h"
#include "plugskel.h"

#include <cstring>

namespace {

/* Three or more equal bytes make a run, anything else goes in literals;
 * each byte is inverted as it is stored. A row of n bytes needs at most
 * n + 1. */
DWORD MacPackRow(const BYTE *row, DWORD n, LPBYTE out) {
  DWORD o = 0, i = 0;
  auto runAt = [&](DWORD k) { return k + 2 < n && row[k] == row[k + 1] && row[k] == row[k + 2]; };
  while (i < n) {
    if (runAt(i)) {
      DWORD len = 1;
      while (i + len < n && len < 128 && row[i + len] == row[i])
        len++;
      out[o++] = (BYTE)(1 - (int)len);
      out[o++] = (BYTE)~row[i];
      i += len;
    } else {
      DWORD start = i;
      while (i < n && i - start < 128 && !(i > start && runAt(i)))
        i++;
      out[o++] = (BYTE)(i - start - 1);
      for (DWORD k = start; k < i; k++)
        out[o++] = (BYTE)~row[k];
    }
  }
  return o;
}

short MacWriteRows(HFILE file, DWORD width, DWORD height, LPFILEREQUEST request, LPFNWRITELINE callback) {
  BYTE row[MAC_ROW_BYTES], out[2 * MAC_ROW_BYTES];
  bool scaleRows = height > MAC_HEIGHT, scaleColumns = width > MAC_WIDTH;
  if (!PlugSeek(file, MAC_HEADER_SIZE))
    return PlugReportError(MAC_MOD_WRITE, 3, 3, PLUG_MSG_WRITEERROR);
  short result = 1;
  for (DWORD i = 0; i < MAC_HEIGHT; i++) {
    DWORD s = scaleRows ? (DWORD)MulDiv((int)i, (int)height, MAC_HEIGHT) : i;
    const BYTE *src = nullptr;
    if (s < height) {
      WORD flags = (WORD)(FIO_ROW_MAIN | (i == 0 ? FIO_ROW_FIRST : 0) | (i + 1 == MAC_HEIGHT ? FIO_ROW_LAST : 0));
      src = PlugGetRow(callback, request, (WORD)s, (WORD)width, flags, -1, FIO_CH_COLOR, MAC_MOD_WRITE, 3, &result);
      if (!src)
        return result;
    }
    memset(row, 0, sizeof row);
    for (DWORD j = 0; j < MAC_WIDTH; j++) {
      DWORD c = scaleColumns ? (DWORD)MulDiv((int)j, (int)width, MAC_WIDTH) : j;
      bool white = !src || c >= width || (src[c / 8] >> (7 - c % 8) & 1);
      if (white)
        row[j / 8] |= (BYTE)(0x80 >> (j % 8));
    }
    DWORD n = MacPackRow(row, sizeof row, out);
    if (!PlugWrite(file, out, n))
      return PlugReportError(MAC_MOD_WRITE, 3, 3, PLUG_MSG_WRITEERROR);
  }
  return result;
}

} // namespace

short KFMACFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd || !request || !callback) {
    if (fd)
      GlobalUnlock(fileData);
    return PlugReportError(MAC_MOD_WRITE, 2, 4, PLUG_MSG_BADPARAM);
  }
  FioType type = fd->Image.Type;
  DWORD width = fd->Image.Width, height = fd->Image.Height;
  GlobalUnlock(fileData);
  if (type != FIO_BW || width == 0 || height == 0)
    return PlugReportError(MAC_MOD_WRITE, 2, 5, PLUG_MSG_UNSUPPORTED);
  BYTE hd[MAC_HEADER_SIZE] = {0, 0, 0, 2};
  if (!PlugWrite(file, hd, sizeof hd))
    return PlugReportError(MAC_MOD_WRITE, 2, 2, PLUG_MSG_WRITEERROR);
  short result = MacWriteRows(file, width, height, request, callback);
  if (result < 1)
    return result;
  if (!PlugResizeFileData(fileData, sizeof(MACTAIL)))
    return PlugReportError(MAC_MOD_WRITE, 2, 3, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  PlugFileDataWritten(fd, FIO_COMP_RLE, 0);
  ((LPMACTAIL)((LPBYTE)fd + FILEDATA_SIZE))->macDataPos = MAC_HEADER_SIZE;
  GlobalUnlock(fileData);
  return 1;
}
