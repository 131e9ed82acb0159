/* Dialog 441, Brightness & Contrast: per channel a brightness and a
 * contrast slider (-100..100 per cent, each with its edit and spin
 * button) and a midtone slider with its gamma field; on the adjustment
 * dialog framework with Test views and Preview. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "doc.h"

#include "kvui.h"

#include <cmath>
#include <cstddef>

namespace {

enum : WORD {
  ID_BRIGHTNESS = 71, ID_CONTRAST = 72, ID_GAMMA = 73, ID_CHANNEL = 81, ID_CHANNELLABEL = 126,
  ID_BSLIDER = 151, ID_CSLIDER = 152, ID_MSLIDER = 153, ID_BSPIN = 161, ID_CSPIN = 162, ID_GSPIN = 163,
  IDS_TUNING = 1063
};

// Both flags gate EN_CHANGE in Command, so that text the program writes into the edits is not
// taken for typing.
struct BcDialogState {
  BOOL ready;     /* WM_INITDIALOG is through */
  BOOL restoring; /* a Test view's settings are being shown */
} Bc;

BOOL Single(void) { return TuneContext.type == DOC_GRAY; }

/* Every accepted change reaches a 256-colour screen by animation. */
void Changed(void) {
  AnimateTunePalette();
  SaveTuneSettings();
  TuneDlgLiveSettingsChanged();
}

// The percentage sliders are given the ID of their edit. The midtone slider gets 0, because its
// field shows a gamma and not the position, and is written separately.
void ShowChannel(HWND dialog) {
  const short k = TuneChannel;
  SETSLIDERPOS(GetDlgItem(dialog, ID_BSLIDER), 0, TuneParamsA[k], ID_BRIGHTNESS);
  SETSLIDERPOS(GetDlgItem(dialog, ID_CSLIDER), 0, TuneParamsB[k], ID_CONTRAST);
  SETSLIDERPOS(GetDlgItem(dialog, ID_MSLIDER), 0, TuneMidtone[k], 0);
  TuneShowGammaText(dialog, ID_GAMMA, TuneGamma[k]);
}

void Rebuild(HWND) { SyncWorkLut(Single()); }

/* After a Test view's settings came back: every control follows them. */
void Show(HWND dialog) {
  // Setting the controls changes the edits' text; without the flag each change would run
  // PercentEdit or GammaEdit and announce new settings halfway through the restore.
  Bc.restoring = TRUE;
  SendDlgItemMessage(dialog, ID_CHANNEL, CB_SETCURSEL, TuneViewChannel >= 0 ? 0 : TuneChannel, 0);
  ShowChannel(dialog);
  Bc.restoring = FALSE;
  BcToLevels();
}

// Sizes are in bytes and cover the values of all channels: 10 is five shorts, 20 is five sets of
// four level bytes, 40 is five doubles.
const TUNEFIELD kFields[] = {
    {offsetof(TUNESETTINGS, channel), 2},       {offsetof(TUNESETTINGS, paramsA), 10},
    {offsetof(TUNESETTINGS, paramsB), 10},      {offsetof(TUNESETTINGS, midtone), 10},
    {offsetof(TUNESETTINGS, levels), 20},       {offsetof(TUNESETTINGS, gamma), 40},
    {offsetof(TUNESETTINGS, gammaBuilt), 40},
};
// The 7 must equal the number of entries in kFields; change both together.
const TUNEEXCHANGE kExchange = {kFields, 7, IDS_TUNING, TUNE_CMD_BRIGHTNESS, Rebuild, Show};

