/* The steps of the start around the frame: the conditions under which the
 * program does not start at all (Standard Mode, too few free system
 * resources, a message queue that cannot be enlarged, too little memory;
 * each a system-modal box before any window exists), the basics before the
 * areas' tables, and what follows the frame: the help-key hook, colour
 * management, recent files, the broadcast to other instances, the OLE
 * server, the splash, the deferred start-up and the paint engine's blocks. */
#include "appinit.h"
#include "cmstable.h"

#include "appstate.h"
#include "inipaths.h"
#include "kvui.h"
#include "lvhelp.h"
#include "progstandins.h"
#include "scan.h"
#include "oleserver.h"
#include "splash.h"
#include "recent.h"
#include "smallheap.h"
#include "uisettings.h"
#include "viewctl.h"

#include "bufstore.h"

#include "memguard.h"
#include "msgbox.h"

#include "../res/resource.h"

namespace {

enum : UINT { IDS_STANDARDMODE = 5632, IDS_OUTOFMEMORY = 403 };
enum : short { TRACE_LOWRESOURCES = 10010 };
constexpr short kMinResourcesPercent = 32;
constexpr int kLargestQueue = 18, kSmallestQueue = 5;
constexpr WORD kMinFreeHigh = 32; /* 2 MB: the high word of GetFreeSpace */

short Refuse(UINT id) {
  MsgFatalStartup(id);
  return 0;
}

constexpr WORD kHookValue = 4353; /* stored in the help-key library */
constexpr DWORD kWorkBlockSizes[3] = {64080, 19208, 51208};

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

} // namespace

void AppRegisterIacMessage(void) { AppIacMessage = RegisterWindowMessage(AppIacMessageName); }

/* Step 8 of the start: paths, the custom controls, the message buffers,
 * the accelerators. */
BOOL AppInitBasics(HINSTANCE instance, LPSTR cmdLine) {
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

/* After the frame exists: hook, memory, colour management, recent files,
 * the broadcast, the OLE server, splash and the deferred start-up. */
BOOL AppStartFrame(HINSTANCE instance, LPSTR cmdLine) {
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
  RecentLoad(GetMenu(AppFrameWindow), 4113, IniPaths.privateIni, 4208);
  PostMessage(HWND_BROADCAST, AppIacMessage, 1, MAKELONG(AppFrameWindow, instance));
  if (!OleServerStart(&AppEmbeddedStart, instance, cmdLine))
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


short AppEnlargeQueue(BOOL (*setQueue)(int size)) {
  for (int n = kLargestQueue; n >= kSmallestQueue; n--)
    if (setQueue(n))
      return (short)n;
  return 0;
}

short AppCheckStartConditions(DWORD winFlags, BOOL (*setQueue)(int size)) {
  if (winFlags & WF_STANDARD)
    return Refuse(IDS_STANDARDMODE);
  if (VmLowResources(kMinResourcesPercent)) {
    DbgTrace(TRACE_LOWRESOURCES);
    return Refuse(IDS_NORESOURCES);
  }
  if (!AppEnlargeQueue(setQueue) || !AppCheckAlloc256K(FALSE) || HIWORD(GetFreeSpace(0)) < kMinFreeHigh)
    return Refuse(IDS_OUTOFMEMORY);
  return 1;
}
