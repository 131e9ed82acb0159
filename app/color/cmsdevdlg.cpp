/* The device choice dialogs: 839 "Select Source Device" and 841 "Select
 * Output Device" (for printing, the conversion to CMYK and the soft
 * proof). Both list the devices that have a configured transform of the
 * kinds they serve, one combo entry per device, and for the chosen device
 * one row per configured transform with its medium, sense and date; OK
 * stores the chosen row's device. "Color Configure..." starts the kit's
 * applet; activated again, or once the applet has closed, after it
 * changed the kit, a dialog restarts colour management and fills its
 * lists anew. */
#include "cms.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"

#include <cstdio>
#include <cstring>

// Runs one modal dialog for five uses, told apart by gState.use, which decides the slots gathered,
// the columns shown and the device setting written. Run clears gState and opens the dialog; Fill
// then collects rows from CmsSession, groups them by brand and model into the combo, and lists the
// rows of the chosen group. List positions are translated back through gState.shown and
// gState.rowOf, so both controls must keep insertion order and not sort. Ok writes the chosen
// row's coded value to CmsDeviceSlots. While the slot declared here is nonzero, the source dialog
// offers the image's own transform and writes oneShot instead of source.
KCMXFORM CmsImageXformSlot;

namespace {

enum { kSourceDialog = 839, kOutputDialog = 841 };
const WORD kHelpSource = 45075;
// kTargetDevice is a control of the dialog that calls CmsRunOutputDialog, not of the two dialogs
// run here.
enum { kCombo = 81, kRows = 91, kDetails = 92, kSpace = 121, kConfigure = 101, kTargetDevice = 2012 };
enum { kIdsFromImage = 5618, kIdsReflective = 5613, kIdsPositive = 5615 };
/* Tab stops under the column headings of each dialog. */
const int kSourceTabs[] = {55, 93, 123, 184};
const int kOutputTabs[] = {40, 70, 93, 116, 135, 195};
const int kMaxRows = 60;
/* While the applet runs the dialog looks every quarter second whether it
 * has closed. */
const UINT kAppletTimer = 7, kAppletPoll = 250;

enum Use { kUseSource, kUseScanner, kUsePrint, kUseConvert, kUseProof };

/* One configured transform a dialog offers. */
struct Row {
  BYTE coded;    /* source value or device index */
  short record;  /* its device side's record */
  short device, kind;
};

// The state is static, so only one of these dialogs can be open at a time. entries never exceeds
// count, so shown has room whenever rows has.
struct DialogState {
  Use use;
  Row rows[kMaxRows];
  int count;
  short shown[kMaxRows];   /* the record of each combo entry */
  int entries;
  BOOL fromImage;          /* "PT From Image" is the last entry */
  int rowOf[kMaxRows];     /* list row to rows[] */
} gState;

// The last confirmed combo and row positions, indexed by Memory(); -1 means nothing is remembered
// and the first entry is taken.
struct {
  int combo, row;
} gRemembered[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};

// For these uses the device is the out side of its slot and the system space the in side; for the
// source uses it is the other way round.
BOOL IsOutput(Use u) { return u == kUsePrint || u == kUseConvert || u == kUseProof; }

BOOL SameDevice(short a, short b) {
  const CmsDeviceRecord FAR &x = CmsSession.devices[a], &y = CmsSession.devices[b];
  return lstrcmp(x.brand, y.brand) == 0 && lstrcmp(x.model, y.model) == 0;
}

// Rows beyond kMaxRows are dropped silently, which also bounds rowOf and shown.
void AddRow(short device, short kind, BYTE coded, short record) {
  if (gState.count < kMaxRows)
    gState.rows[gState.count++] = Row{coded, record, device, kind};
}

/* Every configured transform of the kinds the use serves. */
void Candidates(void) {
  gState.count = 0;
  // Without a slot table no row is added, and the dialog opens with empty lists.
  for (short d = 0; CmsSession.slots && d < CMS_DEVICES; d++) {
    if (gState.use == kUseProof) {
      const CmsSlotRecord FAR *s = CmsSlot(d, KCM_KIND_STORAGE_TO_PROOF);
      if (s->inUse && s->outFound)
        AddRow(d, KCM_KIND_STORAGE_TO_PROOF, (BYTE)d, (short)s->outRecord);
      continue;
    }
    if (IsOutput(gState.use)) {
      const CmsSlotRecord FAR *s = CmsSlot(d, KCM_KIND_STORAGE_TO_OUTPUT);
      // Conversion accepts only CMYK devices; printing takes every output slot in use whose out
      // record was found.
      if (s->inUse && s->outFound && (gState.use != kUseConvert || CmsIsCmykDevice(d)))
        AddRow(d, KCM_KIND_STORAGE_TO_OUTPUT, (BYTE)d, (short)s->outRecord);
      continue;
    }
    // Both uses look at the same two kinds; only the order differs. It decides which row of a
    // device comes first, and so which is preselected when nothing is remembered.
    const short kinds[2] = {(short)(gState.use == kUseScanner ? 1 : 4), (short)(gState.use == kUseScanner ? 4 : 1)};
    for (short kind : kinds) {
      const CmsSlotRecord FAR *s = CmsSlot(d, kind);
      // The coded byte carries device and kind together: kind 1 gives d, kind 4 gives CMS_DEVICES
      // + d. CmsDecodeSource takes it apart again, so the two must change together.
      if (s->inUse && s->inFound && CmsSession.devices[s->inRecord].space == KCM_SPACE_RGB)
        AddRow(d, kind, (BYTE)(kind == 4 ? CMS_DEVICES + d : d), (short)s->inRecord);
    }
  }
}

void FillCombo(HWND dialog) {
  gState.entries = 0;
  for (int i = 0; i < gState.count; i++) {
    // The first record of a brand and model stands for all of them. Rows for X, X, Y give two
    // entries, and FillRows later finds both X rows by comparing names again.
    BOOL seen = FALSE;
    for (int e = 0; e < gState.entries; e++)
      seen = seen || SameDevice(gState.shown[e], gState.rows[i].record);
    if (seen)
      continue;
    char text[520];
    CmsFormatDeviceName(text, &CmsSession.devices[gState.rows[i].record]);
    SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, (LPARAM)text);
    gState.shown[gState.entries++] = gState.rows[i].record;
  }
  // The extra entry is added last, so its index equals gState.entries; FillRows and Ok recognise
  // it by that and never look it up in shown.
  gState.fromImage = gState.use == kUseSource && CmsImageXformSlot != 0;
  if (gState.fromImage) {
    char text[64];
    LoadString(AppInstance, kIdsFromImage, text, sizeof text);
    SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, (LPARAM)text);
  }
}

