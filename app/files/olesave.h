/* File > Save and Save As for a view's document, as the File menu, the
 * closing questions and the OLE server call them: 1 saved, 0 cancelled or
 * failed (already shown). */
#pragma once

#include <windows.h>

LRESULT OleSaveCommand(HWND view);
LRESULT OleSaveAsCommand(HWND view);
