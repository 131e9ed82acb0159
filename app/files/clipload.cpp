/* Loading and saving clipboard and pattern content: as clipboard files,
 * as ".CLP" files of the Windows clipboard, or, on loading, as image
 * files read through the file-format plug-ins. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "fopen.h"
#include "msgbox.h"

namespace {

constexpr short kErrInvalid = -52, kErrCancelled = -10;

/* The record a load or save of the command works on. */
CLIPRECORD *ContentOf(WORD command) {
  if (command == CMD_CLIP_CONTENT)
    return &ClipShown;
  if (command == CMD_CLIP_PATTERNCONTENT)
    return ClipPatternDialogOpen ? &ClipShown : &ClipPattern;
  return ClipOwnInUse() ? &ClipBoard : &ClipShown;
}

} // namespace

BOOL ClipLoadFormatTicked, ClipSaveFormatTicked;
CLIPRECORD ClipShown;
BOOL ClipPatternDialogOpen;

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

short ClipSaveImageFile(short, short, LPCSTR) { return kErrInvalid; }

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
    r = ClipSaveImageFile(0, 0, name);
  if (r < 0 && r != kErrCancelled)
    ErrShowCode(AppFrameWindow, r, 0, 0);
  return r;
}
