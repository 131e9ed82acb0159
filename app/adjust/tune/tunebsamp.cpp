/* Balance to Sample (command 16406, dialog 448): the colours of an RGB,
 * CMYK or indexed image shifted toward a sample colour typed or picked
 * from the image, through the balance engine rather than a table. The
 * preview replaces the document's image or palette while the dialog is
 * open; OK and Cancel both put the uncorrected one back first, and OK
 * computes afresh from it. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tuneint.h"

#include "appinstance.h"
#include "bufstore.h"
#include "color.h"
#include "disp.h"
#include "dlgrun.h"
#include "doc.h"
#include "edit.h"
#include "msgbox.h"
#include "pick.h"
#include "prefsettings.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include "kvui.h"

#include <cstring>

namespace {

// ID_RED and ID_SPIN each begin a run of three consecutive ids in the order red, green, blue: with
// k = 1, ID_RED + k is 72, the green field, and ID_SPIN + k is 162, its spin button.
enum : WORD { DLG_BALANCE = 448, ID_WELL = 116, ID_PICK = 901, ID_RED = 71, ID_SPIN = 161 };
enum : UINT { IDS_INVALID = 2003, IDS_RANGE = 2004 };

// Init clears this at each opening. TuneBalanceToSample still reads previewImage and sampleChanged
// after the dialog has closed, so End must leave both alone. The preview of an indexed image is
// held in TunePreviewPalette instead.
struct BalanceDialogState {
  short previewImage;     /* in the document's place, 0 none */
  BOOL sampleChanged;     /* a Test computation replaced a sample's pixels */
  HGLOBAL save;           /* the settings save block */
  BOOL ready;
  BOOL syncing;           /* the dialog writes its own edits */
} Bal;

// Decides between the two parallel paths: indexed documents get a corrected palette and keep their
// pixels, the others get a whole corrected image.
bool Indexed(void) { return TuneContext.type == DOC_INDEXED || TuneContext.type == DOC_INDEXED16; }

/* The engine's sample colour from the setting. */
void UseColor(DWORD color) {
  // The engine takes its colour from this global, so UseColor has to run before each balance
  // computation or animation.
  TuneSampleColor[0] = GetRValue(color);
  TuneSampleColor[1] = GetGValue(color);
  TuneSampleColor[2] = GetBValue(color);
}

void Changed(void) {
  SaveTuneSettings();
  TuneDlgLiveSettingsChanged();
}

void ShowColor(HWND dialog) {
  ColorWellSet(GetDlgItem(dialog, ID_WELL), 0, TunePickedColor);
  const BYTE rgb[3] = {GetRValue(TunePickedColor), GetGValue(TunePickedColor), GetBValue(TunePickedColor)};
  // Command ignores EN_CHANGE while this is set; otherwise filling the three fields would run
  // Edit, and with it a settings save, once for each channel.
  Bal.syncing = TRUE;
  for (int k = 0; k < 3; k++)
    SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN + k), 0, 255, MAKELONG(rgb[k], ID_RED + k));
  Bal.syncing = FALSE;
}

void DropPreviewImage(void) {
  if (!Bal.previewImage)
    return;
  // The document gets its own image back before the preview is freed, so it never refers to a
  // released buffer. Clearing the handle makes a second call do nothing.
  TuneSetPreviewImage(TuneContext.image);
  BufFree(Bal.previewImage);
  Bal.previewImage = 0;
}

void DropPreviewPalette(void) {
  if (!TunePreviewPalette)
    return;
  // The palette leaves the document before it is deleted, for the same reason as the image above.
  TuneSetDocPalette(TuneContext.palette);
  DeleteObject(TunePreviewPalette);
  TunePreviewPalette = 0;
}

/* The uncorrected image or palette in place, for the picker and the
 * region buttons; Restore puts the preview back. */
