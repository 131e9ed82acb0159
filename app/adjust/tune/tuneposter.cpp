/* Posterization (command 16512, dialog 445): each channel reduced to 2 to
 * 64 evenly spaced levels. The tables are built straight into WorkLut,
 * so its Test copies hold WorkLut's tables rather than MapLutSet's. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "doc.h"
#include "msgbox.h"

#include "kvui.h"

#include <cstring>

namespace {

enum : WORD { DLG_POSTER = 445, ID_LEVELS = 71, ID_CHANNEL = 81, ID_CHANNELLABEL = 122, ID_SLIDER = 151,
              ID_SPIN = 161, IDS_POSTERIZING = 1067 };
enum : UINT { IDS_INVALID = 2003, IDS_RANGE = 2004 };

// ready stays FALSE until Init has finished, and syncing is TRUE while the code itself sets the
// controls. Command ignores a change of the levels field in either case, so Edit runs only for the
// user's input.
struct PosterDialogState {
  BOOL ready;
  BOOL syncing;
} Post;

BOOL Single(void) { return TuneContext.type == DOC_GRAY; }

// A CMYK context gets no palette animation; its changes go only through Changed.
void Animate(void) {
  if (TuneContext.type != DOC_CMYK)
    AnimateTunePalette();
}

void Changed(void) {
  SaveTuneSettings();
  TuneDlgLiveSettingsChanged();
}

void ShowLevels(HWND dialog) {
  Post.syncing = TRUE;
  SETSLIDERPOS(GetDlgItem(dialog, ID_SLIDER), 0, TuneLevels[TuneChannel][0], ID_LEVELS);
  Post.syncing = FALSE;
}

/* WorkLut's tables to or from a Test block. */
void CopyWork(HGLOBAL to, HGLOBAL from) {
  LPBYTE t = to ? (LPBYTE)GlobalLock(to) : nullptr;
  const BYTE *f = from ? (const BYTE *)GlobalLock(from) : nullptr;
  // The size is counted in words, hence the factor of 2. If either handle is null or cannot be
  // locked, nothing is copied and the target keeps its tables.
  if (t && f)
    std::memcpy(t, f, 2UL * TuneTestLutWords);
  if (t)
    GlobalUnlock(to);
  if (f)
    GlobalUnlock(from);
}

// Takes only the channel, the active bar and the levels from the record. The other settings stay
// as they are live, because the snapshot is merged into a copy of the live settings before that is
// written back.
void LoadRecord(const TESTRECORD FAR *record) {
  TUNESETTINGS live, snap;
  TuneSettingsFromLive(&live);
  std::memcpy(&snap, record->settings, sizeof snap);
  live.channel = snap.channel;
  live.activeBar = snap.activeBar;
  std::memcpy(live.levels, snap.levels, sizeof live.levels);
  TuneSettingsToLive(&live);
}

// In mode 1 the current tables and settings are stored in the Test's block and record, then
// applied. In other modes the stored Test is computed again, with the live tables and settings put
// aside and brought back afterwards.
void Test(HWND, WORD id, LPTESTRECORD record) {
  HGLOBAL lut = id == TUNE_ID_BUTTON1 ? TuneTestLut1 : TuneTestLut2;
  TuneTestActive = 1;
  if (record->mode == 1) {
    CopyWork(lut, WorkLut);
    TUNESETTINGS s;
    TuneSettingsFromLive(&s);
    std::memcpy(record->settings, &s, sizeof s);
    ApplyTuneToSample(IDS_POSTERIZING, TUNE_CMD_POSTERIZE, record);
  } else {
    TUNESETTINGS kept;
    TuneSettingsFromLive(&kept);
    // The order matters: WorkLut must be saved before the Test's tables overwrite it, and it is
    // restored only after the sample has been computed from them.
    CopyWork(TuneTestLutSave, WorkLut);
    CopyWork(WorkLut, lut);
    LoadRecord(record);
    ApplyTuneToSample(IDS_POSTERIZING, TUNE_CMD_POSTERIZE, record);
    CopyWork(WorkLut, TuneTestLutSave);
    TuneSettingsToLive(&kept);
  }
  TuneTestActive = 0;
}

// Makes a stored Test the current state: its settings, its tables, and then the controls that show
// them. Unlike Test, it restores nothing afterwards.
void Load(HWND dialog, WORD id, const TESTRECORD FAR *record) {
  std::memcpy(&TuneSettings, record->settings, sizeof TuneSettings);
  CopyWork(WorkLut, id == TUNE_ID_TEST1 ? TuneTestLut1 : TuneTestLut2);
  LoadRecord(record);
  Post.syncing = TRUE;
  // In a single-channel view the list is set to its first entry instead of using TuneChannel as
  // the index.
  SendDlgItemMessage(dialog, ID_CHANNEL, CB_SETCURSEL, TuneViewChannel >= 0 ? 0 : TuneChannel, 0);
  Post.syncing = FALSE;
  ShowLevels(dialog);
  TuneDlgLiveSettingsChanged();
}

