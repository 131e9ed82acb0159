/* PostScript output: what the program writes into a job that a PostScript
 * printer driver has opened.
 *
 * Every byte goes out through the driver's PASSTHROUGH escape as a counted
 * text: a 16-bit little-endian byte count, then the text. Texts kept for
 * sending carry two placeholder characters "xx" in front, which the
 * sender overwrites with the count. The longer procedures come from the
 * fragments resource LVTSTR ("Data", 4,096 bytes); the short definitions
 * are format strings of the senders. Numbers always use a period, whatever
 * the Windows locale says.
 *
 *   postfrag.cpp      the fragments, the pass-through, formatted sends
 *   postmarks.cpp     crop and registration marks as PostScript
 *   postsetup.cpp     transfer curves, black generation, screens
 *   postimage*.cpp    the hexadecimal image senders
 *   postpage*.cpp     the four page drivers
 *   postcomp*.cpp     DCT and LZW compressed image data (Level 2)
 *
 * Results are signed 16-bit ErrCodes (printjob.h): 0 success, -1 memory,
 * -2 disk, -3 a row the store could not deliver, -10 cancelled, -15 no
 * printer, -16 the job did not start, -17 a printer call failed. */
#pragma once

#include <windows.h>

#include "bufstore.h"

/* ---- fragments and sending (postfrag.cpp) ---- */

/* The number of fragments in LVTSTR. */
#define POST_FRAGMENTS 36

/* The stored text of fragment index (placeholder first), null for an
 * index outside 1..36 or when the resource could not be loaded. The
 * first call loads the resource; PrintInit makes that call. */
LPSTR PostGetFragment(short index);
/* At start-up (PrintInit): forgets a copy an earlier start made, which
 * went with that start's heap, and loads the fragments anew; 1, or 0 when
 * they cannot be loaded. */
short PostLoadFragments(void);
/* At exit: gives the copy back to the heap; the next call loads anew. */
void PostReleaseFragments(void);
/* Sends a counted buffer: 0 when PASSTHROUGH returned a positive value,
 * else -10 once the user cancelled, else -17. */
short PostPassThrough(HDC dc, LPSTR counted);
/* Writes the count over a stored text's placeholder and sends it; the
 * results of PostPassThrough. */
short PostSendText(HDC dc, LPSTR text);
/* Formats a stored text (placeholder first, printf-style "%d" and "%s")
 * into a block of the small heap, sends it and frees the block; the
 * results of PostPassThrough, or -1 without memory. */
short PostSendf(HDC dc, LPCSTR format, ...);
/* A value in tenths as whole part, period, tenths digit, with the sign
 * written once ("-45.5" for -455); out holds 16 bytes. */
void PostTenths(short tenths, LPSTR out);

/* ---- page set-up (postmarks.cpp, postsetup.cpp) ---- */

/* Crop and registration marks as PostScript: 0 or the first failure. */
short PostSendMarks(HDC dc);
/* A 256-byte curve as eight lines of 64 hexadecimal digits. */
short PostSendCurve(HDC dc, const BYTE FAR *curve);
/* Black generation and under-colour removal, transfer functions and
 * screens, by the printer's settings; colour is set for RGB and CMYK
 * pages, clear for gray pages and single plates. */
short PostSendPageSetup(HDC dc, BOOL colour);
/* Black-generation start, gamma and under-colour-removal factor in
 * percent: 0 at start, and nothing in the program changes them. */
extern short PostBlackStart, PostBlackGamma, PostUcrFactor;

/* ---- hexadecimal image senders (postimage*.cpp) ---- */

/* Each sender returns 0 or a negative ErrCode, ends its image with
 * fragment 4 ("restore") on success and sends ABORTDOC itself on a failure
 * that is not a cancel. Positions and sizes are device pixels. */
short PostImageHeader(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                      BOOL colour);
short PostSendImageRows(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                        ROWCURSOR FAR *rows, BOOL colour);
short PostSendWideImageRows(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                            ROWCURSOR FAR *rows, BOOL colour);
short PostPlanesHeader(HDC dc, int xdest, int ydest, int width, int height, int bytesPerRow);
short PostSendPlaneRows(HDC dc, int xdest, int ydest, int width, int height, ROWCURSOR FAR *red,
                        ROWCURSOR FAR *green, ROWCURSOR FAR *blue);
short PostCmykHeader(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height);
short PostSendCmykRows(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                       ROWCURSOR FAR *cyan, ROWCURSOR FAR *magenta, ROWCURSOR FAR *yellow,
                       ROWCURSOR FAR *black);
short PostCmykPlanesHeader(HDC dc, int xdest, int ydest, int width, int height, int bytesPerRow);
short PostSendCmykPlaneRows(HDC dc, int xdest, int ydest, int width, int height, ROWCURSOR FAR *cyan,
                            ROWCURSOR FAR *magenta, ROWCURSOR FAR *yellow, ROWCURSOR FAR *black);

/* ---- page drivers (postpage*.cpp) ---- */

/* One spooler job of one page each; document ids, a bar id below 1 is no
 * bar; sizes in device pixels. */
short PostPageImage(short image, short grayBar, short stepBar, short patchBar, BOOL colour, int width,
                    int height);
short PostPageScreened(short image, short grayBar, short stepBar, short patchBar);
short PostPagePlates(short plates, short grayBar, short stepBar, short patchBar, int width, int height);
short PostPagePlatesScreened(short plates, short grayBar, short stepBar, short patchBar);

/* ---- compressed image data (postcomp*.cpp) ---- */

/* The image buffer compressed (CompressType 0 DCT, 1 LZW) as hexadecimal
 * lines, with its definitions and procedure before it and "restore"
 * after; sends ABORTDOC on a failure that is not a cancel. */
short PostSendCompressed(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                         short image, BOOL colour);
short PostCompressedHeader(HDC dc, int xdest, int ydest, int xsize, int ysize, int width, int height,
                           BOOL colour);
/* Positive when sent, 0 when the codec refused the format, else an
 * ErrCode; tables 1 to 3 are the RGB tables of calibration by program. */
short PostSendJpeg(HDC dc, BOOL colour, short image, const BYTE FAR *gray, const BYTE FAR *table1,
                   const BYTE FAR *table2, const BYTE FAR *table3);
/* Not negative when sent, else an ErrCode. */
short PostSendLzw(HDC dc, BOOL colour, short image, const BYTE FAR *gray, const BYTE FAR *table1,
                  const BYTE FAR *table2, const BYTE FAR *table3);
/* 1 when the codec can compress this size and pixel format. */
short PostJpegQuerySupport(int width, int height, BOOL colour);
/* 1 when the codec's parameter block exists or was made. */
short PostJpegParamsAlloc(void);
/* Row blocks of at most 65,530 bytes each for height rows of
 * width x bytesPerPixel; rows receives height pointers. The table's
 * handle, or 0. */
HGLOBAL PostRowBlocksAlloc(int width, int height, int bytesPerPixel, BYTE FAR *FAR *rows);
void PostRowBlocksFree(HGLOBAL table);
/* Per pixel, source bytes 3, 2, 1 become destination bytes 1, 2, 3. */
void PostSwapRgbToBgr(BYTE FAR *dst, const BYTE FAR *src, int count);
/* The codec's PUT call-back (export 196): writes the buffer's bytes as
 * hexadecimal lines of 240 digits and hands the buffer back. An export
 * of the program's table, so its name is not decorated. */
extern "C" short FAR PASCAL PUTCOMPRESSEDDATAASC(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD reserved);
