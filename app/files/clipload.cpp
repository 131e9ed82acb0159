/* Loading and saving clipboard and pattern content: as clipboard files,
 * as ".CLP" files of the Windows clipboard, or as image files read and
 * written through the file-format plug-ins (saved content is merged over
 * the background colour first). */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "fhost.h"
#include "filedata.h"
#include "fopen.h"
#include "fsave.h"
#include "msgbox.h"
#include "progress.h"

namespace {

constexpr short kErrInvalid = -52, kErrCancelled = -10, kErrCreate = -7, kErrMemory = -1;
constexpr UINT IDS_SAVING = 1068;

/* The record a load or save of the command works on. */
CLIPRECORD *ContentOf(WORD command) {
  if (command == CMD_CLIP_CONTENT)
    return &ClipShown;
  if (command == CMD_CLIP_PATTERNCONTENT)
    return ClipPatternDialogOpen ? &ClipShown : &ClipPattern;
  return ClipOwnInUse() ? &ClipBoard : &ClipShown;
}

/* Content in an image format: a document over the content, its floating
 * image merged over the background, written, then the content given back. */
short SaveAsImage(CLIPRECORD *content, LPCSTR name) {
  if (content->image <= 0 && content != &ClipBoard)
    return 0;
  short doc = ClipMakeDocument(content, FALSE, FALSE);
  if (doc <= 0)
    return doc < 0 ? doc : kErrInvalid;
  short r = DocMergeFloating(doc, 1);
  if (r >= 0)
    r = ClipSaveImageFile(doc, ClipSaveFormat, name);
  if (LPDOCRECORD d = DocLock(doc)) {
    if (d->floating == content->image)
      d->floating = -1;
    if (d->mask == content->mask)
      d->mask = -1;
    if (d->palette == content->palette)
      d->palette = 0;
    DocUnlock(doc);
  }
  DocClose(doc);
  return r;
}

} // namespace

BOOL ClipLoadFormatTicked, ClipSaveFormatTicked;
short ClipSaveFormat;
BOOL ClipSaveWithMask;
CLIPRECORD ClipShown;
BOOL ClipPatternDialogOpen;

namespace {

/* A shaped selection's pixels over the background colour, the mask full
 * and the selection a rectangle: the selected rectangle is lifted, the
 * image filled with the background colour and the lifted pixels merged
 * back through the mask. 1, or the error. */
short FlattenSelection(short doc, short width, short height) {
  DOCRECORD d{};
  if (!DocCopyRecord(doc, &d))
    return kErrInvalid;
  if (d.mask <= 0 || d.selKind == 1 || d.selWidth <= 0 || d.selHeight <= 0)
    return 1;
  short lifted = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
  if (lifted <= 0)
    return lifted < 0 ? lifted : kErrInvalid;
  /* The image under it changes: the lifted pixels go back as a merge, not
   * as the "unmoved" copy of what lies there. */
  BufTakeOrigin(lifted);
  const FillTypeContextRec kept = FillTypeContext;
  FillTypeContext = FillTypeContextRec{FILL_CONTEXT_CLIP, d.type, d.palette};
  short r = FillMakeBackgroundImage(d.image, TRUE, width, height);
  FillTypeContext = kept;
  if (r < 0) {
    BufFree(lifted);
    return r;
  }
  if (LPDOCRECORD p = DocLock(doc)) {
    p->floating = lifted;
    p->floatingLifted = 0;
    DocUnlock(doc);
  }
  r = FloatCommit(doc, FLOAT_NOREPAINT);
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return kErrInvalid;
  if (p->floating == lifted)
    p->floating = -1;
  short mask = p->mask;
  p->selKind = 1;
  DocUnlock(doc);
  BufFree(lifted);
  if (r <= 0)
    return r < 0 ? r : kErrInvalid;
  return BufFillByte(mask, 255) == 1 ? 1 : kErrInvalid;
}

} // namespace

short ClipReadImageFile(LPCSTR name, CLIPRECORD *record) {
  short doc = FileOpenByName(AppFrameWindow, OPEN_ROAD_DOC, name);
  if (doc <= 0)
    return doc < 0 ? doc : kErrInvalid;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return kErrInvalid;
  short width = BufGetInfo(d->image, 1), height = BufGetInfo(d->image, 2);
  short r = 1;
  if (d->mask <= 0 && (ClipContentOpen || ClipOwnInUse())) {
    d->mask = ClipFullMask(width, height);
    d->selKind = 1;
    d->selX = d->selY = 0;
    d->selWidth = width;
    d->selHeight = height;
    if (d->mask <= 0) {
      r = d->mask < 0 ? d->mask : kErrInvalid;
      d->mask = -1;
    }
  }
  DocUnlock(doc);
  /* The desktop's clipboard keeps no mask: a shaped selection is flattened
   * over the background colour first. */
  if (r == 1 && !ClipOwnInUse())
    r = FlattenSelection(doc, width, height);
  if ((d = DocLock(doc)) == nullptr)
    return kErrInvalid;
  short x = d->selX, y = d->selY;
  short image = d->image;
  if (r == 1 && d->mask > 0 && (d->selWidth < width || d->selHeight < height)) {
    image = BufShareRect(d->image, 0, d->selX, d->selY, d->selWidth, d->selHeight);
    if (image <= 0)
      r = image < 0 ? image : kErrInvalid;
  }
  DOCRECORD copy = *d;
  copy.selX = copy.selY = 0;
  DocUnlock(doc);
  if (r == 1 && ClipOwnInUse()) {
    r = ClipRecordFromDoc(record, &copy, image, copy.mask);
    record->x = x;
    record->y = y;
  } else if (r == 1) {
    short share = image == copy.image ? BufCopy(0, image, 0) : image;
    r = share > 0 ? ClipCopyToWindows(doc, share, CMD_CLIP_COPY, x, y, copy.selWidth, copy.selHeight, -1) : kErrInvalid;
    if (r == 1 && ClipContentOpen)
      r = ClipReadWindowsClipboard(record) < 0 ? kErrInvalid : 1;
    image = 0;
  }
  /* The document gives up what the record took, then goes. */
  if ((d = DocLock(doc)) != nullptr) {
    if (r == 1 && ClipOwnInUse()) {
      if (image == d->image)
        d->image = -1;
      d->mask = -1;
    }
    DocUnlock(doc);
  }
  if (r != 1 && image > 0 && image != copy.image)
    BufFree(image);
  DocClose(doc);
  return r;
}

