/* What the compressed-image senders share inside printing.
 *
 *   postcomp.cpp      PostSendCompressed, the header, the level's quality
 *   postcomphex.cpp   compressed bytes as hexadecimal lines
 *   postcompjpeg.cpp  the DCT path: codec block, bands, PUT call-back
 *   postcomprows.cpp  the row blocks of one band, the RGB to BGR copy
 *   postcomplzw.cpp   the LZW path
 *
 * Both paths write their bytes as lines of at most 240 hexadecimal digits
 * (120 bytes) and CR LF, one PASSTHROUGH a line, which the printer reads
 * through its ASCIIHexDecode filter. */
#pragma once

#include "post.h"

/* A codec refused what it was sized for: the internal-error message. */
#define POST_ERR_INTERNAL (-53)

/* Bytes of compressed data in one hexadecimal line. */
#define POST_HEX_LINE_BYTES 120

/* The quality factor the codec scales its tables by, for CompressLevel
 * 1..100 (levels outside are taken as the nearer end). */
WORD PostQualityFactor(short level);

/* count bytes as full lines of 240 digits and a last shorter one, each
 * with CR LF: 0, or the first failure of a send (-10 or -17), which ends
 * the lines. */
short PostSendHexLines(HDC dc, const BYTE FAR *bytes, DWORD count);

/* The output state of one JPEG image, read by PUTCOMPRESSEDDATAASC: the
 * printer DC and the one buffer handed to the codec (null: none). */
void PostJpegSetOutput(HDC dc, LPBYTE buffer, WORD capacity);

/* The end-of-data mark of the hexadecimal filter, "xx>\r\n". */
short PostSendHexEnd(HDC dc);
