/* The deferred start-up command (4133), which the program posts itself
 * just before the main loop so that the frame is up and painted before
 * the slower work: start-up programs, the plug-in directories, the
 * command line's files, the image memory pool. It runs once. */
#include "addon.h"
#include "appinit.h"

#include "appstate.h"
#include "cmdline.h"
#include "companion.h"
#include "inipaths.h"
#include "frame.h"
#include "msgbox.h"
#include "progstandins.h"
#include "smallheap.h"
#include "status.h"

#include "bufint.h"
#include "plugin.h"

#include <cstring>

namespace {

constexpr UINT TIMER_EMBEDDED = 5050, EMBEDDED_MS = 20000;

LPSTR gKeptCmdLine;
BOOL gDone;

} // namespace

void AppKeepCommandLine(LPCSTR cmdLine) {
  if (!cmdLine || !*cmdLine)
    return;
  size_t n = std::strlen(cmdLine);
  if (n + 4 > 0xFFFF)
    return;
  gKeptCmdLine = (LPSTR)AppHeapAlloc((WORD)(n + 4));
  if (gKeptCmdLine)
    lstrcpy(gKeptCmdLine, cmdLine);
}

LRESULT AppDeferredStartup(void) {
  if (gDone)
    return 0;
  gDone = TRUE;
  SetCursor(AppCursors.wait);
  if (IniPaths.startupPending)
    AppRunStartupPrograms();
  PluginScanDirectories();
  if (gKeptCmdLine) {
    AppParseCommandLine(gKeptCmdLine, 1);
    AppHeapFree(gKeptCmdLine);
    gKeptCmdLine = nullptr;
    CmdAfterFileOpen();
  }
  VmTrimPool();
  if (!VmPool.table) {
    VmPoolCreate();
    if (AppStatusWindow)
      InvalidateRect(AppStatusWindow, nullptr, TRUE);
  }
  MsgSetStartupMode(FALSE);
  SetCursor(AppCursors.arrow);
  if (AppEmbeddedStart)
    SetTimer(AppFrameWindow, TIMER_EMBEDDED, EMBEDDED_MS, nullptr);
  return 0;
}
