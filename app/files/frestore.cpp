/* File > Restore: the active document's file read again into a document
 * without window, whose contents then replace the whole image, the
 * selection's part of it (as a floating image), the mask, or image and
 * mask. The document keeps its own file record; the file's document, left
 * holding the old contents, is closed. */
#include "fopen.h"

#include "appinstance.h"
#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "dlgutil.h"
#include "fhost.h"
#include "filedata.h"
#include "kfio.h"
#include "clone.h"
#include "docstandins.h"
#include "dlgrun.h"
#include "msgbox.h"
#include "standins.h"
#include "status.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"
#include "select.h"

namespace {

constexpr int IDD_RESTORE = 428;
constexpr UINT IDS_NOTFOUND = 423;
enum : short { kWhole = 31, kSelection = 32, kMaskOnly = 33, kWholeAndMask = 34 };
constexpr short kMaxViews = 80;

short gChoice = kWhole;

/* Disables a choice; the remembered one falls back to the whole image. */
void Refuse(HWND dialog, short id) {
  EnableWindow(GetDlgItem(dialog, id), FALSE);
  gChoice = kWhole;
}

/* Offers only what the file on disk can still serve. */
BOOL Init(HWND dialog) {
  short doc = ViewGetInfo(ViewActiveWindow(), 3);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (d.mask < 1)
    Refuse(dialog, kSelection);
  if (!d.fileData || d.image <= 0) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  LPFILEDATA recorded = (LPFILEDATA)GlobalLock(d.fileData);
  if (!recorded) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  char path[sizeof recorded->Path + 1];
  lstrcpyn(path, recorded->Path, sizeof path);
  short type = (short)recorded->Image.Type;
  GlobalUnlock(d.fileData);
  HGLOBAL now = FioIdentifyFile(path);
  LPFILEDATA file = now ? (LPFILEDATA)GlobalLock(now) : nullptr;
  if (!file) {
    if (now)
      FileDataFree(now);
    MsgBoxById(AppFrameWindow, IDS_NOTFOUND, (LPARAM)(LPSTR)path, 0);
    EndDialog(dialog, 0);
    return TRUE;
  }
  short w = 0, h = 0;
  BufGetSize(d.image, &w, &h, nullptr);
  if (file->Image.Width != (WORD)w || file->Image.Height != (WORD)h || (short)file->Image.Type != type) {
    Refuse(dialog, kSelection);
    Refuse(dialog, kMaskOnly);
  }
  if (file->MaskChannel == 0) {
    Refuse(dialog, kMaskOnly);
    Refuse(dialog, kWholeAndMask);
  }
  GlobalUnlock(now);
  /* The palettes of an indexed file go with the record. */
  FileDataFree(now);
  CheckRadioButton(dialog, kWhole, kWholeAndMask, gChoice);
  WndCenterPopup(dialog, POPUP_CENTRE);
  return TRUE;
}

} // namespace

BOOL CALLBACK RestoreDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    return Init(dialog);
  case WM_COMMAND:
    if (wParam >= kWhole && wParam <= kWholeAndMask) {
      gChoice = (short)wParam;
      CheckRadioButton(dialog, kWhole, kWholeAndMask, gChoice);
      return TRUE;
    }
    if (wParam == IDOK) {
      EndDialog(dialog, gChoice);
      return TRUE;
    }
    if (wParam == IDCANCEL) {
      EndDialog(dialog, 0);
      return TRUE;
    }
    return FALSE;
  default:
    return FALSE;
  }
}

