/* Dialog 449, Highlight/Midtone/Shadow: three per cent sliders (each with
 * its edit and spin button) per channel, Auto from the histogram, on the
 * adjustment dialog framework with Test views and Preview. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "doc.h"

#include "kvui.h"

#include <cmath>
#include <cstddef>

namespace {

// Turns the three per cents of the current channel into levels, midtone and tables while the user
// works. A change in a field goes through Edit into TuneParamsA, B or C, then through the matching
// TuneHmsSet function, and Changed passes the new settings to the framework. Channel and Auto work
// the other way and derive per cents from levels before applying them. The flags in Hms keep the
// dialog's own writes to its fields from coming back as user input.
enum : WORD {
  ID_HIGHLIGHT = 71, ID_MIDTONE = 72, ID_SHADOW = 73, ID_CHANNEL = 82, ID_CHANNELLABEL = 126, ID_AUTO = 405,
  ID_HSLIDER = 151, ID_SPIN = 161, IDS_APPLYING = 1248
};
constexpr int kFields = 3;

struct HmsDialogState {
  BOOL ready;   /* WM_INITDIALOG is through */
  BOOL syncing; /* the dialog writes its own fields */
} Hms;

BOOL Single(void) { return TuneContext.type == DOC_GRAY; }

// Fields 0, 1 and 2 are highlight, midtone and shadow. The edit, slider and spin ids run in the
// same order, so a field number added to the first id finds the control.
short *ValueOf(int field) {
  short *arrays[kFields] = {TuneParamsA, TuneParamsB, TuneParamsC};
  return &arrays[field][TuneChannel];
}

void Changed(void) {
  SaveTuneSettings();
  TuneDlgLiveSettingsChanged();
}

// Highlight and shadow are each limited by the other's levels as they stand at the call, so
// changing this order can change the result.
void SetOperations(void) {
  TuneHmsSetHighlight();
  TuneHmsSetMidtone();
  TuneHmsSetShadow();
}

void ShowValue(HWND dialog, int field) {
  // The earlier value is put back, not FALSE, so a caller that already holds the flag keeps it.
  const BOOL was = Hms.syncing;
  Hms.syncing = TRUE;
  SETSLIDERPOS(GetDlgItem(dialog, ID_HSLIDER + field), 0, *ValueOf(field), (WORD)(ID_HIGHLIGHT + field));
  Hms.syncing = was;
}

void ShowValues(HWND dialog) {
  for (int f = 0; f < kFields; f++)
    ShowValue(dialog, f);
}

// 255 stands for first level 0 and last level 255, or for no histogram; in both cases there is
// nothing to stretch.
void EnableAuto(HWND dialog) { EnableWindow(GetDlgItem(dialog, ID_AUTO), HistogramRange(TuneChannel) != 255); }

void Rebuild(HWND) { SyncWorkLut(Single()); }

void Show(HWND dialog) {
  Hms.syncing = TRUE;
  SendDlgItemMessage(dialog, ID_CHANNEL, CB_SETCURSEL, TuneViewChannel >= 0 ? 0 : TuneChannel, 0);
  Hms.syncing = FALSE;
  ShowValues(dialog);
}

// Pairs of offset and byte count within TUNESETTINGS. The 5 in kExchange is the length of this
// list and must change with it.
const TUNEFIELD kExchangeFields[] = {
    {offsetof(TUNESETTINGS, channel), 2},  {offsetof(TUNESETTINGS, activeBar), 2},
    {offsetof(TUNESETTINGS, paramsA), 30}, {offsetof(TUNESETTINGS, midtone), 20},
    {offsetof(TUNESETTINGS, levels), 100},
};
const TUNEEXCHANGE kExchange = {kExchangeFields, 5, IDS_APPLYING, TUNE_CMD_HMS, Rebuild, Show};

BOOL Init(HWND dialog) {
  Hms = HmsDialogState{};
  if (!TuneAllocTestBlocks(Single())) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  TuneChannelFromView();
  if (!Single())
    MapUpdateChangedFlags();
  TuneFillChannelList(dialog, ID_CHANNEL, ID_CHANNELLABEL, FALSE);
  for (short k = 0; k < TUNE_CHANNELS; k++) {
    BYTE *l = TuneLevels[k];
    l[0] = 0, l[1] = 255, l[2] = (BYTE)TuneOutShadow, l[3] = (BYTE)TuneOutHighlight;
    TuneMidtone[k] = 128;
    TuneGamma[k] = 1.0;
    TuneGammaBuilt[k] = -1.0;
    TuneParamsA[k] = TuneParamsB[k] = TuneParamsC[k] = 0;
  }
  Hms.syncing = TRUE;
  for (int f = 0; f < kFields; f++) {
    const WORD edit = (WORD)(ID_HIGHLIGHT + f);
    SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN + f), -100, 100, MAKELONG(0, edit));
    SETSLIDERRANGE(GetDlgItem(dialog, ID_HSLIDER + f), -100, 100);
    SETSLIDERPOS(GetDlgItem(dialog, ID_HSLIDER + f), 0, 0, edit);
  }
  Hms.syncing = FALSE;
  TuneLog05 = std::log(0.5);
  EnableAuto(dialog);
  SetOperations();
  Changed();
  // Set last, so that EN_CHANGE messages from the set-up above are ignored.
  Hms.ready = TRUE;
  return TRUE;
}

