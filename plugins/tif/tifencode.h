/* The LZW encoder of the TIFF writer. */
#pragma once

#include <windows.h>

/* Encodes n bytes as one LZW strip or tile: codes of 9 to 12 bits, most
 * significant bit first, Clear first and whenever the table fills, the
 * width raised one code early, End of Information last. out needs
 * TIF_LZW_BOUND(n) bytes; answers the bytes written. */
DWORD TifEncodeLzw(const BYTE FAR *in, DWORD n, LPBYTE out);
#define TIF_LZW_BOUND(n) ((DWORD)(n) * 3 / 2 + 16)