BOOL Init(HWND dialog) {
  // Bc outlives the dialog, so flags left from an earlier run are cleared before any control is
  // touched.
  Bc = BcDialogState{};
  if (!TuneAllocTestBlocks(Single())) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  TuneChannelFromView();
  TuneFillChannelList(dialog, ID_CHANNEL, ID_CHANNELLABEL, FALSE);
  for (short k = 0; k < TUNE_CHANNELS; k++) {
    TuneMidtone[k] = 128;
    TuneGamma[k] = 1.0;
    // The value differs from the gamma of 1.0 just set, so the gamma recorded as built does not
    // match the current one.
    TuneGammaBuilt[k] = -1.0;
    BYTE *l = TuneLevels[k];
    l[0] = 0, l[1] = 255, l[2] = (BYTE)TuneOutShadow, l[3] = (BYTE)TuneOutHighlight;
    TuneParamsA[k] = TuneParamsB[k] = 0;
  }
  const WORD edits[2] = {ID_BRIGHTNESS, ID_CONTRAST}, spins[2] = {ID_BSPIN, ID_CSPIN},
             sliders[2] = {ID_BSLIDER, ID_CSLIDER};
  for (int i = 0; i < 2; i++) {
    // The high word names the edit that belongs to the spin button. The gamma spin button below
    // has 0 there, and its steps arrive in Command as ID_GSPIN.
    SETSPINBUTTONATTR(GetDlgItem(dialog, spins[i]), -100, 100, MAKELONG(0, edits[i]));
    SETSLIDERRANGE(GetDlgItem(dialog, sliders[i]), -100, 100);
    SETSLIDERPOS(GetDlgItem(dialog, sliders[i]), 0, 0, edits[i]);
  }
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_GSPIN), 0, 8, MAKELONG(1, 0));
  SETSLIDERRANGE(GetDlgItem(dialog, ID_MSLIDER), 1, 254);
  SETSLIDERPOS(GetDlgItem(dialog, ID_MSLIDER), 0, TuneMidtone[TuneChannel], 0);
  TuneShowGammaText(dialog, ID_GAMMA, TuneGamma[TuneChannel]);
  TuneLog05 = std::log(0.5);
  // Works on TuneChannel only. With both percentages at 0 it stores the levels 0, 255, 0, 255.
  BcToLevels();
  Changed();
  // Set last, so the edit changes caused by the setup above are ignored.
  Bc.ready = TRUE;
  return TRUE;
}

/* A brightness or contrast edit: -100..100 is taken, anything else only
 * enables the Test buttons. */
void PercentEdit(HWND dialog, WORD id) {
  BOOL ok = FALSE;
  const short v = (short)GetDlgItemInt(dialog, id, &ok, TRUE);
  // Half-typed text such as a lone minus sign fails the conversion and ends here too; the stored
  // percentage keeps its last accepted value.
  if (!ok || v < -100 || v > 100) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  (id == ID_BRIGHTNESS ? TuneParamsA : TuneParamsB)[TuneChannel] = v;
  // The value came from the edit itself, so the slider is moved with 0 in place of the edit's ID.
  SETSLIDERPOS(GetDlgItem(dialog, id == ID_BRIGHTNESS ? ID_BSLIDER : ID_CSLIDER), 0, v, 0);
  BcToLevels();
  Changed();
}

void GammaEdit(HWND dialog) {
  double v = 0.0;
  const short r = TuneReadGammaText(dialog, ID_GAMMA, &v);
  // A negative result changes nothing at all, while 0 is treated like a percentage out of range.
  if (r < 0)
    return;
  if (r == 0) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  // The stored gamma is the reciprocal of the typed one: 2.0 is kept as 0.5.
  TuneGamma[TuneChannel] = 1.0 / v;
  TuneMidtone[TuneChannel] = GammaToMidtone(TuneGamma[TuneChannel]);
  SETSLIDERPOS(GetDlgItem(dialog, ID_MSLIDER), 0, TuneMidtone[TuneChannel], 0);
  BcToLevels();
  Changed();
}

// There is no rebuild here: writing the gamma text raises EN_CHANGE, and GammaEdit then calls
// BcToLevels and Changed.
void MidtoneSlider(HWND dialog, short position) {
  TuneMidtone[TuneChannel] = position;
  MidtoneToGamma(position, &TuneGamma[TuneChannel]);
  TuneShowGammaText(dialog, ID_GAMMA, TuneGamma[TuneChannel]);
  // GammaEdit may have moved the slider to the midtone worked out from the text, so it is put back
  // where the user dragged it.
  SETSLIDERPOS(GetDlgItem(dialog, ID_MSLIDER), 0, position, 0);
}

