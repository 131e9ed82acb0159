/* Windows clipboard files (".CLP"): loading one onto the clipboard and
 * saving the clipboard's image formats into one. */
#include "clip.h"

short ClipReadClpFile(LPCSTR, CLIPRECORD *) { return 0; }
short ClipWriteClpFile(LPCSTR) { return 0; }
