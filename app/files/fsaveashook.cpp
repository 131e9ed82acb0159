/* The Save As dialog's hook: a message switch that reads like a table,
 * each case short and delegating. The system's dialog sees every message
 * the hook leaves (answer 0). The album controls stay disabled: no album
 * is saved to from this dialog. */
#include "fsaveas.h"

#include "appinstance.h"
#include "bufstore.h"
#include "cms.h"
#include "dlgutil.h"
#include "doc.h"
#include "fopendlg.h"
#include "files.h"
#include "standins.h"
#include "wndlayout.h"

#include <commdlg.h>

namespace {

const DWORD kWinNt = 0x4000;
const int kAlbumItems[] = {FSD_TOALBUM, FSD_NEWALBUM, FSD_DESCLABEL, FSD_DESCRIPTION, FSD_ALBUM, FSD_ALBUMGROUP};

void Enable(HWND dialog, int item, BOOL on) {
  if (HWND c = GetDlgItem(dialog, item))
    EnableWindow(c, on);
}

BOOL DocHasMask(short doc) {
  LPDOCRECORD d = DocLock(doc);
  BOOL mask = d && d->mask > 0;
  if (d)
    DocUnlock(doc);
  return mask;
}

// The list counts from 0 and the filters from 1, so the first entry, item 0, asks for filter 1.
// With nothing selected the item is negative and the format 0, the same answer as for a filter out
// of range.
short SelectedFormat(HWND dialog) {
  LRESULT item = SendDlgItemMessage(dialog, 1136, CB_GETCURSEL, 0, 0);
  return item < 0 ? (short)0 : FileSaveFilterFormat((short)(item + 1));
}

BOOL OnInitDialog(HWND dialog, const OPENFILENAME *ofn) {
  FileSaveAsDlgRec &s = FileSaveAsDlg;
  s.dialog = dialog;
  Enable(dialog, FSD_BROWSE, !(GetWinFlags() & kWinNt) && FileSaveFilterFormat(1) > 0);
  // The static only marks a place: OnPaint reads its rectangle and draws there itself, so the
  // control can stay hidden.
  ShowWindow(GetDlgItem(dialog, FSD_THUMB), SW_HIDE);
  LPDOCRECORD d = DocLock(s.doc);
  // Without the document there is nothing to show or save, so the dialog ends with 0, as on
  // Cancel.
  if (!d) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  const short type = d->type;
  DocUnlock(s.doc);
  Enable(dialog, FSD_CMS, s.channel < 0 && (type == DOC_RGB || type == DOC_INDEXED || type == DOC_INDEXED16));
  FileSaveMaskState(dialog, DocHasMask(s.doc), FileSaveFilterFormat((short)ofn->nFilterIndex), s.docType);
  FileSaveShowInfo(dialog);
  // FileSaveAsDialog empties the name before the run; the EN_CHANGE case in OnCommand enables OK
  // as soon as the field holds text.
  Enable(dialog, IDOK, GetWindowTextLength(GetDlgItem(dialog, 1152)) > 0);
  CheckDlgButton(dialog, FSD_TOALBUM, 0);
  for (int item : kAlbumItems)
    Enable(dialog, item, FALSE);
  WndCenterPopup(dialog, POPUP_CENTRE);
  return TRUE;
}

/* The document's thumbnail in area 121, as large as the area allows. */
void OnPaint(HWND dialog) {
  FileSaveAsDlgRec &s = FileSaveAsDlg;
  RECT area;
  GetWindowRect(GetDlgItem(dialog, FSD_THUMB), &area);
  MapWindowPoints(0, dialog, (POINT *)&area, 2);
  short width = 0, height = 0, bits = 0;
  LPDOCRECORD d = DocLock(s.doc);
  if (d) {
    BufGetSize(d->image, &width, &height, &bits);
    DocUnlock(s.doc);
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  if (width > 0 && height > 0) {
    const double scaleX = (double)(area.right - area.left) / width, scaleY = (double)(area.bottom - area.top) / height;
    // The smaller ratio keeps the proportions and fits both sides. An area of 128 x 96 and an
    // image of 1024 x 512 give 0.125 and 0.1875, so 0.125 is taken and the thumbnail is 128 x 64.
    // A very flat image can round down to 0, which the call below raises to 1.
    const double scale = scaleX < scaleY ? scaleX : scaleY;
    short w = (short)(width * scale), h = (short)(height * scale);
    WndDrawThumbnail(dc, s.doc, &area, w < 1 ? (short)1 : w, h < 1 ? (short)1 : h, FALSE, 2, s.channel);
  }
  EndPaint(dialog, &ps);
}

/* The album browser for the selected filter's format; the Open dialog's
 * filter is its own again afterwards. */
void OnBrowse(HWND dialog) {
  short kept = FilterIndex;
  FilterIndex = SelectedFormat(dialog);
  FileAlbumFromDialog = TRUE;
  FileAlbumBrowse(dialog, nullptr, TRUE);
  FileAlbumFromDialog = FALSE;
  FilterIndex = kept;
}

// TRUE keeps a command from the system's dialog, FALSE lets it act as well. A refused OK therefore
// answers TRUE and the dialog stays open.
BOOL OnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
  FileSaveAsDlgRec &s = FileSaveAsDlg;
  switch (id) {
  case IDOK:
    return !FileSaveAsOnOk(dialog);
  case IDCANCEL:
    // The check box writes this flag at once, so Cancel has to take it back.
    FileSaveWithMask = FALSE;
    return FALSE;
  case FSD_WITHMASK:
    FileSaveWithMask = IsDlgButtonChecked(dialog, FSD_WITHMASK) != 0;
    return TRUE;
  case FSD_OPTIONS:
    FileSaveOptions(dialog);
    return TRUE;
  case FSD_BROWSE:
    OnBrowse(dialog);
    return TRUE;
  case FSD_CMS:
    CmsRunSourceDialog(dialog);
    return TRUE;
  case 1136:
    // The notification code is in the high word of lParam, as in 16-bit Windows messages. The case
    // answers FALSE so that the system's dialog also handles the new filter.
    if (HIWORD(lParam) == CBN_SELCHANGE)
      FileSaveMaskState(dialog, DocHasMask(s.doc), SelectedFormat(dialog), s.docType);
    return FALSE;
  case 1152:
    if (HIWORD(lParam) == EN_CHANGE)
      Enable(dialog, IDOK, GetWindowTextLength(GetDlgItem(dialog, 1152)) > 0);
    return FALSE;
  default:
    return FALSE;
  }
}

} // namespace

BOOL CALLBACK FileSaveAsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    return OnInitDialog(dialog, (const OPENFILENAME *)lParam);
  case WM_PAINT:
    OnPaint(dialog);
    return FALSE;
  case WM_COMMAND:
    return OnCommand(dialog, wParam, lParam);
  default:
    return FALSE;
  }
}
