/* What the Open dialog enables as format, names and preview change: the
 * options and "Op&en Copy" for the chosen format (a read-only format
 * always opens as a copy, so does a crop), the mode combo and the crop
 * fields, OK, "&Info...", "<<&Preview" and the show-preview button. */
#include "fopendlg.h"

#include "fhost.h"
#include "files.h"

namespace {

void Enable(HWND dialog, int item, BOOL on) {
  if (HWND c = GetDlgItem(dialog, item))
    EnableWindow(c, on);
}

void Show(HWND dialog, int item, BOOL on) {
  if (HWND c = GetDlgItem(dialog, item))
    ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

void EnableCropFields(HWND dialog, BOOL on) {
  // Relies on the four field ids being consecutive, from FOD_LEFT to FOD_HEIGHT.
  for (int item = FOD_LEFT; item <= FOD_HEIGHT; item++)
    Enable(dialog, item, on);
}

} // namespace

void FileOpenFormatState(HWND dialog, short index, short formats) {
  FileOpenDlgRec &d = FileOpenDlg;
  if (index > formats) {
    d.formatWritable = TRUE;
    Enable(dialog, FOD_OPTIONS, FALSE);
  } else {
    // Both stay 0 when the format's record cannot be had; the format then counts as read-only and
    // without options.
    WORD options = 0, writeMask = 0;
    if (HGLOBAL h = FioGetFormatInfo(index)) {
      if (LPFORMATINFO info = (LPFORMATINFO)GlobalLock(h)) {
        options = info->HasOpenOptions;
        writeMask = info->WriteMask;
        GlobalUnlock(h);
      }
      GlobalFree(h);
    }
    Enable(dialog, FOD_OPTIONS, options != 0);
    d.formatWritable = writeMask != 0;
  }
  if (d.formatWritable) {
    // A writable format leaves the check mark as it stands and only brings copyChoice in line with
    // an empty box.
    if (!IsDlgButtonChecked(dialog, FOD_COPY))
      d.copyChoice = FALSE;
  } else {
    // The box is checked and then disabled below, so a read-only format cannot be opened other
    // than as a copy.
    CheckDlgButton(dialog, FOD_COPY, 1);
    d.copyChoice = TRUE;
  }
  Enable(dialog, FOD_COPY, d.formatWritable);
}

void FileOpenCropState(HWND dialog, BOOL expanded, short nameCount, short mode) {
  FileOpenDlgRec &d = FileOpenDlg;
  if (!expanded) {
    Enable(dialog, FOD_COPY, d.formatWritable);
    return;
  }
  if (nameCount == 1) {
    Enable(dialog, FOD_MODE, TRUE);
    EnableCropFields(dialog, mode == OPEN_MODE_CROP);
    // A read-only format needs no branch here, since FileOpenFormatState has already checked and
    // disabled the box.
    if (d.formatWritable && mode == OPEN_MODE_CROP) {
      CheckDlgButton(dialog, FOD_COPY, 1);
      d.copyChoice = TRUE;
      Enable(dialog, FOD_COPY, FALSE);
    } else if (d.formatWritable) {
      Enable(dialog, FOD_COPY, TRUE);
    }
  } else if (nameCount == 0) {
    Enable(dialog, FOD_MODE, FALSE);
    EnableCropFields(dialog, FALSE);
  } else {
    // A crop rectangle belongs to one image, so several names fall back to the full mode.
    // CB_SETCURSEL sends no selection notification, so OpenMode has to be set beside it.
    OpenMode = OPEN_MODE_FULL;
    SendDlgItemMessage(dialog, FOD_MODE, CB_SETCURSEL, 0, 0);
    Enable(dialog, FOD_MODE, FALSE);
    Enable(dialog, FOD_COPY, d.formatWritable);
    EnableCropFields(dialog, FALSE);
  }
}

void FileOpenPreviewState(HWND dialog, BOOL expanded, short nameCount, short nameState, BOOL hasPreview) {
  FileOpenDlgRec &d = FileOpenDlg;
  FilePreviewStateRec &p = FilePreviewState;
  Enable(dialog, FOD_INFO, nameCount > 0);
  // okAllowed repeats the button's state because FileOpenOnOk tests the flag, not the button.
  if (nameState != FOD_NAME_REFUSED && d.mainReadable) {
    d.okAllowed = TRUE;
    Enable(dialog, IDOK, TRUE);
    // In crop mode the box stays as FileOpenCropState left it, so that function has to run first.
    if (d.formatWritable && OpenMode == OPEN_MODE_FULL)
      Enable(dialog, FOD_COPY, TRUE);
  } else {
    d.okAllowed = FALSE;
    Enable(dialog, IDOK, FALSE);
    Enable(dialog, FOD_COPY, FALSE);
  }
  HWND panel = GetDlgItem(dialog, FOD_PANEL);
  if (nameCount == 1) {
    if (!expanded) {
      // A collapsed dialog only offers to expand; the panel and its button are handled in the
      // expanded one.
      Enable(dialog, FOD_PREVIEW, TRUE);
    } else if (!hasPreview && d.mainReadable && !p.ready) {
      Enable(dialog, FOD_PANEL, FALSE);
      Show(dialog, FOD_SHOW, TRUE);
      Enable(dialog, FOD_SHOW, TRUE);
      p.buttonShown = TRUE;
    }
  } else if (!expanded) {
    Enable(dialog, FOD_PREVIEW, FALSE);
  } else {
    Enable(dialog, FOD_PANEL, TRUE);
    HWND button = GetDlgItem(dialog, FOD_SHOW);
    // The focus moves away before the button is hidden, since hiding a control does not pass its
    // focus on and the keyboard would be left on an invisible button.
    if (button && IsWindowEnabled(button) && GetFocus() == button)
      SetFocus(GetDlgItem(dialog, 1120));
    Show(dialog, FOD_SHOW, FALSE);
    p.buttonShown = FALSE;
    FileFreeLoadedPreview();
    p.ready = FALSE;
    // Shows the record's crop values as they are, so a caller that wants them cleared must do so
    // before this call.
    FileOpenWriteCrop(dialog);
    p.messageMode = TRUE;
    if (HWND canvas = FilePreviewCanvas(dialog))
      ShowWindow(canvas, SW_HIDE);
  }
  if (panel)
    InvalidateRect(panel, nullptr, TRUE);
}