struct Uncorrected {
  short image = 0;
  HPALETTE palette = 0;
  Uncorrected() {
    // The value returned by the swap is kept so that the destructor can hand it back; 0 means
    // there was no preview and nothing to restore.
    if (Bal.previewImage)
      image = TuneSetPreviewImage(TuneContext.image);
    if (TunePreviewPalette)
      TuneSetDocPalette(TuneContext.palette);
  }
  ~Uncorrected() {
    if (image)
      TuneSetPreviewImage(image);
    if (TunePreviewPalette)
      TuneSetDocPalette(TunePreviewPalette);
  }
};

void PreviewEnd(void);

void Preview(void) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  if (!TunePreviewActive) {
    TunePreviewActive = TRUE;
    TuneResetAnimation();
  }
  UseColor(TunePickedColor);
  BOOL made = FALSE;
  if (Indexed()) {
    // The previous preview palette goes first, because the global is about to be overwritten and
    // its handle would be lost.
    DropPreviewPalette();
    if (HPALETTE p = TuneBalancePalette(&TuneContext)) {
      TunePreviewPalette = p;
      TuneSetDocPalette(p);
      made = TRUE;
    }
  } else {
    if (Bal.previewImage) {
      TuneSetPreviewImage(TuneContext.image);
      BufFree(Bal.previewImage);
      Bal.previewImage = 0;
    }
    const short image = TuneBalanceImage(AppFrameWindow, &TuneContext);
    if (image > 0) {
      Bal.previewImage = image;
      TuneSetPreviewImage(image);
      made = TRUE;
    }
  }
  SetCursor(old);
  // The earlier preview is already gone here, so a failed computation leaves the document
  // uncorrected; on palette screens PreviewEnd also clears the active flag.
  if (!made)
    PreviewEnd();
}

/* Only on 256-colour palette screens: elsewhere the preview stays until
 * the dialog ends. */
void PreviewEnd(void) {
  if (!TunePreviewActive || DisplayClass != DISP_PALETTE)
    return;
  TunePreviewActive = FALSE;
  if (Indexed())
    DropPreviewPalette();
  else
    DropPreviewImage();
  UseColor(TunePickedColor);
  TuneAnimateBalance();
}

/* The Test computation into the record's document. */
void TestSample(LPTESTRECORD record) {
  const short d = record->doc;
  TuneTestDoc = d;
  // The engine works on a copy of the context that points at the sample's image, so the context of
  // the document being adjusted keeps its own image.
  TUNECONTEXT copy = TuneContext;
  copy.image = DocGetAttr(d, 16);
  UseColor(TunePickedColor);
  HPALETTE palette = 0;
  TuneStoreOnly = TRUE;
  if (Indexed())
    palette = TuneBalancePalette(&copy);
  else
    TuneBalanceImage(AppFrameWindow, &copy);
  TuneStoreOnly = FALSE;
  record->result = 0;
  if (LPDOCRECORD doc = DocLock(d)) {
    // The sample document owns its palette: the old one is deleted and the new one takes its
    // place. The comparison keeps the adjusted document's palette from being given a second owner.
    if (palette && palette != TuneContext.palette) {
      if (doc->palette)
        DeleteObject(doc->palette);
      doc->palette = palette;
    } else if (!Indexed() && copy.image > 0 && copy.image != doc->image) {
      // A changed handle in the copied context means a new image was made for the sample, so the
      // one it replaces is released.
      BufFree(doc->image);
      doc->image = copy.image;
    }
    DocUnlock(d);
  }
  Bal.sampleChanged = TRUE;
}

void Test(LPTESTRECORD record) {
  TuneTestActive = 1;
  // The live colour is set aside because a stored record is computed by putting its colour into
  // the same global. Mode 1 works the other way: it writes the live settings into the record and
  // computes with them.
  const DWORD live = TunePickedColor;
  if (record->mode == 1) {
    TUNESETTINGS s;
    TuneSettingsFromLive(&s);
    std::memcpy(record->settings, &s, sizeof s);
  } else {
    DWORD color;
    std::memcpy(&color, record->settings, sizeof color);
    TunePickedColor = color;
  }
  TestSample(record);
  TunePickedColor = live;
  TuneTestActive = 0;
}

