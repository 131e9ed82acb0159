/* The Windows clipboard: Copy and Cut as a clipboard document announced
 * for delayed rendering, the rendering of its formats, reading an image
 * from the clipboard or from handed-over handles, and ".CLP" files. */
#include "clip.h"

short ClipCopyToWindows(short, short, WORD, short, short, short, short, short) { return -1; }
HGLOBAL ClipMakeDibHandle(HWND, short) { return 0; }
short ClipMakeDib(HWND, short, WORD) { return -1; }
HBITMAP ClipDibToBitmap(HGLOBAL, HPALETTE) { return 0; }
short ClipReadWindowsClipboard(CLIPRECORD *) { return 0; }
short ClipReadImage(HWND, short *, short *, HPALETTE *) { return -1; }
short ClipNewDocumentFromWindows(void) { return 0; }
short ClipPasteDib(HGLOBAL, HPALETTE, HBITMAP) { return 0; }
short ClipReadClpFile(LPCSTR, CLIPRECORD *) { return 0; }
short ClipWriteClpFile(LPCSTR) { return 0; }
HPALETTE ClipPaletteFromQuads(const RGBQUAD FAR *, short) { return 0; }
HPALETTE ClipGrayPalette(void) { return 0; }
WORD ClipDibColorCount(const BITMAPINFOHEADER FAR *) { return 0; }
void ClipUnpackNibbles(LPBYTE, const BYTE FAR *, short) {}
BOOL ClipOwnsWindowsClipboard(void) { return FALSE; }
void ClipRenderFormat(HWND, WPARAM) {}
void ClipRenderAllFormats(HWND) {}
void ClipDestroyWindowsData(void) {}
void ClipCloseDocument(void) {}