void DateText(const CmsDeviceRecord FAR &r, char *out, int size) {
  static const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The array runs second, minute, hour, day, month from 0, year from 1900: {5, 30, 14, 9, 2, 95}
  // gives "Mar 9 14:30:05 1995".
  const WORD *t = r.created.u.time;
  std::snprintf(out, size, "%s %d %02d:%02d:%02d %d", months[t[4] % 12], t[3], t[2], t[1], t[0], 1900 + t[5]);
}

// The two strings must have consecutive ids: first 5615 with value 2 loads 5616. A value other
// than 1 or 2 leaves the text empty.
void Choice(WORD first, DWORD value, char *out, int size) {
  out[0] = '\0';
  if (value == 1 || value == 2)
    LoadString(AppInstance, first + value - 1, out, size);
}

void RowText(const Row &row, char *out, int size) {
  const CmsDeviceRecord FAR &r = CmsSession.devices[row.record];
  char medium[32], sense[32], date[40];
  Choice(kIdsPositive, r.sense, sense, sizeof sense);
  DateText(r, date, sizeof date);
  const char *name = CmsSession.names[row.device];
  // Seven columns need the six stops of kOutputTabs; the five columns of the other branch need the
  // four of kSourceTabs. A column added here needs a stop there and a new count in Init.
  if (IsOutput(gState.use)) {
    Choice(kIdsReflective, r.medium, medium, sizeof medium);
    std::snprintf(out, size, "%s\t%s\t%.0lf\t%.0lf\t%s\t%s\t%s", medium, sense, (double)r.ucr, (double)r.gcr, "NO",
                  date, name);
    return;
  }
  static const char *const products[8] = {"Kodachrome", "Ektacolor", "Ektachrome", "Fujichrome",
                                           "Ektatherm", "Photographic Paper", "Photographic Print", "Transparency"};
  char description[520];
  CmsFormatDeviceName(description, &r);
  // Cuts the name to 19 characters so that it stays within its column; a shorter name already ends
  // earlier.
  description[19] = '\0';
  std::snprintf(out, size, "%s\t%s\t%s\t%s\t%s", description, r.product >= 1 && r.product <= 8 ? products[r.product - 1] : "",
                sense, date, name);
}