namespace {

/* Choice 32: the selection's rectangle of the file's image becomes the
 * document's floating image, and the file's palette the document's. */
void TakeSelection(short doc, short fileDoc) {
  DOCRECORD d = *DocLock(doc);
  DocUnlock(doc);
  DOCRECORD f = *DocLock(fileDoc);
  DocUnlock(fileDoc);
  short floating = BufShareRect(f.image, d.floating > 0 ? d.floating : 0, d.selX, d.selY, d.selWidth, d.selHeight);
  if (floating <= 0)
    return;
  WORD clean = 0;
  BufTag(floating, 1, &clean);
  if (LPDOCRECORD p = DocLock(doc)) {
    p->floating = floating;
    DocUnlock(doc);
  }
  if (f.palette) {
    DocSetPalette(doc, f.palette);
    if (LPDOCRECORD p = DocLock(fileDoc)) {
      p->palette = 0;
      DocUnlock(fileDoc);
    }
  }
}

/* Choices 33 and 34 and 31: the mask, or the records whole but for the
 * document's own file, change places; true when the image size changed. */
bool Exchange(short doc, short fileDoc, short choice) {
  LPDOCRECORD d = DocLock(doc);
  LPDOCRECORD f = DocLock(fileDoc);
  bool resized = false;
  if (choice == kMaskOnly) {
    short mask = d->mask;
    d->mask = f->mask;
    f->mask = mask;
    d->selX = f->selX;
    d->selY = f->selY;
    d->selWidth = f->selWidth;
    d->selHeight = f->selHeight;
    d->selKind = f->selKind;
    d->selAux = f->selAux;
  } else {
    resized = BufGetInfo(d->image, 1) != BufGetInfo(f->image, 1) || BufGetInfo(d->image, 2) != BufGetInfo(f->image, 2);
    DOCRECORD mine = *d;
    *d = *f;
    *f = mine;
    f->fileData = d->fileData;
    f->keptFile = d->keptFile;
    d->fileData = mine.fileData;
    d->keptFile = mine.keptFile;
  }
  DocUnlock(fileDoc);
  DocUnlock(doc);
  return resized;
}

} // namespace

LRESULT FileRestoreCommand(HWND owner) {
  short choice = (short)DlgRunModal(AppInstance, IDD_RESTORE, owner, (DLGPROC)RestoreDialogProc);
  if (choice < kWhole)
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  HWND view = ViewActiveWindow();
  short doc = ViewActiveDoc();
  char path[DOC_PATH_BYTES];
  if (doc <= 0 || DocGetPath(path, doc) <= 0)
    return 0;
  if (choice == kSelection && DocGetAttr(doc, 18) <= 0)
    return 0;
  FileOpenRestoreFlags = choice == kMaskOnly ? OPEN_MASKONLY : choice == kWholeAndMask ? 0 : OPEN_NOMASK;
  short fileDoc = FileOpenByName(owner, OPEN_ROAD_DOC, path);
  if (fileDoc <= 0)
    return 0;
  HPALETTE oldPalette = (HPALETTE)DocGetAttr(doc, 15);
  bool resized = false;
  if (choice == kSelection) {
    TakeSelection(doc, fileDoc);
  } else {
    CloneStopForImage(doc);
    DocDropFloating(doc);
    resized = Exchange(doc, fileDoc, choice);
    if (choice == kWhole) {
      if (LPDOCRECORD d = DocLock(doc)) {
        d->selChanged = 1;
        DocUnlock(doc);
      }
    } else {
      MarqueeBuild(view, FALSE);
      MarqueeMarkShown((HWND)ViewGetInfo(view, 7));
    }
  }
  DocClose(fileDoc);

  HWND views[kMaxViews];
  short n = ViewListForDoc(view, views);
  HPALETTE palette = (HPALETTE)DocGetAttr(doc, 15);
  short type = DocGetAttr(doc, 35);
  if ((type == DOC_INDEXED || type == DOC_INDEXED16) && palette && palette != oldPalette) {
    for (short i = 0; i < n; i++)
      ViewSetDisplayPalette(views[i], palette);
    ColorSetImageType(DOC_INDEXED, palette);
    ViewActivate(view, VIEW_ACTIVATE);
  }
  for (short i = 0; i < n; i++)
    if (resized)
      ViewResetForDoc(views[i]);
    else
      ViewInvalidateDocRect(views[i], TRUE, FALSE, nullptr, FALSE);
  StatusSetResolution(view, 0);
  return 1;
}
