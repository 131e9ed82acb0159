/* File > Save and Save As of one document: whether the Save As dialog
 * runs, the mask question, the lossy warning, the image composed for the
 * save with its mask and thumbnail, the write through the plug-in host
 * and, after it, the file the document keeps open and is bound to. A
 * failed save leaves the document as it was, its kept-open file open
 * again. */
#include "fsave.h"

#include "kmisc.h"

#include "appinstance.h"
#include "docrows.h"
#include "dlgrun.h"
#include "fhost.h"
#include "filedata.h"
#include "files.h"
#include "msgbox.h"
#include "progress.h"
#include "progstandins.h"
#include "recent.h"
#include "print.h"
#include "undo.h"
#include "view.h"
#include "viewactive.h"
#include "viewwnd.h"

#include <cstring>

// Set by FileSaveCommand before each save and read by FileSaveDocument, PlainTarget and Compose,
// so the flags must describe the active view before FileSaveDocument runs.
WORD SaveFlags;
// Hands the FileData from FileSaveAsDialog to RunDialog, which takes it over and clears this
// handle.
HGLOBAL SaveTargetFileData;
short SaveTargetBits;

namespace {

/* Message and string ids. */
const UINT kMsgResources = 3923;
const UINT kMsgWithMask = 6045;
const UINT kMsgOpenElsewhere = 6058;
const UINT kStrSaving = 1068;
/* Error codes shown by ErrShowCode. */
const short kErrCreate = -7;
// Stands for a failure that needs no further message: FileSaveDocument shows no code for it.
const short kErrCancelled = -10;

/* Everything one save holds, freed in one place. */
struct SaveJob {
  short doc;
  short channel;        /* -1 the composite */
  short bits;
  BOOL single;          /* one channel */
  BOOL dialog;          /* the Save As dialog ran */
  BOOL withMask;
  BOOL lossy, preview, eps;
  // Owned by the job until FileRebindAfterSave gives it to the document; FreeJob frees it
  // otherwise.
  HGLOBAL target;       /* the FileData written */
  HGLOBAL album;        /* the copy of the document's album record */
  WORKCOPY work;
  BOOL working;
  // Not freed under this name: it belongs to the work copy or is the same buffer as masked.
  short image;          /* the composed image */
  short masked;         /* EPS: the copy with the background outside the mask */
  short mask;           /* the mask written, 0 none */
  BOOL maskMade;
  short thumb;
  BOOL thumbMade;
  char path[128];
};

// A copy, so that the save does not work through a locked pointer. It is a snapshot: later changes
// to the document do not show in it, and a failed lock gives all zeros.
DOCRECORD Record(short doc) {
  DOCRECORD r{};
  if (LPDOCRECORD d = DocLock(doc)) {
    r = *d;
    DocUnlock(doc);
  }
  return r;
}

// The handles inside the copy, such as the palettes, still belong to the FileData it was read from
// and must not be freed through it.
FILEDATA Peek(HGLOBAL fileData) {
  FILEDATA fd{};
  if (const FILEDATA FAR *p = fileData ? (const FILEDATA FAR *)GlobalLock(fileData) : nullptr) {
    fd = *p;
    GlobalUnlock(fileData);
  }
  return fd;
}

FORMATINFO FormatOf(short format) {
  FORMATINFO info;
  FioCopyFormatInfo(format, &info);
  return info;
}

BOOL CanKeepMask(const FORMATINFO &fi, short docType) {
  return fi.CanSaveMask && (fi.MaskTypes & FileMaskBitOfDoc(docType));
}

/* The document's kept-open file on path, opened shared for reading and
 * writing; 0 when it cannot be. */
void KeepOpen(short doc, LPCSTR path) {
  HFILE f = path && *path ? _lopen(path, OF_READWRITE | OF_SHARE_DENY_NONE) : HFILE_ERROR;
  if (LPDOCRECORD d = DocLock(doc)) {
    d->keptFile = f == HFILE_ERROR ? 0 : f;
    DocUnlock(doc);
  }
}

void CloseKept(short doc) {
  if (LPDOCRECORD d = DocLock(doc)) {
    if (d->keptFile > 0)
      _lclose(d->keptFile);
    d->keptFile = 0;
    DocUnlock(doc);
  }
}

/* Step 3: the dialog prepares the target; 1 to go on. */
short RunDialog(HWND owner, SaveJob *j) {
  if (VmCheckFileHandles() != 1) {
    MsgBoxById(owner, kMsgResources, 0, 0);
    return 0;
  }
  HGLOBAL hidden = 0;
  // For a single channel the document's FileData is taken out of the record while the dialog runs.
  // The dialog then finds none, prepares a new target and preselects the format last used for gray
  // instead of the document's own. The handle is put back right after, whatever the dialog
  // answered.
  if (j->single) {
    if (LPDOCRECORD d = DocLock(j->doc)) {
      hidden = d->fileData;
      d->fileData = 0;
      DocUnlock(j->doc);
    }
  }
  SaveTargetFileData = 0;
  SaveTargetBits = j->bits;
  int r = DlgRunModal(AppInstance, DLG_FILESAVEAS, owner, nullptr);
  if (j->single) {
    if (LPDOCRECORD d = DocLock(j->doc)) {
      d->fileData = hidden;
      DocUnlock(j->doc);
    }
  }
  j->target = SaveTargetFileData;
  SaveTargetFileData = 0;
  if (r <= 0 || !j->target) {
    // The code is shown here and 0 returned, so that FileSaveDocument does not report it a second
    // time.
    if (r < 0)
      ErrShowCode(owner, (short)r, 0, 0);
    return 0;
  }
  j->withMask = FileSaveWithMask;
  FILEDATA fd = Peek(j->target);
  lstrcpyn(j->path, fd.Path, sizeof j->path);
  if (j->album) {
    if (BYTE FAR *a = (BYTE FAR *)GlobalLock(j->album)) {
      // The path in the album record starts at byte 2, hence the 2 bytes less in the limit.
      lstrcpyn((LPSTR)a + 2, j->path, ALBUM_BYTES - 2);
      GlobalUnlock(j->album);
    }
  }
  if (FileIsOpenElsewhere(j->path, 0, j->doc, FALSE)) {
    MsgBoxById(owner, kMsgOpenElsewhere, (LPARAM)(LPCSTR)j->path, 0);
    return 0;
  }
  return 1;
}

/* Step 4: a plain Save of the bound file; 1 to go on, a code to show. */
short PlainTarget(HWND owner, SaveJob *j, const DOCRECORD &r) {
  FILEDATA fd = Peek(r.fileData);
  if (SaveFlags & SAVE_HASMASK) {
    FORMATINFO fi = FormatOf((short)fd.FormatNumber);
    if (CanKeepMask(fi, r.type)) {
      // The file already holds a mask, so it is written again without asking. Otherwise the user
      // decides, and Cancel ends the save quietly with 0.
      if ((short)fd.MaskChannel > 0) {
        j->withMask = TRUE;
      } else {
        short answer = MsgBoxById(owner, kMsgWithMask, 0, 0);
        if (answer == IDCANCEL)
          return 0;
        j->withMask = answer == IDYES;
      }
    }
  }
  // The save changes the description, so it works on a copy and the document's own FileData
  // survives a failure.
  j->target = FileDataCopy(r.fileData);
  if (!j->target)
    return -1;
  lstrcpyn(j->path, fd.Path, sizeof j->path);
  OFSTRUCT of;
  if (OpenFile(j->path, &of, OF_EXIST) == HFILE_ERROR)
    return kErrCreate;
  // A kept-open file was already opened for writing by KeepOpen. For any other, opening and
  // closing it shows whether it can be written, without changing its contents.
  if (r.keptFile <= 0) {
    HFILE f = _lopen(j->path, OF_WRITE | OF_SHARE_DENY_NONE);
    if (f == HFILE_ERROR)
      return kErrCreate;
    _lclose(f);
  }
  FileFillImageDesc(j->target, j->doc, j->bits, j->single);
  return 1;
}

/* Steps 8 to 10: the image, mask and thumbnail to write; 1 or a code. */
short Compose(SaveJob *j, const DOCRECORD &r) {
  short image = 0;
  /* 0 hands out the image itself, 1 a merged or channel copy. */
  short rc = DocWorkBegin(&j->work, j->doc, j->channel, &image);
  if (rc < 0)
    return rc;
  // Set only after a successful begin, because FreeJob ends the work copy on this flag.
  j->working = TRUE;
  j->image = image;
  if (j->withMask && (SaveFlags & SAVE_HASMASK)) {
    if (j->eps) {
      short masked = DocCopyMaskedOnBg(j->doc, image, r.type);
      if (masked <= 0)
        return masked < 0 ? masked : -1;
      j->masked = j->image = masked;
    }
    short mask = FileSaveMaskBuffer(j->doc, &j->maskMade);
    if (mask <= 0)
      return mask < 0 ? mask : -1;
    j->mask = mask;
  } else {
    // Asking for a mask is not enough, the document must have one; Write relies on this flag being
    // cleared here.
    j->withMask = FALSE;
  }
  if (j->preview) {
    short w = 0, h = 0, bpp = 0;
    BufGetSize(j->image, &w, &h, &bpp);
    short tw, th;
    FileThumbSize(w, h, &tw, &th);
    // A small image serves as its own thumbnail. thumbMade stays FALSE, so FreeJob does not free
    // the image through it.
    if (tw == w && th == h) {
      j->thumb = j->image;
    } else {
      short bits = BufGetInfo(j->image, 0);
      short t = BufCreate(bits, tw, th, 1, 4, 0);
      if (t > 0 && PrintResampleNearest(j->image, t, j->single ? DOC_GRAY : r.type) > 0) {
        j->thumb = t;
        j->thumbMade = TRUE;
      } else if (t > 0) {
        BufFree(t);
      }
    }
    // The preview is written as RGB, so a 32-bit thumbnail is converted into a new buffer. When
    // this or the resampling fails, thumb is 0 and the save goes on without a preview.
    if (j->thumb > 0 && BufGetInfo(j->thumb, 0) == 32) {
      short rgb = FileCmykToRgbBuffer(j->thumb);
      if (j->thumbMade)
        BufFree(j->thumb);
      j->thumb = rgb > 0 ? rgb : 0;
      j->thumbMade = rgb > 0;
    }
  }
  return 1;
}

/* Steps 11 to 13: the write itself; the host's result. */
short Write(SaveJob *j) {
  short w = 0, h = 0, bpp = 0, tw = 0, th = 0, tb = 0;
  BufGetSize(j->image, &w, &h, &bpp);
  if (j->thumb > 0)
    BufGetSize(j->thumb, &tw, &th, &tb);
  // Progress counts pixels, twice with a mask, plus a quarter of the thumbnail's. An 800 x 600
  // image with a mask and a 100 x 75 thumbnail gives 960000 + 1875 = 961875.
  LONG total = (LONG)w * h * (j->withMask ? 2 : 1) + (LONG)tw * th / 4;
  ProgressBegin(MAKEINTRESOURCE(kStrSaving), total, TRUE);
  SaveTransfer t;
  short rc = SaveTransferBegin(&t, j->image, j->withMask ? j->mask : 0, j->thumb, (WORD)(j->bits / 8), total);
  if (rc != 1) {
    ProgressEnd(TRUE);
    return rc;
  }
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(j->target);
  if (!fd) {
    SaveTransferEnd(&t);
    ProgressEnd(TRUE);
    return -1;
  }
  t.request.Main = 1;
  t.request.Channels = (fd->Image.Type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR) | (j->withMask ? FIO_CH_MASK : 0);
  t.request.Preview = j->thumb > 0 ? 1 : 0;
  fd->HasPreview = t.request.Preview;
  if (j->thumb > 0) {
    fd->Preview = fd->Image;
    fd->Preview.Palette = Peek(j->target).Preview.Palette;
    fd->Preview.Width = (WORD)tw;
    fd->Preview.Height = (WORD)th;
    if (fd->Image.Type == FIO_CMYK) {
      fd->Preview.Type = FIO_TRUECOLOR;
      fd->Preview.Bits = 24;
    }
  }
  // Once the document is bound to this FileData, PlainTarget reads the value to decide whether the
  // next Save asks about the mask.
  fd->MaskChannel = j->withMask ? 1 : 0;
  GlobalUnlock(j->target);
  // The document's own handle is given up before the host writes, since the target may be the same
  // file. FileSaveDocument opens a file again through KeepOpen afterwards, on success and on
  // failure.
  CloseKept(j->doc);
  // Clears the error text, so that text found after a failure comes from this write.
  KXERRSETERRSTRING(0, 0, 0, 0, "");
  short result = FioWriteFile(j->target, &t.request, FNCALLBACKWRITE);
  ProgressEnd(TRUE);
  SaveTransferEnd(&t);
  return result;
}

// Safe to call after any step: the job starts zeroed, and the made flags tell buffers of its own
// from borrowed ones.
void FreeJob(SaveJob *j) {
  if (j->working)
    DocWorkEnd(&j->work);
  if (j->masked > 0)
    BufFree(j->masked);
  if (j->thumbMade && j->thumb > 0)
    BufFree(j->thumb);
  if (j->maskMade && j->mask > 0)
    BufFree(j->mask);
  if (j->album)
    GlobalFree(j->album);
  if (j->target)
    FileDataFree(j->target);
}

} // namespace

