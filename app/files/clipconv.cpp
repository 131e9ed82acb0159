/* Clipboard content in the form a paste needs: the conversions to RGB and
 * gray, and the temporary document that holds content as its floating
 * selection. */
#include "clip.h"

short ClipConvertForPaste(short, CLIPRECORD *) { return -52; }
short ClipToRgb(short, short, HPALETTE) { return -1; }
short ClipToGray(short, short, HPALETTE) { return -1; }
short ClipMakeDocument(CLIPRECORD *, BOOL, BOOL) { return -1; }
