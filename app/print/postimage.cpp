/* The 8-bit gray and 24-bit RGB image senders: the image's definitions
 * and procedure, then one hexadecimal line per row, then "restore".
 *
 * A line is one pass-through of at most 32,002 bytes: rows of up to
 * 16,000 gray or 5,300 RGB pixels go whole. Wider rows go through the
 * wide form, which cuts each row's digits into as many equal pieces as
 * keep every pass-through within that size (two at least: the old
 * two-halves form passed up to 49,151 bytes for the widest RGB rows).
 * PostScript's readhexstring skips the line ends between the pieces. */
#include "postimageint.h"

#include "halftone.h"

#include "printjob.h"

namespace {

/* Widest rows that go in one line. */
constexpr int kGrayLineWidth = 16000, kRgbLineWidth = 5300;

void MakeTables(BOOL colour, PostHexTable tables[3]) {
  BYTE maps[3][256];
  HtImageTransfer(colour, maps);
  for (int c = 0; c < (colour ? 3 : 1); c++)
    PostHexTableMake(tables[c], maps[c]);
}

/* The rows of an 8-bit image, each in pieces lines (PostSendDigits). */
short SendRows(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height, ROWCURSOR FAR *rows,
               BOOL colour, int pieces) {
  int channels = colour ? 3 : 1, rowBytes = channels * width;
  PostLine line{};
  short r = PostLineOpen(line, (DWORD)rowBytes);
  if (r)
    return PostImageEnd(dc, r);
  PostHexTable tables[3];
  MakeTables(colour, tables);
  r = PostImageHeader(dc, xdest, ydest, xsize, ysize, width, height, colour);
  for (int y = 0; !r && y < height; y++) {
    const BYTE FAR *row = BufSeekRow(rows, (short)y);
    r = row ? PostSendDigits(dc, line, PostHexDigits(line.text + 2, row, rowBytes, tables, channels), pieces)
            : (short)PRINT_ERR_ROW;
    if (!r)
      r = PrintSendRow(dc, width);
  }
  PostLineClose(line);
  return PostImageEnd(dc, r);
}

} // namespace

short PostImageHeader(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                      BOOL colour) {
  short r = PostImageDefinitions(dc, xdest, ydest, xsize, ysize, width, height);
  return r ? r : PostSendImageProc(dc, colour ? 2 : 1);
}

short PostImageDefinitions(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height) {
  short r = PostSendf(dc, "xx/width %d def\r\n/height %d def\r\n", width, height);
  if (!r)
    r = PostSendf(dc, "xx/xdest %d def\r\n/ydest %d def\r\n", xdest, ydest);
  if (!r)
    r = PostSendf(dc, "xx/xsize %d def\r\n/ysize %d def\r\n", xsize, ysize);
  return r;
}

short PostSendImageRows(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                        ROWCURSOR FAR *rows, BOOL colour) {
  if (width > (colour ? kRgbLineWidth : kGrayLineWidth))
    return PostSendWideImageRows(dc, xdest, ydest, xsize, ysize, width, height, rows, colour);
  return SendRows(dc, xdest, ydest, xsize, ysize, width, height, rows, colour, 1);
}

short PostSendWideImageRows(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                            ROWCURSOR FAR *rows, BOOL colour) {
  return SendRows(dc, xdest, ydest, xsize, ysize, width, height, rows, colour, 2);
}