short FileSaveCommand(HWND owner, WORD, short saveAs) {
  SaveFlags = 0;
  HWND view = ViewActiveWindow();
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  if (d->mask > 0)
    SaveFlags |= SAVE_HASMASK;
  short channel = ViewGetChannel(view);
  if (channel >= 0)
    SaveFlags |= SAVE_CHANNEL;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = FileSaveDocument(owner, doc, saveAs, d);
  SetCursor(old);
  DocUnlock(doc);
  return r;
}

short FileSaveDocument(HWND owner, short doc, short saveAs, LPVOID) {
  SaveJob j{};
  j.doc = doc;
  j.channel = ViewGetChannel(ViewActiveWindow());
  j.single = (SaveFlags & SAVE_CHANNEL) != 0;
  DOCRECORD r = Record(doc);
  j.bits = j.single ? 8 : BufGetInfo(r.image, 0);
  FileSaveWithMask = FALSE;
  FileSaveFailed = FALSE;
  if (r.albumLinked) {
    j.album = FileCopyAlbumInfo((HGLOBAL)r.albumLinked);
    if (j.album == (HGLOBAL)-1)
      return 0;
  }
  FILEDATA bound = Peek(r.fileData);
  // The dialog also runs for a plain Save when there is no file to write back to, and for a single
  // channel, which must not replace the document's file unasked.
  j.dialog = saveAs || j.single || !r.fileData || !bound.Path[0];
  // From here 1 means go on, 0 stop without a message, and a negative value is an error code to
  // show, except kErrCancelled.
  short rc = 1;
  if (j.dialog) {
    rc = RunDialog(owner, &j);
  } else {
    rc = PlainTarget(owner, &j, r);
  }
  if (rc == 1) {
    DocUndoSetState(1);
    FILEDATA fd = Peek(j.target);
    FORMATINFO fi = FormatOf((short)fd.FormatNumber);
    j.lossy = (fi.WriteMask & FIO_WRITE_LOSSY) != 0;
    j.preview = fi.CanWritePreview != 0;
    j.eps = lstrcmpi(fi.Extension, "EPS") == 0 || lstrcmpi(fi.Extension, "DCS") == 0;
    if (!j.dialog && j.lossy && !SaveNoLossyWarning && !FileAskLossySave(owner))
      rc = 0;
  }
  if (rc == 1)
    rc = Compose(&j, r);
  short written = 0;
  if (rc == 1) {
    written = Write(&j);
    // A single channel or a lossy file does not hold the whole document, so the document stays
    // bound to its earlier file and that one is opened again.
    BOOL keepOld = j.single || j.lossy;
    KeepOpen(doc, written == 1 && !keepOld ? j.path : bound.Path);
    if (written == 1) {
      rc = 1;
    } else if (written < 0) {
      rc = kErrCancelled;
    } else {
      // Neither success nor a negative result: the text left by the writer is shown if there is
      // one, otherwise the general code is reported below.
      ERRINFO e{};
      KXERRGETERRINFO(&e);
      if (e.Text[0]) {
        MsgBoxById(owner, 0, (LPARAM)(LPCSTR)e.Text, 0);
        rc = kErrCancelled;
      } else {
        rc = kErrCreate;
      }
    }
  }
  if (rc == 1) {
    if (j.album && !(j.single || j.lossy)) {
      FileAttachAlbumRecord(doc, (const BYTE FAR *)GlobalLock(j.album));
      GlobalUnlock(j.album);
    }
    FileSaveAlbumInfo(doc);
    RecentAddFile(j.path);
    if (!(j.single || j.lossy)) {
      FileRebindAfterSave(owner, doc, j.target);
      // The document owns the FileData now; without this FreeJob would free it under the document.
      j.target = 0;
    }
    FreeJob(&j);
    return 1;
  }
  FreeJob(&j);
  // Set for every save that did not finish, a cancelled one included.
  FileSaveFailed = TRUE;
  if (rc != kErrCancelled && rc != 0)
    ErrShowCode(owner, rc, 0, 0);
  return 0;
}