BOOL Init(HWND dialog) {
  Post = PosterDialogState{};
  // Without the Test blocks the dialog ends at once with 0, the same result as Cancel.
  if (!TuneAllocTestBlocks(Single())) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  const short levels = TuneContext.type == DOC_CMYK ? 4 : 8;
  TuneHistZoom = levels;
  TuneChannelFromView();
  TuneFillChannelList(dialog, ID_CHANNEL, ID_CHANNELLABEL, FALSE);
  // Each channel, the master at index 0 included, starts from the same number: 4 for CMYK, 8 for
  // the other types.
  for (short k = 0; k < TUNE_CHANNELS; k++)
    TuneLevels[k][0] = (BYTE)levels;
  Post.syncing = TRUE;
  SETSLIDERRANGE(GetDlgItem(dialog, ID_SLIDER), 2, 64);
  SETSLIDERPOS(GetDlgItem(dialog, ID_SLIDER), 0, levels, ID_LEVELS);
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN), 2, 64, MAKELONG(levels, ID_LEVELS));
  Post.syncing = FALSE;
  Animate();
  Changed();
  Post.ready = TRUE;
  return TRUE;
}

void Edit(HWND dialog) {
  BOOL ok = FALSE;
  const short v = (short)GetDlgItemInt(dialog, ID_LEVELS, &ok, TRUE);
  // A value that is not yet valid changes no levels. When 16 is typed, the 1 is turned down at
  // first and the 16 is then accepted.
  if (!ok || v < 2 || v > 64) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  // The level has to be stored before PosterizeRebuild, which reads it from TuneLevels and not
  // from the field.
  TuneLevels[TuneChannel][0] = (BYTE)v;
  TuneHistZoom = v;
  SETSLIDERPOS(GetDlgItem(dialog, ID_SLIDER), 0, v, 0);
  PosterizeRebuild(Single());
  Animate();
  Changed();
}

void Channel(HWND dialog) {
  const short entry = (short)SendDlgItemMessage(dialog, ID_CHANNEL, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative value when nothing is selected; the first entry is used then.
  TuneChannel = TuneChannelOfEntry(entry < 0 ? 0 : entry);
  ShowLevels(dialog);
  // Going to channel 0 rebuilds all the channel tables from the master's level, replacing those
  // made for single channels. Going to a single channel rebuilds only that one.
  PosterizeRebuild(Single());
  Animate();
  Changed();
}

/* The levels field as an unsigned 2..64; the range message resets it to
 * the current value. */
BOOL FieldValid(HWND dialog) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(dialog, ID_LEVELS, &ok, FALSE);
  if (ok && v >= 2 && v <= 64)
    return TRUE;
  if (!ok) {
    MsgBoxById(dialog, IDS_INVALID, 0, 0);
  } else {
    MsgBoxById(dialog, IDS_RANGE, 2, 64);
    ShowLevels(dialog);
  }
  SetFocus(GetDlgItem(dialog, ID_LEVELS));
  TuneDlgSettingsChanged(nullptr);
  return FALSE;
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  const WORD note = HIWORD(lParam);
  // Requests that carry a Test record are handled first: the two button ids compute a Test, the
  // other ids load one.
  if (LPTESTRECORD record = TuneRequestRecord(id, lParam)) {
    if (id == TUNE_ID_BUTTON1 || id == TUNE_ID_BUTTON2)
      Test(dialog, id, record);
    else
      Load(dialog, id, record);
    return TRUE;
  }
  switch (id) {
  case IDOK:
    // While TuneValidating is 1, OK only checks the field. A bad value sets it to -1 as the
    // answer, and the dialog stays open either way.
    if (TuneValidating == 1) {
      if (!FieldValid(dialog))
        TuneValidating = -1;
      return TRUE;
    }
    PosterizeRebuild(Single());
    EndDialog(dialog, 1);
    return TRUE;
  case IDCANCEL: EndDialog(dialog, 0); return TRUE;
  case TUNE_ID_PREVIEW:
    if (FieldValid(dialog)) {
      PosterizeRebuild(Single());
      // Shift held down during the preview command ends the preview instead of starting it.
      if (GetKeyState(VK_SHIFT) & 0x8000)
        EndTunePreview();
      else
        BeginTunePreview();
    }
    return TRUE;
  case ID_LEVELS:
    if (note == EN_CHANGE && Post.ready && !Post.syncing)
      Edit(dialog);
    return TRUE;
  case ID_CHANNEL:
    if (note == CBN_SELCHANGE && !Post.syncing)
      Channel(dialog);
    return TRUE;
  default: return FALSE;
  }
}

} // namespace

/* Only the tables of the channel being edited change; the master stays. */
void PosterizeRebuild(BOOL single) {
  LPBYTE work = WorkLut ? (LPBYTE)GlobalLock(WorkLut) : nullptr;
  if (!work)
    return;
  const short channels = single ? 1 : LutChannelCount(TuneContext.type);
  // Channel numbers start at 1 and tables at 0, so channel 2 writes bytes 256 to 511. A channel
  // beyond the image's count writes nothing.
  if (TuneChannel > 0 && TuneChannel <= channels)
    LutBuildPosterize(work + 256 * (TuneChannel - 1), TuneLevels[TuneChannel][0]);
  else if (TuneChannel == 0)
    for (short k = 0; k < channels; k++)
      LutBuildPosterize(work + 256 * k, TuneLevels[0][0]);
  GlobalUnlock(WorkLut);
}

BOOL CALLBACK TunePosterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The shared procedure sees each message first; only what it leaves unhandled gets to Init and
  // Command.
  if (TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  default: return FALSE;
  }
}

short TunePosterization(void) {
  TUNETABLERUN run{DLG_POSTER, TunePosterDlgProc, IDS_POSTERIZING, TUNE_CMD_POSTERIZE, FALSE, FALSE, TRUE};
  TuneRunTableDialog(&run);
  return 0;
}