void Edit(HWND dialog, int field) {
  BOOL ok = FALSE;
  const short v = (short)GetDlgItemInt(dialog, ID_HIGHLIGHT + field, &ok, TRUE);
  // A value that does not parse or is out of range leaves the stored per cent and the tables
  // unchanged.
  if (!ok || v < -100 || v > 100) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  *ValueOf(field) = v;
  // The last argument is 0 where the other calls pass the edit's id, because the value has just
  // come from that edit.
  SETSLIDERPOS(GetDlgItem(dialog, ID_HSLIDER + field), 0, v, 0);
  if (field == 0)
    TuneHmsSetHighlight();
  else if (field == 1)
    TuneHmsSetMidtone();
  else
    TuneHmsSetShadow();
  Changed();
}

/* A channel's Highlight and Shadow are read back from its levels. */
void Channel(HWND dialog) {
  const short entry = (short)SendDlgItemMessage(dialog, ID_CHANNEL, CB_GETCURSEL, 0, 0);
  TuneChannel = TuneChannelOfEntry(entry < 0 ? 0 : entry);
  EnableAuto(dialog);
  const BYTE *l = TuneLevels[TuneChannel];
  // Reverses the conversion: an input highlight of 204 gives 100 - 80 = 20; with the input at 255,
  // an output of 230 gives 90 - 100 = -10. An input shadow of 51 gives -20. The midtone per cent
  // is kept as stored.
  TuneParamsA[TuneChannel] = (short)(l[1] == 255 ? 100 * l[3] / 255 - 100 : 100 - 100 * l[1] / 255);
  TuneParamsC[TuneChannel] = (short)(l[0] != 0 ? -(100 * l[0]) / 255 : 100 * l[2] / 255);
  ShowValues(dialog);
  SetOperations();
  Changed();
}

void Auto(HWND dialog) {
  const WORD range = HistogramRange(TuneChannel);
  const BYTE first = HIBYTE(range), last = LOBYTE(range);
  BYTE *l = TuneLevels[TuneChannel];
  l[0] = first, l[1] = last, l[2] = (BYTE)TuneOutShadow, l[3] = (BYTE)TuneOutHighlight;
  // The occupied range becomes whole per cents: first 20 and last 230 give shadow -7 and highlight
  // 10. SetOperations below then sets the levels from these, so the shadow ends at 17 and the
  // levels agree with the fields.
  TuneParamsA[TuneChannel] = (short)(100 - 100 * last / 255);
  TuneParamsC[TuneChannel] = (short)(-(100 * first) / 255);
  ShowValue(dialog, 0);
  ShowValue(dialog, 2);
  TuneActiveBar = 1;
  RebuildLevelLut(Single());
  SetOperations();
  Changed();
}

BOOL FieldsValid(HWND dialog) {
  for (int f = 0; f < kFields; f++)
    if (!TuneCheckPercentItem(dialog, ID_HIGHLIGHT + f))
      return FALSE;
  return TRUE;
}

void Preview(HWND dialog) {
  if (!FieldsValid(dialog))
    return;
  SyncWorkLut(Single());
  // Shift with the Preview button takes the preview away.
  if (GetKeyState(VK_SHIFT) & 0x8000)
    EndTunePreview();
  else
    BeginTunePreview();
}

void Ok(HWND dialog) {
  // A value of 1 asks for a check alone: a bad field is reported as -1 and the dialog stays open.
  if (TuneValidating == 1) {
    if (!FieldsValid(dialog))
      TuneValidating = -1;
    return;
  }
  SyncWorkLut(Single());
  EndDialog(dialog, 1);
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  const WORD note = HIWORD(lParam);
  // Requests that carry a test record are sorted out before the ids are read as ordinary controls.
  if (LPTESTRECORD record = TuneRequestRecord(id, lParam))
    return TuneTestExchange(dialog, id, record, &kExchange);
  switch (id) {
  case IDOK: Ok(dialog); return TRUE;
  case IDCANCEL: EndDialog(dialog, 0); return TRUE;
  case TUNE_ID_PREVIEW: Preview(dialog); return TRUE;
  case ID_AUTO: Auto(dialog); return TRUE;
  case ID_HIGHLIGHT:
  case ID_MIDTONE:
  case ID_SHADOW:
    if (note == EN_CHANGE && Hms.ready && !Hms.syncing)
      Edit(dialog, id - ID_HIGHLIGHT);
    return TRUE;
  case ID_CHANNEL:
    if (note == CBN_SELCHANGE && !Hms.syncing)
      Channel(dialog);
    return TRUE;
  default: return FALSE;
  }
}

} // namespace

void TuneHmsSliderPaint(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint) {
  TuneSliderTrack(dialog, slider, paint, FALSE, WHITE_BRUSH);
}

BOOL CALLBACK TuneHmsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework sees each message first, and what it handles does not reach the switch.
  if (TuneDlgProcOwnPalette(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  case TUNE_MSG_SLIDERPAINT: TuneHmsSliderPaint(dialog, (WORD)wParam, (const PAINTSTRUCT *)lParam); return TRUE;
  default: return FALSE;
  }
}
