/* The Open dialog's hook: a message switch that reads like a table, each
 * case short and delegating. The system's dialog sees every message the
 * hook leaves (answer 0); the pattern a type, directory or drive change
 * puts into the name field is written after the system's own handling of
 * that change, through a message the hook posts itself. */
#include "fopendlg.h"

#include "appinstance.h"
#include "appstate.h"
#include "dlgutil.h"
#include "fhost.h"
#include "filedata.h"
#include "filesettings.h"
#include "files.h"
#include "kvui.h"
#include "msgbox.h"
#include "smallheap.h"
#include "units.h"

#include <commdlg.h>

namespace {

const UINT kIdsFullImage = 6031, kIdsCrop = 6032;
const WORD kOpenDirBytes = 100;
const UINT kPutPattern = WM_USER + 100; /* wParam: select the whole text */
const int kErrCannotOpen = -8;

// An item the dialog does not contain is skipped, here and in Show, so callers need not check that
// a control exists.
void Enable(HWND dialog, int item, BOOL on) {
  if (HWND c = GetDlgItem(dialog, item))
    EnableWindow(c, on);
}

void Show(HWND dialog, int item, BOOL on) {
  if (HWND c = GetDlgItem(dialog, item))
    ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

void ShowUnitName(HWND dialog) {
  char name[UNITS_NAME_CHARS];
  UnitsGetName(nullptr, name);
  SetDlgItemText(dialog, FOD_UNIT, name);
}

// Runs when the dialog is destroyed. The handle is zeroed because FileOpenDlg is global and
// outlives the dialog: FirstIsPattern and FileOpenIdentifyFirst take 0 as "no names" and would
// otherwise lock a freed block.
void FreeNames() {
  if (FileOpenDlg.names)
    GlobalFree(FileOpenDlg.names);
  FileOpenDlg.names = 0;
}

// The two state records are global and keep the values of the previous run, so what must start
// fresh is reset here. The expanded flag is deliberately left out of that: the dialog opens with
// the preview area as it was last left.
BOOL OnInitDialog(HWND dialog, LPARAM record) {
  FileOpenDlgRec &d = FileOpenDlg;
  FilePreviewStateRec &p = FilePreviewState;
  d.dialog = dialog;
  d.record = record;
  d.filterAtStart = FilterIndex;
  d.okAllowed = TRUE;
  d.mainReadable = TRUE;
  d.editsLive = TRUE;
  p.frameShown = FALSE;
  // Without memory for the directory the dialog cannot go on. Cancel is posted, not sent, so the
  // rest of the setup still completes before the dialog closes.
  if (!FileSettings.openDir && !(FileSettings.openDir = (LPSTR)AppHeapAlloc(kOpenDirBytes)))
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  OpenMode = OPEN_MODE_FULL;
  d.copyChoice = FALSE;
  char text[32];
  HWND mode = GetDlgItem(dialog, FOD_MODE);
  // The order of the two strings matters: OnModeChanged takes index 1 as crop.
  LoadString(AppInstance, kIdsFullImage, text, sizeof text);
  SendMessage(mode, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  LoadString(AppInstance, kIdsCrop, text, sizeof text);
  SendMessage(mode, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  SendMessage(mode, CB_SETCURSEL, 0, 0);
  SAVEWINDOWSIZETOSTATICTEXT(dialog, FOD_FULLSIZE);
  EXPANDDIALOGBOX(d.expanded, dialog, FOD_FULLSIZE, FOD_PREVIEW);
  Enable(dialog, FOD_INFO, FALSE);
  Enable(dialog, IDOK, FALSE);
  d.okAllowed = FALSE;
  WndCenterPopup(dialog, POPUP_CENTRE);
  p.messageMode = p.ready = FALSE;
  d.nameCount = 0;
  FileFreeLoadedPreview();
  Enable(dialog, FOD_BROWSE, d.formats > 0);
  FileOpenFormatState(dialog, FilterIndex, d.formats);
  Enable(dialog, FOD_ALBUM, FALSE);
  if (d.expanded)
    ShowUnitName(dialog);
  FileOpenPreviewState(dialog, d.expanded, 0, 0, FALSE);
  FileOpenCropState(dialog, d.expanded, 0, OPEN_MODE_FULL);
  if (d.expanded && !p.loaded) {
    SetFocus(GetDlgItem(dialog, 1120));
    Enable(dialog, FOD_SHOW, FALSE);
    Show(dialog, FOD_SHOW, FALSE);
    p.buttonShown = FALSE;
  }
  for (int item = FOD_ICONFIRST; item < FOD_ICONFIRST + 4; item++)
    if (HWND icon = GetDlgItem(dialog, item))
      SetWindowWord(icon, GWW_HINSTANCE, (WORD)AppInstance);
  // The focus is set by hand, so the answer must be FALSE; TRUE would let the dialog manager place
  // it on its own choice.
  DlgFocusItem(dialog, 1152);
  return FALSE;
}

/* The first name of the names block when it is one file, not a pattern. */
BOOL FirstIsPattern() {
  LPSTR first = FileOpenDlg.names ? (LPSTR)GlobalLock(FileOpenDlg.names) : nullptr;
  // "*.tif" counts as a pattern, "a*.tif" or a lone "*" does not. An empty name fails the first
  // test.
  BOOL pattern = first && first[0] == '*' && first[1] == '.';
  if (first)
    GlobalUnlock(FileOpenDlg.names);
  return pattern;
}

// Used for a file without a preview of its own: nothing is loaded until the user presses button
// 105, whose command leads to OnShowPreview.
void AskForPreview(HWND dialog) {
  FilePreviewStateRec &p = FilePreviewState;
  p.messageMode = p.ready = FALSE;
  if (HWND canvas = FilePreviewCanvas(dialog))
    ShowWindow(canvas, SW_HIDE);
  Enable(dialog, FOD_PANEL, FALSE);
  Show(dialog, FOD_SHOW, TRUE);
  Enable(dialog, FOD_SHOW, TRUE);
  p.buttonShown = TRUE;
  InvalidateRect(GetDlgItem(dialog, FOD_SHOW), nullptr, TRUE);
}

/* Loads the first name's preview in place of button 105: 1 shown. */
BOOL LoadFirstPreview(HWND dialog, HGLOBAL fileData) {
  Show(dialog, FOD_SHOW, FALSE);
  FilePreviewState.buttonShown = FALSE;
  return FileLoadPreview(dialog, FilePreviewCanvas(dialog), GetDlgItem(dialog, FOD_PANEL),
                         FileOpenDlg.hasPreview, fileData);
}

void OnTogglePreview(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  d.expanded = !d.expanded;
  EXPANDDIALOGBOX(d.expanded, dialog, FOD_FULLSIZE, FOD_PREVIEW);
  if (!d.expanded) {
    // With one name the button stays usable, so the area can be opened again.
    if (d.nameCount != 1)
      Enable(dialog, FOD_PREVIEW, FALSE);
    return;
  }
  FileOpenCropState(dialog, TRUE, d.nameCount, OpenMode);
  ShowUnitName(dialog);
  FileOpenWriteCrop(dialog);
  // A single name may still be a pattern, which cannot be identified as a file, so it is handled
  // like none or several.
  if (d.nameCount != 1 || FirstIsPattern()) {
    FileOpenNoSingleName(dialog);
    return;
  }
  HGLOBAL fileData = FileOpenIdentifyFirst();
  if (!fileData)
    return;
  // A block loaded earlier survives closing the area and is not loaded again. The focus moves away
  // before the button is disabled, since a disabled control must not keep it.
  if (FilePreviewState.loaded) {
    Enable(dialog, FOD_PANEL, TRUE);
    SetFocus(GetDlgItem(dialog, 1120));
    Enable(dialog, FOD_SHOW, FALSE);
  } else if (d.hasPreview) {
    LoadFirstPreview(dialog, fileData);
  } else {
    AskForPreview(dialog);
  }
  FileDataFree(fileData);
}

// Reached from button 105 and from a switch to crop mode. A pattern is passed over silently, while
// a file that cannot be identified gives a message.
void OnShowPreview(HWND dialog) {
  if (FirstIsPattern())
    return;
  HGLOBAL fileData = FileOpenIdentifyFirst();
  if (!fileData) {
    ErrShowCode(AppFrameWindow, kErrCannotOpen, 0, 0);
    return;
  }
  if (!FilePreviewState.loaded)
    LoadFirstPreview(dialog, fileData);
  FileDataFree(fileData);
}

void OnModeChanged(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  FilePreviewStateRec &p = FilePreviewState;
  // Index 1 is crop; everything else, including CB_ERR when nothing is selected, means the full
  // image.
  OpenMode = (short)SendDlgItemMessage(dialog, FOD_MODE, CB_GETCURSEL, 0, 0) == 1 ? OPEN_MODE_CROP : OPEN_MODE_FULL;
  FileOpenCropState(dialog, d.expanded, d.nameCount, OpenMode);
  if (d.expanded && OpenMode == OPEN_MODE_CROP) {
    if (!p.loaded)
      OnShowPreview(dialog);
    // The load above can fail, so the flag is tested again. FileToggleCropFrame draws the frame on
    // one call and removes it on the next; frameShown must therefore change with each call, or the
    // two fall out of step.
    if (p.loaded && !p.frameShown) {
      FileToggleCropFrame(dialog, FOD_PANEL);
      p.frameShown = TRUE;
    }
  } else if (d.expanded && p.frameShown) {
    FileToggleCropFrame(dialog, FOD_PANEL);
    p.frameShown = FALSE;
  }
  FileOpenShowWorkingSize(dialog);
}

/* A type, directory or drive change: the filter's pattern, lower case. */
void OnListChange(HWND dialog, WPARAM id, WORD code) {
  FileOpenDlgRec &d = FileOpenDlg;
  if (d.formats <= 0)
    return;
  if (id == 1136 && code == CBN_SELCHANGE) {
    // The list counts from 0 and FilterIndex from 1: the fifth entry has index 4 and gives 5.
    FilterIndex = (short)(SendDlgItemMessage(dialog, 1136, CB_GETCURSEL, 0, 0) + 1);
    FileOpenFormatState(dialog, FilterIndex, d.formats);
  } else if (!((id == 1121 && code == LBN_DBLCLK) || (id == 1137 && code == CBN_SELCHANGE))) {
    return;
  }
  // With 12 formats, FilterIndex 13 is All Formats; a directory or drive change then posts 1 and
  // the pattern is selected, ready to be typed over. A type change posts 0.
  PostMessage(dialog, kPutPattern, id != 1136 && FilterIndex > d.formats, 0);
}

void OnPutPattern(HWND dialog, BOOL selectAll) {
  LPSTR pattern = FileFilterPattern(FilterIndex);
  if (!pattern)
    return;
  char text[FOD_NAMES_CHARS];
  lstrcpyn(text, pattern, sizeof text);
  AnsiLower(text);
  // Setting the text makes the field send EN_CHANGE, so FileOpenNameChanged runs for the pattern
  // before this call returns.
  SetDlgItemText(dialog, 1152, text);
  // The end position 0x7FFF lies beyond the longest text the buffer can give, so the whole field
  // is selected.
  if (selectAll)
    SendDlgItemMessage(dialog, 1152, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

// TRUE keeps a command from the system's dialog, FALSE passes it on.
BOOL OnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
  WORD code = HIWORD(lParam);
  switch (id) {
  case 1152:
    if (code == EN_CHANGE)
      FileOpenNameChanged(dialog);
    return FALSE;
  case IDOK:
    if (FileOpenDlg.formats <= 0)
      return FALSE;
    // The answer is inverted: when FileOpenOnOk allows the end, FALSE lets the system's dialog
    // close; when it refuses, TRUE swallows the OK and the dialog stays open.
    return !FileOpenOnOk(dialog);
  case IDCANCEL:
    FileOpenOnCancel(dialog);
    return FALSE;
  case FOD_COPY:
    FileOpenDlg.copyChoice = IsDlgButtonChecked(dialog, FOD_COPY) != 0;
    return TRUE;
  case FOD_LEFT:
  case FOD_TOP:
  case FOD_WIDTH:
  case FOD_HEIGHT:
    if (code == EN_CHANGE)
      FileOpenCropFieldChanged(dialog, (int)id);
    return TRUE;
  case FOD_MODE:
    if (code == CBN_SELCHANGE)
      OnModeChanged(dialog);
    return TRUE;
  case FOD_INFO:
    FileOpenInfo(dialog);
    return TRUE;
  case FOD_BROWSE:
    FileAlbumFromDialog = TRUE;
    FileAlbumBrowse(dialog, nullptr, FileOpenForOle);
    FileAlbumFromDialog = FALSE;
    return TRUE;
  case FOD_PREVIEW:
    OnTogglePreview(dialog);
    return TRUE;
  case FOD_OPTIONS:
    FileOpenOptions(dialog);
    return TRUE;
  case FOD_SHOW:
    OnShowPreview(dialog);
    return TRUE;
  case FOD_CMS:
    FileOpenCms(dialog);
    return TRUE;
  default:
    OnListChange(dialog, id, code);
    return FALSE;
  }
}

} // namespace

// The caller owns the FileData returned and releases it with FileDataFree. The names block stays
// locked during the identification because the name is read in place.
HGLOBAL FileOpenIdentifyFirst(void) {
  LPSTR first = FileOpenDlg.names ? (LPSTR)GlobalLock(FileOpenDlg.names) : nullptr;
  if (!first)
    return 0;
  HGLOBAL fileData = *first ? FioIdentifyFile(first) : 0;
  GlobalUnlock(FileOpenDlg.names);
  return fileData;
}

BOOL CALLBACK FileOpenHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    return OnInitDialog(dialog, lParam);
  case WM_COMMAND:
    return OnCommand(dialog, wParam, lParam);
  case kPutPattern:
    OnPutPattern(dialog, (BOOL)wParam);
    return TRUE;
  case WM_PAINT:
    FileDrawItemFrame(dialog, FOD_PANEL, FRAME_SUNKEN, 1, 0, TRUE);
    return FALSE;
  case WM_DESTROY:
    FreeNames();
    return FALSE;
  default:
    return FALSE;
  }
}
