/* The program's entry. A second instance hands its command line to the
 * running one and ends. The first refuses to run in unsuitable
 * conditions, initialises every area in a fixed order (each step relies on
 * the ones before it), posts itself the deferred start-up command and runs
 * the main loop; when the loop ends it releases everything once. */
#include "appinit.h"
#include "appstate.h"
#include "mainloop.h"
#include "memguard.h"
#include "msgbox.h"
#include "progstandins.h"
#include "units.h"
#include "cmdtext.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "menustate.h"
#include "uihelpers.h"
#include "smallheap.h"
#include "standins.h"
#include "strslots.h"
#include "uisettings.h"

#include "bufstore.h"
#include "../res/resource.h"

#include "inipaths.h"
#include "kvui.h"
#include "lvhelp.h"

#include "appinstance.h"

namespace {

enum : UINT { IDS_OUTOFMEMORY = 403 };
constexpr WORD kHookValue = 4353; /* stored in the help-key library */
constexpr DWORD kWorkBlockSizes[3] = {64080, 19208, 51208};

short Refuse(UINT id) {
  MsgFatalStartup(id);
  return 0;
}

/* Step 8 of the start: paths, the custom controls, the message buffers,
 * the accelerators. */
BOOL InitBasics(HINSTANCE instance, LPSTR cmdLine) {
  if (!AppInitPaths(instance, cmdLine) || UIREGISTER(instance) <= 0)
    return FALSE;
  AppUiRegistered = TRUE;
  if (!MsgInit())
    return FALSE;
  if (!AppHeapAlloc(256) || !AppHeapAlloc(128))
    return FALSE;
  AppAccelTable = LoadAccelerators(instance, MAKEINTRESOURCE(1));
  return AppAccelTable != 0;
}

BOOL MakeWorkBlocks(void) {
  for (int i = 0; i < 3; i++) {
    HGLOBAL h = GlobalAlloc(i == 0 ? GHND : GMEM_MOVEABLE, kWorkBlockSizes[i]);
    if (!h)
      return FALSE;
    PaintWorkBlocks[i] = (LPBYTE)GlobalLock(h);
    PaintWorkHandles[i] = h;
  }
  return TRUE;
}

/* After the frame exists: hook, memory, colour management, recent files,
 * the broadcast, the OLE server, splash and the deferred start-up. */
BOOL StartFrame(HINSTANCE instance, LPSTR cmdLine) {
  if ((LvHelpInstance = SETKBHOOK(AppFrameWindow)) != 0) {
    AppHookInstalled = TRUE;
    LVMISC(LVM_SETVALUE, LVM_SETVALUE, kHookValue, 0);
  }
  if (MsgOutOfMemoryFlag || !AppCheckAlloc256K(FALSE))
    return Refuse(IDS_OUTOFMEMORY);
  if (IniPaths.debugValue != APP_DEBUG_NOCMS && !CmsStartup())
    return FALSE;
  if (!AppCheckAlloc256K(FALSE))
    return Refuse(IDS_OUTOFMEMORY);
  RecentLoad(GetMenu(AppFrameWindow), 4113, 4208);
  PostMessage(HWND_BROADCAST, AppIacMessage, 1, MAKELONG(AppFrameWindow, instance));
  if (!OleServerStart())
    return FALSE;
  if (!AppEmbeddedStart) {
    AppShowSplash();
    AppKeepCommandLine(cmdLine);
  }
  AppShowStartupPalettes();
  PostMessage(AppFrameWindow, WM_COMMAND, CMD_DEFERREDSTART, 0);
  if (!MakeWorkBlocks())
    return FALSE;
  ScanInitTwainIdentity();
  VmTrimPool();
  if (UiSettings.showPad)
    ViewPadToggle();
  return TRUE;
}

} // namespace


void AppRegisterIacMessage(void) { AppIacMessage = RegisterWindowMessage(AppIacMessageName); }

int PASCAL WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int show) {
  AppInstance = instance;
  AppRegisterIacMessage();
  if (prevInstance)
    return AppRunSecondInstance(prevInstance, cmdLine);
  if (!AppCheckStartConditions(GetWinFlags(), SetMessageQueue))
    return 0;
  AppTakeStockObjects();
  if (!InitBasics(instance, cmdLine))
    return Refuse(IDS_OUTOFMEMORY);
  int result = 0;
  if (AppInitMain(instance, prevInstance, cmdLine, show) && BrushEngineInit() >= 0 &&
      StartFrame(instance, cmdLine)) {
    result = AppRunMainLoop();
    IacChangeDirectory();
  } else if (IsWindow(AppFrameWindow)) {
    DestroyWindow(AppFrameWindow);
  }
  AppReleaseAll();
  return result;
}
