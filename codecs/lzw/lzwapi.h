/* KF2LZW: the LZW encoder of PostScript printing. Codes of 9 to 12 bits,
 * most significant bit first, a clear code first and whenever the table
 * fills, the width raised one code early, an end-of-data code at the end:
 * what PostScript's LZWDecode filter and TIFF's LZW read with their
 * defaults. One image at a time: KFLZWINIT, then KFLZWCOMPRESS per piece
 * of input, the last with the final flag. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 ready; 0 out of memory (the last-error record says which block). */
short FAR PASCAL KFLZWINIT(void);
/* Encodes count input bytes; the complete output bytes of this call go to
 * the start of out (cleared over outSize first), their number to
 * *outCount. A call whose worst-case output (12 bits a code) cannot fit
 * outSize, or a call without a successful KFLZWINIT, writes nothing and
 * returns 0. */
short FAR PASCAL KFLZWCOMPRESS(WORD count, const BYTE FAR *input, WORD outSize, LPWORD outCount, LPBYTE out,
                               WORD last);

#ifdef __cplusplus
}
#endif