void Load(HWND dialog, LPTESTRECORD record) {
  std::memcpy(&TuneSettings, record->settings, sizeof TuneSettings);
  TunePickedColor = TuneSettings.pickedColor;
  ShowColor(dialog);
  TuneDlgLiveSettingsChanged();
}

BOOL Init(HWND dialog) {
  Bal = BalanceDialogState{};
  DWORD fg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  // Only the three colour bytes are kept; in a COLORREF a nonzero high byte would mark a palette
  // reference instead of a plain RGB value.
  TunePickedColor = fg & 0x00FFFFFFUL;
  ShowColor(dialog);
  Bal.save = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TUNE_SETTINGS_COPY);
  if (!Bal.save) {
    ErrShowCode(dialog, TUNE_ERR_NOMEM, 0, 0);
    EndDialog(dialog, 0);
    return TRUE;
  }
  Changed();
  // Set last, so that change notes from filling the fields are ignored until the save block
  // exists.
  Bal.ready = TRUE;
  return TRUE;
}

void Edit(HWND dialog, int k) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(dialog, ID_RED + k, &ok, FALSE);
  // An empty or too large entry leaves the last valid colour in force. Typing 300 into an empty
  // field passes through 3 and 30, then 300 is refused and the component stays 30.
  if (!ok || v > 255) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  BYTE rgb[3] = {GetRValue(TunePickedColor), GetGValue(TunePickedColor), GetBValue(TunePickedColor)};
  rgb[k] = (BYTE)v;
  TunePickedColor = RGB(rgb[0], rgb[1], rgb[2]);
  // Only the well is redrawn; ShowColor would also rewrite the field the user is typing in.
  ColorWellSet(GetDlgItem(dialog, ID_WELL), 0, TunePickedColor);
  Changed();
}

void Pick(HWND dialog) {
  DWORD color = 0;
  short picked;
  {
    // The inner block ends this object's life right after the pick, so the preview is back before
    // the result is looked at.
    Uncorrected shown;
    picked = PickColorFromSource(ViewGetDocId(ViewActiveWindow()), &color);
  }
  SendDlgItemMessage(dialog, ID_PICK, WM_USER + 3, 0, 0);
  if (picked != 1)
    return;
  TunePickedColor = color & 0x00FFFFFFUL;
  ShowColor(dialog);
  Changed();
}

BOOL FieldsValid(HWND dialog) {
  // Stops at the first bad field, so one message appears and the focus stays on that field.
  for (int k = 0; k < 3; k++)
    if (!TuneCheckByteField(dialog, ID_RED + k))
      return FALSE;
  return TRUE;
}

// Leaves any preview in place; TuneBalanceToSample removes it once the dialog has returned.
void End(HWND dialog, int result) {
  if (Bal.save)
    GlobalFree(Bal.save);
  Bal.save = 0;
  EndDialog(dialog, result);
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  const WORD note = HIWORD(lParam);
  // Test requests are recognised before ordinary ids. The two Test buttons compute a sample, and
  // any other request that yields a record loads its settings into the dialog.
  if (LPTESTRECORD record = TuneRequestRecord(id, lParam)) {
    if (id == TUNE_ID_BUTTON1 || id == TUNE_ID_BUTTON2)
      Test(record);
    else
      Load(dialog, record);
    return TRUE;
  }
  switch (id) {
  case IDOK:
    // In this state OK is only a question: the fields are checked, -1 reports a failure, and the
    // dialog stays open.
    if (TuneValidating == 1) {
      if (!FieldsValid(dialog))
        TuneValidating = -1;
      return TRUE;
    }
    End(dialog, 1);
    return TRUE;
  case IDCANCEL: End(dialog, 0); return TRUE;
  case TUNE_ID_PREVIEW:
    if (FieldsValid(dialog)) {
      if (GetKeyState(VK_SHIFT) & 0x8000)
        PreviewEnd();
      else
        Preview();
    }
    return TRUE;
  case ID_PICK: Pick(dialog); return TRUE;
  case ID_RED:
  case ID_RED + 1:
  case ID_RED + 2:
    if (note == EN_CHANGE && Bal.ready && !Bal.syncing)
      Edit(dialog, id - ID_RED);
    return TRUE;
  default: return FALSE;
  }
}

