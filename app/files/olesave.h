/* File > Save and Save As for a view's document, as the File menu, the
 * closing questions and the OLE server call them: 1 saved, 0 cancelled or
 * failed (already shown). */
#pragma once

#include <windows.h>

LRESULT OleSaveCommand(HWND view);
LRESULT OleSaveAsCommand(HWND view);
#define OLE_CONTAINER_CHARS 20

/* The client's name (at most 20 characters) of the view's embedded
 * document into name (when not null): 1; else 0 and "". */
short OleGetContainerName(HWND view, LPSTR name);
