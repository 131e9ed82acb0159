/* The program-wide state of the shell (see appstate.h for its writers). */
#include "appstate.h"

HWND AppMdiClient;
HWND AppStatusWindow;
HACCEL AppAccelTable;
BOOL AppIsActive;
BOOL AppFrameActive;
BOOL ModuleBusy;
BOOL ToolDragActive;
BOOL AppEmbeddedStart;
BOOL AppEscFlag;
BOOL AppStopFlag;
BOOL AppClosingDown;
short AppCancelModeCount;
BOOL AppStatusPopupOpening;
BOOL AppMenuActive;
BOOL ModalStateFlag1;
BOOL ModalStateFlag2;
AppScreenRec AppScreen;