/* The chosen row's other end: the system space's name. */
void ShowSpace(HWND dialog, const Row &row) {
  const CmsSlotRecord FAR *s = CmsSlot(row.device, row.kind);
  char text[560] = "System Space: ";
  BOOL found = IsOutput(gState.use) ? s->inFound : s->outFound;
  if (found)
    CmsFormatDeviceName(text + lstrlen(text), &CmsSession.devices[IsOutput(gState.use) ? s->inRecord : s->outRecord]);
  SetDlgItemText(dialog, kSpace, text);
}

// Rebuilds the rows for the current combo entry. With no selection, or with the image entry
// chosen, the list stays empty and the space line keeps its bare heading.
void FillRows(HWND dialog) {
  SendDlgItemMessage(dialog, kRows, LB_RESETCONTENT, 0, 0);
  SetDlgItemText(dialog, kSpace, "System Space:");
  LRESULT entry = SendDlgItemMessage(dialog, kCombo, CB_GETCURSEL, 0, 0);
  if (entry < 0 || entry >= gState.entries)
    return;
  int n = 0;
  for (int i = 0; i < gState.count; i++) {
    if (!SameDevice(gState.rows[i].record, gState.shown[entry]))
      continue;
    char text[700];
    RowText(gState.rows[i], text, sizeof text);
    SendDlgItemMessage(dialog, kRows, LB_ADDSTRING, 0, (LPARAM)text);
    gState.rowOf[n++] = i;
  }
  SendDlgItemMessage(dialog, kRows, LB_SETCURSEL, 0, 0);
  if (n)
    ShowSpace(dialog, gState.rows[gState.rowOf[0]]);
}

// Printing and conversion share place 2. The proof is tested before IsOutput, which is true for it
// as well.
int Memory(void) {
  return gState.use == kUseScanner ? 1 : gState.use == kUseProof ? 3 : IsOutput(gState.use) ? 2 : 0;
}

// Also runs while the dialog is open, so the controls are emptied first. The combo selection must
// be set before FillRows, which reads it back.
void Fill(HWND dialog) {
  SendDlgItemMessage(dialog, kCombo, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dialog, kRows, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dialog, kDetails, LB_RESETCONTENT, 0, 0);
  Candidates();
  FillCombo(dialog);
  // The image's own transform is preselected when it is offered, whatever was remembered.
  int entry = gState.fromImage ? gState.entries : gRemembered[Memory()].combo;
  SendDlgItemMessage(dialog, kCombo, CB_SETCURSEL, (WPARAM)(entry < 0 ? 0 : entry), 0);
  FillRows(dialog);
  if (gRemembered[Memory()].row > 0)
    SendDlgItemMessage(dialog, kRows, LB_SETCURSEL, (WPARAM)gRemembered[Memory()].row, 0);
}

void Init(HWND dialog) {
  if (IsOutput(gState.use))
    SendDlgItemMessage(dialog, kRows, LB_SETTABSTOPS, 6, (LPARAM)kOutputTabs);
  else
    SendDlgItemMessage(dialog, kRows, LB_SETTABSTOPS, 4, (LPARAM)kSourceTabs);
  EnableWindow(GetDlgItem(dialog, kConfigure), !CmsConfigureRunning());
  Fill(dialog);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* Back from another window: the applet may have opened, closed or changed
 * the kit. */
void Activated(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, kConfigure), !CmsConfigureRunning());
  // Rows hold indexes into CmsSession, so after a restart they are gathered again rather than
  // kept.
  if (CmsRestartIfPending())
    Fill(dialog);
}

void Store(const Row &row) {
  switch (gState.use) {
  case kUseSource:
    // With an image transform present the choice goes to oneShot, and the lasting source setting
    // stays as it was.
    if (CmsImageXformSlot)
      CmsDeviceSlots.oneShot = row.coded;
    else
      CmsDeviceSlots.source = row.coded;
    break;
  case kUseScanner: CmsDeviceSlots.scanner = row.coded; break;
  case kUsePrint: CmsDeviceSlots.print = row.coded; break;
  case kUseConvert: CmsDeviceSlots.cmyk = row.coded; break;
  case kUseProof: CmsDeviceSlots.monitor = row.coded; break;
  }
}