void CommitImage(void) {
  // The preview must go first so that the result is computed from, and replaces, the document's
  // own image.
  DropPreviewImage();
  DocUndoSetState(1);
  UseColor(TunePickedColor);
  const short image = TuneBalanceImage(AppFrameWindow, &TuneContext);
  if (image <= 0)
    return;
  WORD modified = 1;
  BufTag(image, 1, &modified);
  EditReplaceImage(image, TUNE_CMD_BALSAMPLE);
}

void CommitPalette(void) {
  DropPreviewPalette();
  DocUndoSetState(1);
  UseColor(TunePickedColor);
  HPALETTE p = TuneBalancePalette(&TuneContext);
  if (!p)
    return;
  WORD modified = 1;
  // The pixels stay as they are, so the existing image gets the tag that CommitImage puts on its
  // new one.
  BufTag(TuneContext.image, 1, &modified);
  TuneReplacePalette(p, TUNE_CMD_BALSAMPLE);
}

} // namespace

// Returns 1 for a whole number from 0 to 255. An empty field brings up the first message and 256
// the range message; either way the field is focused and its text selected for retyping.
short TuneCheckByteField(HWND dialog, int item) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(dialog, item, &ok, FALSE);
  if (ok && v <= 255)
    return 1;
  if (!ok)
    MsgBoxById(dialog, IDS_INVALID, 0, 0);
  else
    MsgBoxById(dialog, IDS_RANGE, 0, 255);
  SetFocus(GetDlgItem(dialog, item));
  SendDlgItemMessage(dialog, item, EM_SETSEL, 0, MAKELONG(0, -1));
  TuneDlgSettingsChanged(nullptr);
  return 0;
}

/* The region buttons see the uncorrected image. */
BOOL CALLBACK TuneBalanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (LOWORD(wParam) == TUNE_ID_PICK || LOWORD(wParam) == TUNE_ID_WHOLE)) {
    // Lives until the framework call has returned, so the preview comes back only after the region
    // command is finished.
    Uncorrected shown;
    return TuneDlgProc(dialog, message, wParam, lParam);
  }
  // The framework sees each message first; Init and Command get only what it leaves unhandled.
  if (TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  default: return FALSE;
  }
}

short TuneBalanceToSample(void) {
  HWND view = ViewActiveWindow();
  const short r = GetTuneContext(view, &TuneContext);
  if (r < 0)
    return r;
  if (!TuneDlgBegin(TUNE_SETTINGS_COPY))
    return 0;
  TuneDlg.command = TUNE_CMD_BALSAMPLE;
  const BOOL switched = TuneSystemPaletteOn(view, TuneContext.type);
  const int result = DlgRunModal(AppInstance, DLG_BALANCE, AppFrameWindow, TuneBalanceDlgProc);
  TuneDlgEnd();
  TuneSystemPaletteOff(view, switched);
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  // Result 1 comes only from OK. Both branches take the preview away, since closing the dialog
  // does not.
  if (result > 0) {
    if (Indexed())
      CommitPalette();
    else
      CommitImage();
  } else if (Indexed()) {
    DropPreviewPalette();
  } else {
    DropPreviewImage();
  }
  if (Bal.sampleChanged && !Indexed())
    TuneInvalidateContext(FALSE);
  TunePreviewActive = FALSE;
  SetCursor(old);
  return 0;
}
