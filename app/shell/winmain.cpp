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
#include "pendingshell.h"
#include "modalrun.h"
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

/* Start-up refusals and their debug trace. */
enum : UINT { IDS_STANDARDMODE = 5632, IDS_OUTOFMEMORY = 403 };
enum : short { TRACE_LOWRESOURCES = 10010 };
constexpr short kMinResourcesPercent = 32;
constexpr int kLargestQueue = 18, kSmallestQueue = 5;
constexpr WORD kHookValue = 4353; /* stored in the help-key library */
constexpr DWORD kWorkBlockSizes[3] = {64080, 19208, 51208};

BOOL gHookInstalled, gUiRegistered;

BOOL EnlargeQueue(void) {
  for (int n = kLargestQueue; n >= kSmallestQueue; n--)
    if (SetMessageQueue(n))
      return TRUE;
  return FALSE;
}

BOOL EnoughMemory(void) { return AppCheckAlloc256K(FALSE) && HIWORD(GetFreeSpace(0)) >= 32; }

short Refuse(UINT id) {
  MsgFatalStartup(id);
  return 0;
}

/* The conditions under which the program does not start at all. */
BOOL StartRefused(void) {
  if (GetWinFlags() & WF_STANDARD)
    return Refuse(IDS_STANDARDMODE), TRUE;
  if (VmLowResources(kMinResourcesPercent)) {
    DbgTrace(TRACE_LOWRESOURCES);
    return Refuse(IDS_NORESOURCES), TRUE;
  }
  if (!EnlargeQueue() || !EnoughMemory())
    return Refuse(IDS_OUTOFMEMORY), TRUE;
  return FALSE;
}

/* Step 8 of the start: paths, the custom controls, the message buffers,
 * the accelerators. */
BOOL InitBasics(HINSTANCE instance, LPSTR cmdLine) {
  if (!AppInitPaths(instance, cmdLine) || UIREGISTER(instance) <= 0)
    return FALSE;
  gUiRegistered = TRUE;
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

void FreeWorkBlocks(void) {
  for (int i = 0; i < 3; i++)
    if (PaintWorkHandles[i]) {
      GlobalUnlock(PaintWorkHandles[i]);
      GlobalFree(PaintWorkHandles[i]);
      PaintWorkHandles[i] = 0;
      PaintWorkBlocks[i] = nullptr;
    }
}

/* After the frame exists: hook, memory, colour management, recent files,
 * the broadcast, the OLE server, splash and the deferred start-up. */
BOOL StartFrame(HINSTANCE instance, LPSTR cmdLine) {
  if ((LvHelpInstance = SETKBHOOK(AppFrameWindow)) != 0) {
    gHookInstalled = TRUE;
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

LPBYTE PaintWorkBlocks[3];
HINSTANCE LvHelpInstance;
HGLOBAL PaintWorkHandles[3];

void AppRegisterIacMessage(void) { AppIacMessage = RegisterWindowMessage(AppIacMessageName); }

void AppReleaseAll(void) {
  static BOOL released;
  if (released)
    return;
  released = TRUE;
  if (gUiRegistered) {
    UIUNREGISTER(AppInstance);
    gUiRegistered = FALSE;
  }
  ScanCloseHelperWindow();
  if (gHookInstalled) {
    UNHOOKKBHOOK();
    gHookInstalled = FALSE;
  }
  MenuAddonTablesFree();
  PluginFreeTable();
  AppShutdown();
  FreeWorkBlocks();
  VmShutdown();
  MsgRelease();
  AppHeapRelease();
}

int PASCAL WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int show) {
  AppInstance = instance;
  AppRegisterIacMessage();
  if (prevInstance)
    return AppRunSecondInstance(prevInstance, cmdLine);
  if (StartRefused())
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
