/* What the hexadecimal image senders share (postimagehex.cpp).
 *
 * A row goes out as one counted text: the 16-bit count, the row's bytes
 * as upper-case hexadecimal digits, "\r\n". The digits come from a table
 * of two characters per byte value that already holds the page's
 * calibration and dot gain, so that the row loop does one lookup a byte. */
#pragma once

#include "post.h"

/* The longest text one pass-through carries: 32,000 digits and "\r\n". */
#define POST_LINE_MAX 32002

/* The two digits of every byte value, after a byte map. */
struct PostHexTable {
  char digits[256][2];
};

/* The table of map (null: the byte itself). */
void PostHexTableMake(PostHexTable &table, const BYTE FAR *map);

/* The maps of four 8-bit ink plates, cyan to black: through each plate's
 * curve when the program calibrates, else the identity. */
void PostPlateMaps(BYTE maps[4][256]);

/* A counted line buffer in global memory, for rows of up to rowBytes
 * bytes (2 x rowBytes digits, "\r\n" and the count word). */
struct PostLine {
  HGLOBAL block;
  LPSTR text; /* the count word, then the digits */
};
/* 0, or -1 without memory. */
short PostLineOpen(PostLine &line, DWORD rowBytes);
void PostLineClose(PostLine &line);

/* Writes count bytes of src as digits, one table per channel in turn
 * (channels 1 or 3), behind the count word; returns the digits' length. */
int PostHexDigits(LPSTR out, const BYTE FAR *src, int count, const PostHexTable *tables, int channels);
/* Sends the line's first digits digits in pieces lines of equal length,
 * each with its "\r\n" (more when a line would pass POST_LINE_MAX; 0
 * asks for the fewest); the results of PostPassThrough. */
short PostSendDigits(HDC dc, PostLine &line, int digits, int pieces);
/* One row's bytes as hexadecimal lines: PostHexDigits, then
 * PostSendDigits with the fewest pieces (one up to 16,000 bytes). */
short PostSendHexRow(HDC dc, PostLine &line, const BYTE FAR *src, int count, const PostHexTable *tables,
                     int channels);

/* The size definitions of the 8-bit forms: width and height, xdest and
 * ydest, xsize and ysize; 0 or the first failure. */
short PostImageDefinitions(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height);

/* Sends "%s"-formatted fragment index with the hexadecimal read operator
 * in each of its slots; -17 when a fragment is missing. */
short PostSendImageProc(HDC dc, short index);

/* An image's end: with the abort flag set nothing is sent and the result
 * is -10; else a failure sends ABORTDOC, success sends "restore" (and
 * ABORTDOC should that fail). */
short PostImageEnd(HDC dc, short result);
