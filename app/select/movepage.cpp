/* The move tool's ribbon page (template 482): the position and size of
 * the selection in the chosen unit and the tool's two options. */
#include "seltools.h"

BOOL CALLBACK MovePageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
