/* File > Scan: its items after "&Select Scanner..." follow the chosen
 * scanner's kind; greying Select Scanner while an acquisition runs; the
 * own driver's window. */
#include "scan.h"

#include "frame.h"
#include "menustate.h"
#include "msgbox.h"
#include "status.h"

#include <cctype>

namespace {

enum : WORD { CMD_ACQUIRE = 4163, CMD_SELECTSCANNER = 4166, CMD_SHOWSCANNING = 4170, CMD_HELPSCANNER = 32837 };

/* The derived paths and names of an own driver's information file. */
void ReadOwnDriver(void) {
  ScanSettingsRec &s = ScanSettings;
  ScanDriverPath(ScanDriverHelpPath, 5, sizeof ScanDriverHelpPath);
  for (char *p = ScanDriverHelpPath; *p; p++)
    *p = (char)std::tolower((unsigned char)*p);
  ScanDriverPath(s.driverPath, 2, sizeof s.driverPath);
  ScanCloseHelperWindow();
  ScanDriverInfoGet(s.ctlFile, 7, 0, s.driverClass, sizeof s.driverClass);
  ScanDriverInfoGet(s.ctlFile, 8, 0, s.driverTitle, sizeof s.driverTitle);
}

} // namespace

void ScanBuildMenu(BOOL) {
  HMENU parent = 0;
  short position = 0;
  HMENU scan = MenuGetSubmenu(MENU_SCAN, &parent, &position);
  HMENU bar = AppFrameWindow ? GetMenu(AppFrameWindow) : 0;
  if (scan)
    while (GetMenuItemCount(scan) > 1)
      DeleteMenu(scan, 1, MF_BYPOSITION);
  switch (ScanSettings.kind) {
  case SCAN_KIND_OWN:
    ReadOwnDriver();
    if (scan) {
      AppendMenu(scan, MF_SEPARATOR, 0, nullptr);
      AppendMenu(scan, MF_SEPARATOR, 0, nullptr);
      AppendMenu(scan, MF_STRING | (FrameState.showScanning ? MF_CHECKED : MF_UNCHECKED), CMD_SHOWSCANNING,
                 "Sho&w Scanning");
    }
    break;
  case SCAN_KIND_TWAIN:
    if (scan) {
      AppendMenu(scan, MF_SEPARATOR, 0, nullptr);
      AppendMenu(scan, MF_STRING, CMD_ACQUIRE, "&Acquire...");
    }
    ScanDriverHelpPath[0] = 0;
    break;
  default:
    break;
  }
  if (bar)
    EnableMenuItem(bar, CMD_HELPSCANNER,
                   MF_BYCOMMAND | (ScanSettings.kind == SCAN_KIND_NONE ? MF_GRAYED : MF_ENABLED));
}

void ScanEnableSelect(BOOL disable) {
  if (AppFrameWindow && GetMenu(AppFrameWindow))
    EnableMenuItem(GetMenu(AppFrameWindow), CMD_SELECTSCANNER, MF_BYCOMMAND | (disable ? MF_GRAYED : MF_ENABLED));
  StatusRefresh();
}

/* WM_CLOSE only: the window belongs to another program, which decides
 * how to end. */
short ScanCloseHelperWindow(void) {
  const ScanSettingsRec &s = ScanSettings;
  if (!s.driverClass[0])
    return 0;
  HWND window = FindWindow(s.driverClass, s.driverTitle[0] ? s.driverTitle : nullptr);
  if (!window)
    return 0;
  SendMessage(window, WM_CLOSE, 0, 0);
  return 1;
}

HWND ScanFindDriverWindow(LPCSTR, LPCSTR, LPCSTR) { return 0; }
