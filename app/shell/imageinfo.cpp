/* View > Image Information (F12, dialog 821): the image fields that the
 * status bar's image panel shows (StatusShowImageFields), the file's
 * format, compression, shortened path, size and mask flag, the number of
 * views and the OLE and album clients, and the document's thumbnail of
 * the icon size in static 139. Prev and Next step through the image list;
 * "&Album Info..." shows only for a document with album data and does
 * nothing. A document without a file record shows the file group
 * disabled and empty. */
#include "imageinfo.h"

#include "appinstance.h"
#include "appstate.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "statpopup.h"
#include "units.h"
#include "wndlayout.h"

#include "doc.h"
#include "docstandins.h"
#include "olesave.h"
#include "fhost.h"
#include "kfio.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

enum : int {
  IDD_IMAGEINFO = 821,
  IDC_PREV = 101, IDC_NEXT = 102, IDC_ALBUMINFO = 103,
  IDC_OKPLACE = 111, IDC_OKALBUMPLACE = 112, IDC_ALBUMPLACE = 113,
  IDC_THUMB = 139,
  IDC_VIEWCOUNT = 131, IDC_OLECLIENT = 132, IDC_ALBUMCLIENT = 133,
  IDC_FILEGROUP = 170, IDC_FORMATLABEL = 171, IDC_NAMELABEL = 172, IDC_SIZELABEL = 173,
  IDC_FORMAT = 181, IDC_NAME = 182, IDC_FILESIZE = 183, IDC_MASKLABEL = 184, IDC_MASK = 185,
};
enum : UINT { IDS_OLENONE = 5911, IDS_ALBUMNONE = 5912, IDS_COMPRESSIONFIRST = 7030 };
const WORD kCompressions = 8;
const int kNameChars = 40; /* the shortened path, its zero included */
const short kThumbFrame = 2; /* sunken */

/* While the dialog runs. */
struct ImageInfoState {
  ImageInfoList *list;
  RECT thumb; /* static 139 in client coordinates */
};
ImageInfoState gInfo;

HWND ShownView(void) {
  const ImageInfoList *l = gInfo.list;
  return l && l->index >= 0 && l->index < l->count ? l->views[l->index] : 0;
}

/* The rectangle of an item in the dialog's client coordinates. */
RECT ItemRect(HWND dialog, int item) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, item), &r);
  POINT a = {r.left, r.top}, b = {r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return {a.x, a.y, b.x, b.y};
}

