/* The decompressors of the TIFF reader: each fills an output block of a
 * known size from one strip or tile held in memory, never writing past
 * the block nor reading past the valid input bytes. */
#pragma once

#include <windows.h>

/* Results: 1 the block is full, 0 bad data (reported), -1 the input ended
 * before the block was full (not reported; the reader reports it). */
short TifDecodeLzw(const BYTE FAR *in, DWORD inBytes, LPBYTE out, DWORD outBytes);
/* Rows are decoded one after the other; a run is cut at the row's end. */
short TifDecodePackBits(const BYTE FAR *in, DWORD inBytes, LPBYTE out, DWORD rowBytes, DWORD rows);
/* CCITT Group 3 one-dimensional modified Huffman rows, each starting on a
 * byte, into packed rows: white runs as 0 bits, black runs as 1 bits. */
short TifDecodeCcitt(const BYTE FAR *in, DWORD inBytes, LPBYTE out, DWORD width, DWORD rows);
