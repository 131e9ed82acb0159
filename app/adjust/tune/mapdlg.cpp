/* The map dialogs, Gray/Color Map (446, command 16400) and Printer
 * Calibration (586, opened by the printer settings): their program-wide
 * state, MapRunDialog, which makes the curve window's class for the time
 * of a dialog, and the command, which runs the map dialog in the calling
 * order of the table-based Tune commands. */
#include "tunedlgs.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "inihelpers.h"
#include "msgbox.h"

short MapMode;
short MapCalibrating;
short MapCalDialog;
short MapFileType;

namespace {

enum : UINT { IDS_MAPCLASS = 152, IDS_APPLYING = 1060 };
enum : WORD { DLG_MAP = 446, DLG_CALIBRATE = 586 };
constexpr short kErrResources = -64;
constexpr WORD kCalibrationWords = 640;

char ClassName[32];

BOOL RegisterMapClass(void) {
  IniString(IDS_MAPCLASS, ClassName, sizeof ClassName);
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WNDPROCARBITRARYMAP;
  wc.hInstance = AppInstance;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = ClassName;
  if (RegisterClass(&wc))
    return TRUE;
  ErrShowCode(AppFrameWindow, kErrResources, 0, 0);
  return FALSE;
}

/* Each run starts with 5 points again. */
void EndRun(void) {
  MapPointCount = 4;
  UnregisterClass(ClassName, AppInstance);
}

} // namespace

short MapRunDialog(HWND owner, short mode) {
  if (!RegisterMapClass())
    return 0;
  short result;
  if (mode == MAP_RUN_MAP) {
    MapMode = 1;
    result = (short)DlgRunModal(AppInstance, DLG_MAP, owner, MapDlgProc);
    MapMode = 0;
  } else {
    MapMode = 0;
    TuneTestLutWords = kCalibrationWords;
    TuneTestLut1 = TuneTestLut2 = TuneTestLutSave = TuneTestSettingsSave = 0;
    const TUNECONTEXT saved = TuneContext;
    MapCalDialog = 1;
    result = (short)DlgRunModal(AppInstance, DLG_CALIBRATE, owner, MapDlgProc);
    MapCalDialog = 0;
    TuneContext = saved;
  }
  EndRun();
  return result;
}

short TuneGrayColorMap(void) {
  if (!RegisterMapClass())
    return 0;
  static const TUNETABLERUN run = {DLG_MAP, MapDlgProc, IDS_APPLYING, TUNE_CMD_MAP, FALSE, FALSE, FALSE};
  MapMode = 1;
  TuneRunTableDialog(&run);
  MapMode = 0;
  EndRun();
  return 0;
}