void MoveToPlace(HWND dialog, int item, int place) {
  RECT r = ItemRect(dialog, place);
  SetWindowPos(GetDlgItem(dialog, item), 0, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Show(HWND dialog, int item, BOOL on) {
  ShowWindow(GetDlgItem(dialog, item), on ? SW_SHOW : SW_HIDE);
}

void Enable(HWND dialog, int item, BOOL on) {
  EnableWindow(GetDlgItem(dialog, item), on);
}

void SetString(HWND dialog, int item, UINT id) {
  char text[64] = "";
  LoadString(AppInstance, id, text, sizeof text);
  SetDlgItemText(dialog, item, text);
}

FORMATINFO FormatOf(short format) {
  FORMATINFO info;
  FioCopyFormatInfo(format, &info);
  return info;
}

/* Format and compression, path, size and, when the format keeps a mask
 * channel, the mask flag. */
void FillFile(HWND dialog, HGLOBAL fileData) {
  LPFILEDATA p = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  for (int item : {IDC_FILEGROUP, IDC_FORMATLABEL, IDC_NAMELABEL, IDC_SIZELABEL})
    Enable(dialog, item, p != nullptr);
  for (int item : {IDC_FORMAT, IDC_NAME, IDC_FILESIZE})
    SetDlgItemText(dialog, item, "");
  BOOL maskLine = FALSE;
  if (p) {
    FILEDATA facts = *p;
    GlobalUnlock(fileData);
    facts.Path[sizeof facts.Path - 1] = '\0';
    FORMATINFO info = FormatOf((short)facts.FormatNumber);
    char text[128], compression[48] = "";
    WORD c = facts.Compression < kCompressions ? facts.Compression : (WORD)FIO_COMP_UNKNOWN;
    LoadString(AppInstance, IDS_COMPRESSIONFIRST + c, compression, sizeof compression);
    wsprintf(text, "%s (%s)", (LPSTR)info.Description, (LPSTR)compression);
    SetDlgItemText(dialog, IDC_FORMAT, text);
    char name[kNameChars];
    AppShortenPath(name, facts.Path, kNameChars);
    SetDlgItemText(dialog, IDC_NAME, name);
    UnitsFormatBytes(facts.FileSize > 0 ? (DWORD)facts.FileSize : 0, text, sizeof text);
    SetDlgItemText(dialog, IDC_FILESIZE, text);
    maskLine = info.CanSaveMask != 0;
    SetDlgItemText(dialog, IDC_MASK, facts.MaskChannel ? "Yes" : "No");
  }
  Show(dialog, IDC_MASKLABEL, maskLine);
  Show(dialog, IDC_MASK, maskLine);
}

void SetButtons(HWND dialog, BOOL album) {
  const ImageInfoList *l = gInfo.list;
  Enable(dialog, IDC_PREV, l->index > 0);
  Enable(dialog, IDC_NEXT, l->index < l->count - 1);
  Enable(dialog, IDC_ALBUMINFO, album);
}

/* Every field of the image shown; TRUE when its document carries album
 * data. */
BOOL Fill(HWND dialog) {
  HWND view = ShownView();
  short doc = ViewGetDocId(view);
  LPDOCRECORD p = doc > 0 ? DocLock(doc) : nullptr;
  if (!p)
    return FALSE;
  HGLOBAL fileData = p->fileData;
  BOOL album = p->albumLinked != 0;
  DocUnlock(doc);
  StatusShowImageFields(dialog, doc);
  FillFile(dialog, fileData);
  SetDlgItemInt(dialog, IDC_VIEWCOUNT, (UINT)ViewListForDoc(view, nullptr), FALSE);
  char client[OLE_CONTAINER_CHARS + 1];
  if (OleGetContainerName(view, client) && *client)
    SetDlgItemText(dialog, IDC_OLECLIENT, client);
  else
    SetString(dialog, IDC_OLECLIENT, IDS_OLENONE);
  SetString(dialog, IDC_ALBUMCLIENT, IDS_ALBUMNONE);
  return album;
}

BOOL OnInit(HWND dialog, ImageInfoList *list) {
  gInfo.list = list;
  gInfo.thumb = ItemRect(dialog, IDC_THUMB);
  if (list->count < 2) {
    Show(dialog, IDC_PREV, FALSE);
    Show(dialog, IDC_NEXT, FALSE);
  }
  BOOL album = Fill(dialog);
  if (album) {
    MoveToPlace(dialog, IDOK, IDC_OKALBUMPLACE);
    MoveToPlace(dialog, IDC_ALBUMINFO, IDC_ALBUMPLACE);
  } else {
    Show(dialog, IDC_ALBUMINFO, FALSE);
    MoveToPlace(dialog, IDOK, IDC_OKPLACE);
  }
  SetButtons(dialog, album);
  WndCenterPopup(dialog, POPUP_CENTRE);
  return TRUE;
}

void Step(HWND dialog, short by) {
  ImageInfoList *l = gInfo.list;
  short to = (short)(l->index + by);
  if (to < 0 || to >= l->count)
    return;
  l->index = to;
  SetButtons(dialog, Fill(dialog));
  InvalidateRect(dialog, &gInfo.thumb, TRUE);
}

void OnPaint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  HWND view = ShownView();
  if (view)
    WndDrawThumbnail(dc, ViewGetDocId(view), &gInfo.thumb, (short)AppScreen.cxIcon, (short)AppScreen.cyIcon, FALSE,
                     kThumbFrame, ViewGetChannel(view));
  EndPaint(dialog, &ps);
}

} // namespace

BOOL CALLBACK DlgProcImageInfo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    return OnInit(dialog, (ImageInfoList *)lParam);
  case WM_PAINT:
    OnPaint(dialog);
    return TRUE;
  case WM_COMMAND:
    if (wParam == IDC_PREV || wParam == IDC_NEXT)
      Step(dialog, wParam == IDC_PREV ? -1 : 1);
    else if (wParam == IDOK || wParam == IDCANCEL)
      EndDialog(dialog, wParam == IDOK);
    return TRUE;
  case WM_DESTROY:
    gInfo = {};
    return FALSE;
  default:
    return FALSE;
  }
}

LRESULT CmdImageInfo(HWND owner) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  ImageInfoList list = {&view, 1, 0};
  return DlgRunModalEx(AppInstance, IDD_IMAGEINFO, owner, DlgProcImageInfo, (LPARAM)&list);
}