short ClipSaveImageFile(short doc, short format, LPCSTR name) {
  DOCRECORD d{};
  if (!DocCopyRecord(doc, &d) || d.image <= 0 || format <= 0 || !name || !*name)
    return kErrInvalid;
  short w = 0, h = 0, bits = 0;
  BufGetSize(d.image, &w, &h, &bits);
  bool withMask = ClipSaveWithMask && d.mask > 0 && BufGetInfo(d.mask, 1) == w && BufGetInfo(d.mask, 2) == h;
  /* The options set in the Save dialog for this format, else the format's
   * own defaults. */
  HGLOBAL target = ClipSaveTakeOptions(format);
  if (!target)
    target = FioIdentifyFile(nullptr);
  if (!target)
    return kErrMemory;
  FileFillImageDesc(target, doc, BufGetInfo(d.image, 0), FALSE);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(target);
  if (!fd) {
    FileDataFree(target);
    return kErrMemory;
  }
  fd->FormatNumber = (WORD)format;
  lstrcpyn(fd->Path, name, sizeof fd->Path);
  fd->HasPreview = 0;
  fd->ChannelLayout = d.type == DOC_CMYK ? -2 : -1;
  fd->MaskChannel = withMask ? 1 : 0;
  bool cmyk = fd->Image.Type == FIO_CMYK;
  GlobalUnlock(target);
  LONG total = (LONG)w * h * (withMask ? 2 : 1);
  ProgressBegin(MAKEINTRESOURCE(IDS_SAVING), total, TRUE);
  SaveTransfer t;
  short r = SaveTransferBegin(&t, d.image, withMask ? d.mask : 0, 0, (WORD)(BufGetInfo(d.image, 0) / 8), total);
  if (r == 1) {
    t.request.Main = 1;
    t.request.Channels = (cmyk ? FIO_CH_CMYK : FIO_CH_COLOR) | (withMask ? FIO_CH_MASK : 0);
    t.request.Preview = 0;
    short written = FioWriteFile(target, &t.request, FNCALLBACKWRITE);
    SaveTransferEnd(&t);
    r = written == 1 ? 1 : written < 0 ? kErrCancelled : kErrCreate;
  }
  ProgressEnd(TRUE);
  FileDataFree(target);
  return r;
}

short ClipLoadFile(WORD command, LPCSTR name) {
  CLIPRECORD made{};
  short r;
  if (command == CMD_CLIP_PATTERNCONTENT || (ClipOwnInUse() && ClipLoadFormatTicked))
    r = ClipFileRead(name, &made, command);
  else if (ClipLoadFormatTicked)
    r = ClipReadClpFile(name, &made);
  else
    r = ClipReadImageFile(name, &made);
  if (r < 0) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return r;
  }
  if (r == 1 && made.image > 0) {
    if (command == CMD_CLIP_CONTENT || (command == CMD_CLIP_PATTERNCONTENT && ClipPatternDialogOpen)) {
      ClipDialogReplaceShown(&made);
    } else if (command == CMD_CLIP_PATTERNCONTENT) {
      ClipRecordFree(&ClipPattern, FALSE);
      ClipPattern = made;
    } else if (ClipOwnInUse()) {
      ClipRecordFree(&ClipBoard, TRUE);
      ClipBoard = made;
    } else {
      ClipRecordFree(&made, FALSE);
    }
  }
  return r;
}

short ClipSaveFile(WORD command, LPCSTR name) {
  CLIPRECORD *content = ContentOf(command);
  short r;
  if (command == CMD_CLIP_PATTERNCONTENT || (ClipOwnInUse() && ClipSaveFormatTicked))
    r = ClipFileWrite(name, content, command);
  else if (ClipSaveFormatTicked)
    r = ClipWriteClpFile(name);
  else
    r = SaveAsImage(content, name);
  if (r < 0 && r != kErrCancelled)
    ErrShowCode(AppFrameWindow, r, 0, 0);
  return r;
}
