/* The plane senders: an eight-colour image as three one-bit planes (red,
 * green, blue), and ink plates as four 8-bit or four one-bit planes
 * (cyan, magenta, yellow, black). Each row goes out as one hexadecimal
 * line per plane, in that order.
 *
 * The plates hold ink amounts: 0 no ink, and for one-bit plates 1 ink;
 * 8-bit plates pass through their curves when the program calibrates. A
 * row the store cannot deliver fails the image with -3, as in the 8-bit
 * senders: ending the rows quietly reported a page with holes as printed.
 * A plate row of more than 16,000 bytes goes in pieces, as wide image
 * rows do: one line of a 32,767-pixel plate would overflow the 16-bit
 * count. */
#include "postimageint.h"

#include "printjob.h"

namespace {

/* The size definitions of the one-bit forms. */
short PlanesDefinitions(HDC dc, int xdest, int ydest, int width, int height, int bytesPerRow) {
  short r = PostSendf(dc, "xx/width %d def\r\n/height %d def\r\n", width, height);
  if (!r)
    r = PostSendf(dc, "xx/xdest %d def\r\n/ydest %d def\r\n", xdest, ydest);
  if (!r)
    r = PostSendf(dc, "xx/byteswidth %d def\r\n", bytesPerRow);
  return r;
}

/* Every row of the planes, each plane one line of bytes bytes through
 * its table; the sending meter steps by width per row. */
short SendPlanes(HDC dc, int width, int height, ROWCURSOR FAR *const *planes, int count, int bytes,
                 PostLine &line, const PostHexTable *tables) {
  short r = 0;
  for (int y = 0; !r && y < height; y++) {
    for (int k = 0; !r && k < count; k++) {
      const BYTE FAR *row = BufSeekRow(planes[k], (short)y);
      r = row ? PostSendHexRow(dc, line, row, bytes, &tables[k], 1) : (short)PRINT_ERR_ROW;
    }
    if (!r)
      r = PrintSendRow(dc, width);
  }
  return r;
}

/* The one-bit forms: definitions, fragment proc, the planes unmapped. */
short SendOneBit(HDC dc, int xdest, int ydest, int width, int height, ROWCURSOR FAR *const *planes,
                 int count, short proc) {
  int bytes = (width + 7) / 8;
  PostLine line{};
  short r = PostLineOpen(line, (DWORD)bytes);
  if (r)
    return PostImageEnd(dc, r);
  PostHexTable tables[4];
  for (PostHexTable &t : tables)
    PostHexTableMake(t, NULL);
  r = proc == 3 ? PostPlanesHeader(dc, xdest, ydest, width, height, bytes)
                : PostCmykPlanesHeader(dc, xdest, ydest, width, height, bytes);
  if (!r)
    r = SendPlanes(dc, width, height, planes, count, bytes, line, tables);
  PostLineClose(line);
  return PostImageEnd(dc, r);
}

} // namespace

short PostPlanesHeader(HDC dc, int xdest, int ydest, int width, int height, int bytesPerRow) {
  short r = PlanesDefinitions(dc, xdest, ydest, width, height, bytesPerRow);
  return r ? r : PostSendImageProc(dc, 3);
}

short PostSendPlaneRows(HDC dc, int xdest, int ydest, int width, int height, ROWCURSOR FAR *red,
                        ROWCURSOR FAR *green, ROWCURSOR FAR *blue) {
  ROWCURSOR FAR *planes[3] = {red, green, blue};
  return SendOneBit(dc, xdest, ydest, width, height, planes, 3, 3);
}

short PostCmykHeader(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height) {
  short r = PostImageDefinitions(dc, xdest, ydest, xsize, ysize, width, height);
  return r ? r : PostSendImageProc(dc, 23);
}

short PostSendCmykRows(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                       ROWCURSOR FAR *cyan, ROWCURSOR FAR *magenta, ROWCURSOR FAR *yellow,
                       ROWCURSOR FAR *black) {
  ROWCURSOR FAR *planes[4] = {cyan, magenta, yellow, black};
  PostLine line{};
  short r = PostLineOpen(line, (DWORD)width);
  if (r)
    return PostImageEnd(dc, r);
  BYTE maps[4][256];
  PostPlateMaps(maps);
  PostHexTable tables[4];
  for (int k = 0; k < 4; k++)
    PostHexTableMake(tables[k], maps[k]);
  r = PostCmykHeader(dc, xdest, ydest, xsize, ysize, width, height);
  if (!r)
    r = SendPlanes(dc, width, height, planes, 4, width, line, tables);
  PostLineClose(line);
  return PostImageEnd(dc, r);
}

short PostCmykPlanesHeader(HDC dc, int xdest, int ydest, int width, int height, int bytesPerRow) {
  short r = PlanesDefinitions(dc, xdest, ydest, width, height, bytesPerRow);
  return r ? r : PostSendImageProc(dc, 24);
}

short PostSendCmykPlaneRows(HDC dc, int xdest, int ydest, int width, int height, ROWCURSOR FAR *cyan,
                            ROWCURSOR FAR *magenta, ROWCURSOR FAR *yellow, ROWCURSOR FAR *black) {
  ROWCURSOR FAR *planes[4] = {cyan, magenta, yellow, black};
  return SendOneBit(dc, xdest, ydest, width, height, planes, 4, 24);
}
