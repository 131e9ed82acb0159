/* FileOpenFromFile: one identified file read into a new document through
 * the plug-in host. The buffers get the file's size, or the crop's; the
 * view window (on the roads that have one) is made before the read so
 * that progressive display can draw into it; the plug-in hands its rows to
 * FNCALLBACKREAD with the open's read record, RGB rows through the image
 * transform chosen for the file. A failure frees what was
 * made, except a window, which the caller closes with its document. */
#include "fopen.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "fhost.h"
#include "filedata.h"
#include "files.h"
#include "fopendlg.h"
#include "fiotype.h"
#include "freadctx.h"
#include "kmisc.h"
#include "msgbox.h"
#include "progress.h"
#include "progressive.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"
#include "select.h"

#include <cstring>

namespace {

constexpr UINT IDS_UNTITLED = 6;
constexpr UINT IDS_OPENING = 1003, IDS_OPENINGMASK = 1257;
constexpr float kResolutionUnit = 0.0001f;

/* The file's facts the open needs, read once from its FileData. */
struct FileFacts {
  IMAGEDESC image;
  WORD rowOrder;
  BOOL hasMask;
};

/* Reads the facts and drops a preview the FileData holds, whose palette
 * the document never uses. */
void TakeFacts(HGLOBAL fileData, FileFacts *facts) {
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  if (f->Preview.Palette && f->Preview.Palette != f->Image.Palette)
    DeleteObject(f->Preview.Palette);
  f->HasPreview = 0;
  f->Preview.Palette = 0;
  if (!f->Image.XResolution || !f->Image.YResolution) {
    HDC screen = GetDC(0);
    f->Image.XResolution = (LONG)GetDeviceCaps(screen, LOGPIXELSX) * 10000;
    f->Image.YResolution = (LONG)GetDeviceCaps(screen, LOGPIXELSY) * 10000;
    ReleaseDC(0, screen);
  }
  facts->image = f->Image;
  facts->rowOrder = f->RowOrder;
  facts->hasMask = f->MaskChannel != 0;
  GlobalUnlock(fileData);
}

/* The crop rectangle inside the image; false when nothing of it is. */
bool ClampCrop(OpenReadRecord *r, const OPENCONTEXT *open) {
  long left = open->left < 0 ? 0 : open->left, top = open->top < 0 ? 0 : open->top;
  long right = (long)open->left + open->width, bottom = (long)open->top + open->height;
  right = right < r->imageWidth ? right : r->imageWidth;
  bottom = bottom < r->imageHeight ? bottom : r->imageHeight;
  if (right <= left || bottom <= top)
    return false;
  r->left = (short)left;
  r->top = (short)top;
  r->width = (short)(right - left);
  r->height = (short)(bottom - top);
  return true;
}

/* The window title: the file's name, or for a copy "Untitled - n [ name ]"
 * (the companion road without the name). */
void MakeTitle(LPCSTR path, const OPENCONTEXT *open, LPSTR title, int size) {
  LPCSTR name = path;
  for (LPCSTR p = path; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':')
      name = p + 1;
  if (!open->asCopy) {
    lstrcpyn(title, name, size);
    return;
  }
  char format[64] = "Untitled - %d";
  LoadString(AppInstance, IDS_UNTITLED, format, sizeof format);
  char untitled[80];
  wsprintf(untitled, format, (int)++FileTitleCounter);
  if (open->road == OPEN_ROAD_COMPANION)
    lstrcpyn(title, untitled, size);
  else
    wsprintf(title, "%s [ %s ]", untitled, name);
}

void CloseCursors(OpenReadRecord *r) {
  if (r->image.id > 0)
    BufCloseRows(&r->image);
  if (r->mask.id > 0)
    BufCloseRows(&r->mask);
  r->image.id = r->mask.id = -1;
}

/* The plug-in's result as the open's: its own text shown on a failure. */
short ReadResult(short result) {
  if (result == 1)
    return 1;
  if (result < 0)
    return OPEN_ERR_CANCELLED;
  ERRINFO info;
  KXERRGETERRINFO(&info);
  if (!info.Text[0])
    return OPEN_ERR_READ;
  MsgBoxById(AppFrameWindow, 0, (LPARAM)(LPCSTR)info.Text, 0);
  return OPEN_ERR_CANCELLED;
}

/* Step 16: what a failed open leaves behind. */
short Fail(short code, short doc, short image, short mask, HGLOBAL fileData, HWND window) {
  FileProgressiveEnd();
  if (doc > 0) {
    if (LPDOCRECORD d = DocLock(doc)) {
      d->fileData = 0;
      DocUnlock(doc);
    }
    if (!window)
      DocClose(doc);
  } else {
    if (image > 0)
      BufFree(image);
    if (mask > 0)
      BufFree(mask);
  }
  FileDataFree(fileData);
  return code;
}

} // namespace

