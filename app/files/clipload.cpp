/* Loading and saving clipboard and pattern content: as clipboard files,
 * as ".CLP" files of the Windows clipboard, or as image files through the
 * file-format plug-ins. */
#include "clip.h"

short ClipSaveFile(WORD, LPCSTR) { return 0; }
short ClipLoadFile(WORD, LPCSTR) { return 0; }
short ClipReadImageFile(LPCSTR, CLIPRECORD *) { return 0; }
short ClipSaveImageFile(short, short, LPCSTR) { return 0; }
