/* The pieces every hexadecimal image sender uses: the plates' byte maps
 * (an image's come from the print transfer, HtImageTransfer), digit
 * tables made from them, the counted line buffer, and an image's
 * procedure and end.
 *
 * Plates hold ink amounts while the curves work on gray values: a
 * plate's map is the curve turned around both ways. */
#include "postimageint.h"

#include "print.h"
#include "printjob.h"


#include <cstring>

void PostHexTableMake(PostHexTable &table, const BYTE FAR *map) {
  for (int v = 0; v < 256; v++)
    PrintByteToHexDigits(map ? map[v] : (BYTE)v, table.digits[v]);
}

namespace {

void Identity(LPBYTE map) {
  for (int v = 0; v < 256; v++)
    map[v] = (BYTE)v;
}

} // namespace

void PostPlateMaps(BYTE maps[4][256]) {
  for (int k = 0; k < 4; k++) {
    Identity(maps[k]);
    if (!PrintJob.calibrate)
      continue;
    BYTE curve[256];
    PrintGetCurve((short)(k + 1), curve);
    for (int v = 0; v < 256; v++)
      maps[k][v] = (BYTE)(255 - curve[255 - v]);
  }
}

short PostLineOpen(PostLine &line, DWORD rowBytes) {
  line.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * rowBytes + 8);
  line.text = line.block ? (LPSTR)GlobalLock(line.block) : NULL;
  if (line.text)
    return 0;
  PostLineClose(line);
  return PRINT_ERR_MEMORY;
}

void PostLineClose(PostLine &line) {
  if (line.text)
    GlobalUnlock(line.block);
  if (line.block)
    GlobalFree(line.block);
  line = PostLine{};
}

int PostHexDigits(LPSTR out, const BYTE FAR *src, int count, const PostHexTable *tables, int channels) {
  LPSTR at = out;
  if (channels == 3) {
    const PostHexTable &r = tables[0], &g = tables[1], &b = tables[2];
    for (int i = 0; i + 2 < count; i += 3, at += 6) {
      std::memcpy(at, r.digits[src[i]], 2);
      std::memcpy(at + 2, g.digits[src[i + 1]], 2);
      std::memcpy(at + 4, b.digits[src[i + 2]], 2);
    }
  } else {
    const PostHexTable &t = tables[0];
    for (int i = 0; i < count; i++, at += 2)
      std::memcpy(at, t.digits[src[i]], 2);
  }
  return (int)(at - out);
}

short PostSendDigits(HDC dc, PostLine &line, int digits, int pieces) {
  int fewest = (digits + POST_LINE_MAX - 3) / (POST_LINE_MAX - 2);
  if (pieces < fewest)
    pieces = fewest;
  if (pieces < 1)
    pieces = 1;
  short r = 0;
  for (int k = 0; !r && k < pieces; k++) {
    int from = (int)((long long)digits * k / pieces), to = (int)((long long)digits * (k + 1) / pieces);
    /* The piece is sent where it lies: its count word goes over the two
     * digits before it, already sent, and the two digits its line end
     * covers are put back for the next piece. */
    LPSTR at = line.text + from, end = at + 2 + (to - from);
    char kept[2] = {end[0], end[1]};
    WORD count = (WORD)(to - from + 2);
    at[0] = (char)(count & 0xFF);
    at[1] = (char)(count >> 8);
    end[0] = '\r';
    end[1] = '\n';
    r = PostPassThrough(dc, at);
    end[0] = kept[0];
    end[1] = kept[1];
  }
  return r;
}

short PostSendHexRow(HDC dc, PostLine &line, const BYTE FAR *src, int count, const PostHexTable *tables,
                     int channels) {
  return PostSendDigits(dc, line, PostHexDigits(line.text + 2, src, count, tables, channels), 0);
}

short PostSendImageProc(HDC dc, short index) {
  LPSTR proc = PostGetFragment(index), read = PostGetFragment(30);
  if (!proc || !read)
    return PRINT_ERR_FAILED;
  return PostSendf(dc, proc, read, read, read, read);
}

short PostImageEnd(HDC dc, short result) {
  if (PrintJob.abort || result == PRINT_ERR_CANCEL)
    return PRINT_ERR_CANCEL;
  if (!result) {
    LPSTR restore = PostGetFragment(4);
    result = restore ? PostSendText(dc, restore) : (short)PRINT_ERR_FAILED;
  }
  if (PrintJob.abort || result == PRINT_ERR_CANCEL)
    return PRINT_ERR_CANCEL;
  if (result)
    PrintAbortDoc(dc);
  return result;
}
