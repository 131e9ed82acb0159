/* The TWAIN error box: "TWAIN error. [T009]", the failing step and the
 * manager's condition; and the transfers' messages, owned by the source's
 * window, which is reactivated afterwards. */
#include "scan.h"

#include "appinstance.h"
#include "msgbox.h"

#include <cstdio>

namespace {

enum : UINT { IDS_CONDITION = 708, IDS_NOMANAGER = 722, IDS_TEXTONLY = 730 };
constexpr TW_UINT16 kNoStatus = 13;

const char *const kSteps[] = {
    "Error opening TWAIN source manager. [T010]",
    "Error closing TWAIN source manager. [T011]",
    "Error opening TWAIN data source. [T015]",
    "Error closing TWAIN data source. [T016]",
    "Error accessing TWAIN data source. [T017]",
    "TWAIN data source does not support this memory transfer. [T018]",
    "Error disabling TWAIN data source. [T019]",
    "Error enabling TWAIN data source. [T020]",
    "Error getting first TWAIN data source. [T021]",
    "Error getting next TWAIN data source. [T022]",
    "Error loading TWAIN.DLL. [T012]",
    "Error getting pixel type capability. [T013]",
    "Error setting pixel type capability. [T014]",
};

/* The manager's condition code, 13 when the status cannot be had or is
 * none of the known ones. */
TW_UINT16 Condition(void) {
  TW_STATUS status{};
  if (TwainCall(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, (TW_MEMREF)&status) != TWRC_SUCCESS)
    return kNoStatus;
  return status.ConditionCode >= 1 && status.ConditionCode <= 12 ? status.ConditionCode : kNoStatus;
}

void Reactivate(void) {
  if (TwainState.sourceWindow && IsWindow(TwainState.sourceWindow))
    SetActiveWindow(TwainState.sourceWindow);
}

} // namespace

void TwainErrorText(short step, LPSTR out, int size) {
  char condition[200] = "";
  LoadString(AppInstance, TwainState.entry ? IDS_CONDITION + Condition() : IDS_NOMANAGER, condition,
             sizeof condition);
  if (step >= 0 && step < (short)(sizeof kSteps / sizeof kSteps[0]))
    std::snprintf(out, (size_t)size, "TWAIN error. [T009] %s %s", kSteps[step], condition);
  else
    std::snprintf(out, (size_t)size, "TWAIN error. [T009] %s", condition);
}

void TwainReportError(short step) {
  char text[400];
  TwainErrorText(step, text, sizeof text);
  MsgBoxById(0, IDS_TEXTONLY, (LPARAM)(LPSTR)text, 0);
  Reactivate();
}

void TwainMessage(UINT id) {
  MsgBoxById(TwainState.sourceWindow, id, 0, 0);
  Reactivate();
}
