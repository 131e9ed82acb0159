/* The kit's Color Configure applet: the buttons that start it, the test
 * that it is open (its module is loaded while it runs), and the restart
 * of colour management after it changed the kit's configuration. The
 * frame marks the restart when the applet broadcasts "KCM_CFG_CHANGE";
 * the frame and the device dialogs run it when they are activated. */
#include "cms.h"

#include "cmstable.h"
#include "frame.h"

namespace {

/* GetWinFlags on Windows NT. */
const DWORD kWinNt = 0x4000;
const char kAppletModule[] = "KCFGUTIL";

void DropTableXform(KCMXFORM *x) {
  if (*x) {
    _KCMDEACTIVATEXFORM(*x);
    _KCMFREEXFORM(*x);
  }
  *x = 0;
}

} // namespace

void CmsRunColorConfigure(void) {
  WinExec(GetWinFlags() & kWinNt ? "Control kcfg32.cpl" : "Control kcfg.cpl", SW_SHOWNORMAL);
}

BOOL CmsConfigureRunning(void) { return GetModuleHandle(kAppletModule) != 0; }

void CmsRestart(void) {
  CmsReleaseMonitorXform();
  DropTableXform(&CmykTable.cmykXform);
  DropTableXform(&CmykTable.plateXform);
  DropTableXform(&CmykTable.reverseXform);
  CmsKitClose();
  CmsStartup();
  CmsResetDeviceLists();
}

short CmsRestartIfPending(void) {
  if (!FrameState.cmsRestart)
    return 0;
  FrameState.cmsRestart = FALSE;
  CmsRestart();
  return 1;
}