short FileOpenFromFile(LPCSTR path, const OPENCONTEXT *open, HWND *window) {
  *window = 0;
  OpenReadRecord r{};
  r.image.id = r.mask.id = -1;
  lstrcpyn(r.path, path, sizeof r.path);
  AnsiLower(r.path);
  HGLOBAL fileData = FioIdentifyFile(r.path);
  if (!fileData)
    return OPEN_ERR_UNKNOWN;
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  BOOL hasMain = f->HasMainImage;
  GlobalUnlock(fileData);
  if (!hasMain) {
    FileDataFree(fileData);
    return OPEN_ERR_NOMAIN;
  }
  FileFacts facts;
  TakeFacts(fileData, &facts);
  r.imageWidth = (short)facts.image.Width;
  r.imageHeight = (short)facts.image.Height;
  r.maskOnly = (open->flags & OPEN_MASKONLY) != 0;
  r.readMask = facts.hasMask && !(open->flags & OPEN_NOMASK);
  r.hiColor = facts.image.Type == FIO_HICOLOR && !r.maskOnly;
  short type = r.maskOnly ? DOC_GRAY : FioTypeToDocType(facts.image.Type);
  r.bits = DocTypeBits(type);
  float res = (float)facts.image.XResolution * kResolutionUnit;
  if (!r.maskOnly)
    FileChooseImageXform(r.path, fileData, type, &facts.image.Palette);

  r.crop = open->mode == OPEN_MODE_CROP;
  if (r.crop && !ClampCrop(&r, open))
    return Fail(OPEN_ERR_READ, 0, 0, 0, fileData, 0);
  short width = r.crop ? r.width : r.imageWidth, height = r.crop ? r.height : r.imageHeight;
  short image = r.maskOnly ? 0 : BufCreate(r.bits, width, height, 1, 4, 0);
  if (image < 0)
    return Fail(image, 0, 0, 0, fileData, 0);
  short mask = r.readMask ? BufCreate(8, width, height, 1, 4, 0) : 0;
  if (mask < 0)
    return Fail(mask, 0, image, 0, fileData, 0);
  short doc = DocCreate(image, res, res, 0, type);
  if (doc < 0)
    return Fail(doc, 0, image, mask, fileData, 0);
  if (LPDOCRECORD d = DocLock(doc)) {
    if (mask > 0)
      d->mask = mask;
    if (!open->asCopy)
      d->fileData = fileData;
    if ((type == DOC_INDEXED || type == DOC_INDEXED16) && facts.image.Palette)
      d->palette = KXMISCPALDUPLICATE(facts.image.Palette);
    DocUnlock(doc);
  }
  DocCurrent = doc;

  HWND view = 0;
  if (open->road == OPEN_ROAD_WINDOW || open->road == OPEN_ROAD_COPY || open->road == OPEN_ROAD_COMPANION) {
    char title[VIEW_TITLE_BYTES];
    MakeTitle(r.path, open, title, sizeof title);
    view = ViewCreateForDoc(title);
    if (!view)
      return Fail(DOC_ERR_NOMEM, doc, image, mask, fileData, 0);
    if (view != VIEW_QUEUED)
      *window = view;
  }
  r.showRows = FileProgressiveBegin(*window, r.bits, facts.rowOrder == 1 ? PROG_BOTTOMUP : PROG_TOPDOWN) &&
               *window && FileProgressiveRunning();
  r.bottomUp = facts.rowOrder == 1;
  r.canvas = *window ? (HWND)ViewGetInfo(*window, 7) : 0;

  SetCursor(LoadCursor(0, IDC_WAIT));
  LONG total = (LONG)facts.image.Width * facts.image.Height;
  ProgressBegin(MAKEINTRESOURCE(r.readMask && !r.maskOnly ? IDS_OPENINGMASK : IDS_OPENING),
                r.readMask && !r.maskOnly ? 2 * total : total, TRUE);
  short opened = image > 0 ? BufOpenRows(image, 0, BUF_READWRITE, -1, &r.image) : 1;
  if (opened >= 0 && mask > 0)
    opened = BufOpenRows(mask, 0, BUF_READWRITE, -1, &r.mask);
  if (opened < 0) {
    CloseCursors(&r);
    ProgressEnd(TRUE);
    return Fail(opened, doc, image, mask, fileData, *window);
  }

  r.request.Main = 1;
  r.request.Width = facts.image.Width;
  r.request.Height = facts.image.Height;
  r.request.Channels = r.maskOnly ? 0 : facts.image.Type == FIO_CMYK ? FIO_CH_CMYK : FIO_CH_COLOR;
  if (r.readMask)
    r.request.Channels |= FIO_CH_MASK;
  KXERRSETERRSTRING(0, 0, 0, 0, "");
  short result = FioReadFile(fileData, &r.request, FNCALLBACKREAD);
  if (result == 1)
    result = FileReadFlush(&r);
  CloseCursors(&r);
  ProgressEnd(TRUE);
  result = ReadResult(result);
  if (result != 1)
    return Fail(result, doc, image, mask, fileData, *window);

  if (open->asCopy) {
    FileDataFree(fileData);
  } else {
    OFSTRUCT of{};
    HFILE kept = FileOpenNormalized(r.path, &of, OF_READWRITE | OF_SHARE_DENY_NONE);
    if (LPDOCRECORD d = DocLock(doc)) {
      d->keptFile = kept == HFILE_ERROR ? 0 : kept;
      DocUnlock(doc);
    }
  }
  if (r.readMask) {
    if (LPDOCRECORD d = DocLock(doc)) {
      d->selX = d->selY = 0;
      d->selWidth = width;
      d->selHeight = height;
      d->selKind = 5;
      d->selAux = 1;
      if (r.maskOnly)
        d->image = 0;
      DocUnlock(doc);
    }
    SelTrimMask(doc);
  }
  FileProgressiveEnd();
  return doc;
}
