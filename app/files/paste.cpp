/* The paste commands: As Selection, Inside and Outside Selection from the
 * program's clipboard or through a record read from the Windows
 * clipboard, Paste As New Document, and the end of a paste-into. */
#include "clip.h"

short ClipPasteCommand(HWND, short, WORD) { return 0; }
short ClipPasteFromWindows(HWND, WORD) { return 0; }
short ClipPasteAsNewDocument(void) { return 0; }
BOOL ClipPasteIntoRunning(void) { return FALSE; }
short ClipEndPasteInto(UINT, WORD) { return 0; }
