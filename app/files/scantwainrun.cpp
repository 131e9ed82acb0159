/* Acquiring (command 4163): opening the chosen source, the capabilities
 * the program negotiates, enabling it with its own window, the main
 * loop's message filter and closing the session again. */
#include "scan.h"

#include "appinstance.h"
#include "appstate.h"
#include "inipaths.h"
#include "msgbox.h"
#include "viewwnd.h"

namespace {

enum : UINT { IDS_QUIRKMAKER = 780 };
constexpr int kMaxViews = 64;

/* 1 for the maker's version 2.1, 2 for its 2.0, else 0. */
short QuirkOf(const TW_IDENTITY &id) {
  char maker[40] = "";
  // The match needs the exact Manufacturer string and major version 2. If the maker's name cannot
  // be loaded, no source counts as quirky.
  if (!LoadString(AppInstance, IDS_QUIRKMAKER, maker, sizeof maker) || lstrcmp(id.Manufacturer, maker) != 0 ||
      id.Version.MajorNum != 2)
    return 0;
  return id.Version.MinorNum == 1 ? 1 : id.Version.MinorNum == 0 ? 2 : 0;
}

short OpenSource(void) {
  TW_IDENTITY &src = TwainSourceIdentity;
  GetPrivateProfileString("SCAN", "ActiveDS", "", src.ProductName, 35, IniPaths.privateIni);
  if (TwainCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, (TW_MEMREF)&src) != TWRC_SUCCESS) {
    TwainReportError(TWAIN_STEP_OPENDS);
    return 0;
  }
  TwainState.sourceOpen = TRUE;
  TwainState.quirk = QuirkOf(src);
  return 1;
}

void Negotiate(void) {
  // Memory transfer is preferred and file transfer is the fallback. Neither outcome is kept here,
  // because TwainTransferImages reads the mechanism back from the source before it fetches images.
  if (!TwainSetCapability(ICAP_XFERMECH, TWSX_MEMORY))
    TwainSetCapability(ICAP_XFERMECH, TWSX_FILE);
  TwainState.planarOffered = TwainCapabilityOffers(ICAP_PLANARCHUNKY, TWPC_PLANAR);
  if (TwainState.planarOffered) {
    TwainSetCapability(ICAP_PLANARCHUNKY, TWPC_PLANAR);
    TwainSetCapability(ICAP_TILES, FALSE);
  }
  // Such a source is limited to one image per session; ScanTwainFilterMessage closes the session
  // after its successful transfer.
  if (TwainState.quirk == 2)
    TwainSetCapability(CAP_XFERCOUNT, 1);
}

short EnableSource(void) {
  TwainStateRec &s = TwainState;
  if (!s.sourceOpen || s.sourceEnabled)
    return 0;
  ScanEnableSelect(TRUE);
  TW_USERINTERFACE ui{};
  // The interface is not modal, so the program's main loop keeps running and must hand its
  // messages to ScanTwainFilterMessage.
  ui.ShowUI = TRUE;
  ui.ModalUI = FALSE;
  ui.hParent = AppFrameWindow;
  if (TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, (TW_MEMREF)&ui) != TWRC_SUCCESS) {
    TwainReportError(TWAIN_STEP_ENABLE);
    if (TwainCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, (TW_MEMREF)&TwainSourceIdentity) == TWRC_SUCCESS)
      s.sourceOpen = FALSE;
    TwainCloseManager();
    ScanEnableSelect(FALSE);
    return 0;
  }
  s.sourceEnabled = TRUE;
  s.acquiring = TRUE;
  // Whatever window is active right after enabling is taken as the source's. TwainMessage uses it
  // as owner, and a second TwainAcquire brings it forward while it exists.
  s.sourceWindow = GetActiveWindow();
  return 1;
}

} // namespace

short TwainAcquire(HWND) {
  TwainStateRec &s = TwainState;
  if (s.sourceWindow && IsWindow(s.sourceWindow)) {
    SetActiveWindow(s.sourceWindow);
    return 1;
  }
  if (!TwainOpenManager())
    return 0;
  TwainSourceIdentity.Id = 0;
  TwainSourceIdentity.ProductName[0] = 0;
  if (!s.sourceOpen && !OpenSource()) {
    TwainCloseManager();
    return 0;
  }
  Negotiate();
  return EnableSource();
}

LRESULT ScanAcquireCommand(HWND owner) {
  ScanDirsRec dirs;
  ScanSaveDirs(&dirs);
  HWND views[kMaxViews];
  const int n = ViewListChildren(AppMdiClient, views, kMaxViews);
  // Pending paints are carried out now, before opening the source can hold up the message loop.
  for (int i = 0; i < n; i++)
    UpdateWindow(views[i]);
  TwainAcquire(owner);
  ScanRestoreDirs(&dirs);
  return 0;
}

// TRUE means the source consumed the message, so the main loop must not dispatch it again. The
// result comes from rc, taken before a session may be closed below.
BOOL ScanTwainFilterMessage(HWND owner, MSG *message) {
  TwainStateRec &s = TwainState;
  if (!s.managerOpen || !s.sourceOpen)
    return FALSE;
  TW_EVENT event{};
  event.pEvent = (TW_MEMREF)message;
  // Preset so that a source that leaves the field alone falls through to the default case.
  event.TWMessage = MSG_NULL;
  const TW_UINT16 rc =
      TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, (TW_MEMREF)&event);
  switch (event.TWMessage) {
  case MSG_XFERREADY:
    s.lastResult = TwainTransferImages(owner);
    if (s.lastResult && s.quirk == 2)
      ScanTwainCloseSession();
    break;
  case MSG_CLOSEDSREQ:
    // Forgotten before closing, so that an error box shown on the way does not try to reactivate a
    // window that is going away.
    s.sourceWindow = 0;
    ScanTwainCloseSession();
    break;
  default:
    break;
  }
  return rc == TWRC_DSEVENT;
}

void ScanTwainCloseSession(void) {
  TwainStateRec &s = TwainState;
  // Teardown runs in TWAIN's order: disable, close the source, close the manager. A failed step is
  // reported and the later ones are still tried.
  if (!s.managerOpen && !s.acquiring)
    return;
  if (s.sourceEnabled) {
    TW_USERINTERFACE ui{};
    ui.hParent = AppFrameWindow;
    if (TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, (TW_MEMREF)&ui) != TWRC_SUCCESS)
      TwainReportError(TWAIN_STEP_DISABLE);
    else
      s.sourceEnabled = FALSE;
  }
  if (s.sourceOpen) {
    if (TwainCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, (TW_MEMREF)&TwainSourceIdentity) != TWRC_SUCCESS) {
      TwainReportError(TWAIN_STEP_CLOSEDS);
    } else {
      s.sourceOpen = FALSE;
      ScanEnableSelect(FALSE);
    }
  }
  TwainCloseManager();
  ScanEnableSelect(FALSE);
  s.acquiring = FALSE;
  s.sourceWindow = 0;
}
