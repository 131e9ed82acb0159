/* File > Save and Save As as the commands reach them. Documents embedded
 * in or linked from another program are updated through the OLE server;
 * every other document is saved to its file. */
#include "olesave.h"
#include "fsave.h"

#include "appstate.h"
#include "msgbox.h"

LRESULT OleSaveCommand(HWND) { return FileSaveCommand(AppFrameWindow, 0, 0); }

LRESULT OleSaveAsCommand(HWND) { return FileSaveCommand(AppFrameWindow, 0, 1); }