void Ok(HWND dialog) {
  LRESULT entry = SendDlgItemMessage(dialog, kCombo, CB_GETCURSEL, 0, 0);
  LRESULT row = SendDlgItemMessage(dialog, kRows, LB_GETCURSEL, 0, 0);
  // Positions are remembered on OK only; Cancel leaves the earlier ones.
  gRemembered[Memory()] = {(int)entry, (int)row};
  // Choosing the image entry clears oneShot, so no device overrides the image.
  if (gState.fromImage && entry == gState.entries)
    CmsDeviceSlots.oneShot = CMS_NO_DEVICE;
  else if (row >= 0 && entry >= 0 && entry < gState.entries)
    Store(gState.rows[gState.rowOf[row]]);
  EndDialog(dialog, 1);
}

void Command(HWND dialog, WORD id, WORD notice) {
  switch (id) {
  case kCombo: if (notice == CBN_SELCHANGE) FillRows(dialog); break;
  case kRows:
    if (notice == LBN_SELCHANGE) {
      LRESULT row = SendDlgItemMessage(dialog, kRows, LB_GETCURSEL, 0, 0);
      if (row >= 0)
        ShowSpace(dialog, gState.rows[gState.rowOf[row]]);
    }
    break;
  case kConfigure:
    CmsRunColorConfigure();
    // The timer starts only if the applet really runs; otherwise the button stays enabled.
    if (CmsConfigureRunning()) {
      EnableWindow(GetDlgItem(dialog, kConfigure), FALSE);
      SetTimer(dialog, kAppletTimer, kAppletPoll, nullptr);
    }
    break;
  case IDOK: Ok(dialog); break;
  case IDCANCEL: EndDialog(dialog, 0); break;
  default: break;
  }
}

BOOL CALLBACK DLGPROCCMSDEVICE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND: Command(dialog, LOWORD(wParam), HIWORD(lParam)); return TRUE;
  case WM_ACTIVATE:
    if (wParam != WA_INACTIVE)
      Activated(dialog);
    return FALSE;
  case WM_TIMER:
    // The timer goes on until the applet has closed, then is stopped before the lists are
    // refreshed.
    if (wParam != kAppletTimer || CmsConfigureRunning())
      return FALSE;
    KillTimer(dialog, kAppletTimer);
    Activated(dialog);
    return TRUE;
  default: return FALSE;
  }
}

short Run(int id, HWND owner, Use use) {
  gState = DialogState{};
  gState.use = use;
  WORD saved = HelpContext;
  // Printing and conversion keep the caller's help context; it is put back after the dialog in
  // either case.
  if (id == kSourceDialog || use == kUseProof)
    HelpContext = kHelpSource;
  int r = DlgRunModal(AppInstance, id, owner, (DLGPROC)DLGPROCCMSDEVICE);
  HelpContext = saved;
  // Ok may just have set these rows; clearing them means output dialogs carry over only the
  // device, while the source dialogs also keep their row.
  gRemembered[2].row = gRemembered[3].row = -1;
  return (short)r;
}

}  // namespace

void CmsResetDeviceLists(void) {
  for (auto &m : gRemembered)
    m = {-1, -1};
}

short CmsRunSourceDialog(HWND owner) { return Run(kSourceDialog, owner, kUseSource); }

short CmsRunSourceDialogForScan(HWND owner) { return Run(kSourceDialog, owner, kUseScanner); }

short CmsRunOutputDialog(HWND dialog) {
  short r = Run(kOutputDialog, dialog, kUsePrint);
  // The name in the calling dialog is refreshed only after OK, since Cancel changes no setting.
  if (r == 1) {
    char name[300];
    CmsGetOutputDeviceName(name);
    SetDlgItemText(dialog, kTargetDevice, name);
  }
  return r;
}

short CmsRunConvertOutputDialog(HWND owner) { return Run(kOutputDialog, owner, kUseConvert); }

short CmsRunProofDeviceDialog(HWND owner) { return Run(kOutputDialog, owner, kUseProof); }