void GammaSpin(HWND dialog, short delta) {
  // A working copy, so a step that fails leaves the stored gamma as it was.
  double e = TuneGamma[TuneChannel];
  if (TuneSpinGamma(dialog, ID_GAMMA, delta, &e) != 1) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  TuneGamma[TuneChannel] = e;
  TuneMidtone[TuneChannel] = GammaToMidtone(e);
  SETSLIDERPOS(GetDlgItem(dialog, ID_MSLIDER), 0, TuneMidtone[TuneChannel], 0);
  BcToLevels();
  Changed();
}

void Channel(HWND dialog) {
  const short entry = (short)SendDlgItemMessage(dialog, ID_CHANNEL, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected; the first entry is taken then.
  TuneChannel = TuneChannelOfEntry(entry < 0 ? 0 : entry);
  MidtoneToGamma(TuneMidtone[TuneChannel], &TuneGamma[TuneChannel]);
  // The old flag is put back rather than cleared, so a call made during a restore stays silent and
  // skips Changed.
  const BOOL was = Bc.restoring;
  Bc.restoring = TRUE;
  ShowChannel(dialog);
  Bc.restoring = was;
  BcToLevels();
  if (!was)
    Changed();
}

BOOL FieldsValid(HWND dialog) {
  return TuneCheckPercentItem(dialog, ID_BRIGHTNESS) && TuneCheckPercentItem(dialog, ID_CONTRAST) &&
         TuneCheckGammaItem(dialog, ID_GAMMA);
}

void Preview(HWND dialog) {
  if (!FieldsValid(dialog))
    return;
  // BcToLevels must come first: it renews the level and gamma tables of the current channel before
  // WorkLut is brought up to date.
  BcToLevels();
  SyncWorkLut(Single());
  // Holding Shift while pressing Preview ends the preview instead of starting it.
  if (GetKeyState(VK_SHIFT) & 0x8000)
    EndTunePreview();
  else
    BeginTunePreview();
}

void Ok(HWND dialog) {
  // With TuneValidating at 1 this is only a check: the answer goes back as -1 for a bad field, and
  // the dialog stays open.
  if (TuneValidating == 1) {
    if (!FieldsValid(dialog))
      TuneValidating = -1;
    return;
  }
  BcToLevels();
  SyncWorkLut(Single());
  EndDialog(dialog, 1);
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  const WORD note = HIWORD(lParam);
  // Test view requests are recognised first and never reach the switch on control IDs.
  if (LPTESTRECORD record = TuneRequestRecord(id, lParam))
    return TuneTestExchange(dialog, id, record, &kExchange);
  switch (id) {
  case IDOK: Ok(dialog); return TRUE;
  case IDCANCEL: EndDialog(dialog, 0); return TRUE;
  case TUNE_ID_PREVIEW: Preview(dialog); return TRUE;
  case ID_BRIGHTNESS:
  case ID_CONTRAST:
    if (note == EN_CHANGE && Bc.ready && !Bc.restoring)
      PercentEdit(dialog, id);
    return TRUE;
  case ID_GAMMA:
    if (note == EN_CHANGE && Bc.ready && !Bc.restoring)
      GammaEdit(dialog);
    return TRUE;
  case ID_GSPIN:
    // The notification word is the signed step of the spin button; 0 means no movement.
    if (note)
      GammaSpin(dialog, (short)note);
    return TRUE;
  case ID_CHANNEL:
    if (note == CBN_SELCHANGE)
      Channel(dialog);
    return TRUE;
  default: return FALSE;
  }
}

} // namespace

BOOL CALLBACK TuneBcDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework sees every message first, and what it handles goes no further.
  if (TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  case WM_HSCROLL:
    // Only the midtone slider is handled here; the percentage values are taken in through their
    // edits.
    if ((HWND)HIWORD(lParam) == GetDlgItem(dialog, ID_MSLIDER))
      MidtoneSlider(dialog, (short)LOWORD(lParam));
    return TRUE;
  case TUNE_MSG_SLIDERPAINT: TuneSliderPaint(dialog, (WORD)wParam, (const PAINTSTRUCT *)lParam); return TRUE;
  default: return FALSE;
  }
}
