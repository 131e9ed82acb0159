/* Edit > Duplicate: a new document window holding the active image as
 * its view shows it (the floating image composited; a single-channel
 * view's channel as a grayscale image), its rows shown as they are
 * copied. */
#include "edit.h"

#include "appinstance.h"
#include "docrows.h"
#include "files.h"
#include "msgbox.h"
#include "progress.h"
#include "progressive.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

// EditDuplicate prepares the view's image as a work buffer, has DuplicateMakeDocument create a
// document to match, and opens a window on it before CopyRows fills it. When a channel view gets a
// work copy of its own, that buffer becomes the new document's image and the row copy is skipped.
// If a later step fails, the work state is ended and the unfinished window or document closed
// before an error is shown.
enum : WORD { IDS_UNTITLED = 6, IDS_DUPLICATING = 5839 };
/* Above this many strips the copy shows a progress meter. */
constexpr short kMeterStrips = 16;

/* The indexed document's palette duplicated into the new one. */
short CopyPalette(short doc, short made) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d) || !d.palette)
    return EDIT_ERR_NOPALETTE;
  WORD count = 0;
  if (!GetObject(d.palette, sizeof count, &count) || count == 0)
    return EDIT_ERR_NOPALETTE;
  // LOGPALETTE already holds one entry, so there is room for one more than count: 256 entries give
  // 8 + 1024 = 1032 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(LOGPALETTE) + (DWORD)count * sizeof(PALETTEENTRY));
  LOGPALETTE *log = block ? (LOGPALETTE *)GlobalLock(block) : nullptr;
  if (!log) {
    if (block)
      GlobalFree(block);
    return EDIT_ERR_NOMEM;
  }
  log->palVersion = 0x300;
  log->palNumEntries = (WORD)GetPaletteEntries(d.palette, 0, count, log->palPalEntry);
  HPALETTE copy = CreatePalette(log);
  GlobalUnlock(block);
  GlobalFree(block);
  if (!copy)
    return EDIT_ERR_NOMEM;
  DocSetPalette(made, copy);
  return 1;
}

/* Copies the rows of the work buffer into the new image, shown in the
 * new window as they come; -10 when cancelled. */
short CopyRows(short work, short image, HWND window) {
  short w, h;
  if (BufGetSize(image, &w, &h, nullptr) != 1)
    return EDIT_ERR_INVALID;
  ROWCURSOR in, out;
  short r = BufOpenRows(work, 0, BUF_READ, -1, &in);
  if (r < 1)
    return r;
  r = BufOpenRows(image, 0, BUF_WRITEONLY, -1, &out);
  if (r < 1) {
    BufCloseRows(&in);
    return r;
  }
  // The strides may differ, and the smaller one keeps the copy inside both rows: 300 and 304 give
  // 300.
  WORD bytes = in.stride < out.stride ? in.stride : out.stride;
  bool meter = BufGetInfo(image, 7) > kMeterStrips;
  if (meter)
    ProgressBegin(MAKEINTRESOURCE(IDS_DUPLICATING), h, TRUE);
  FileProgressiveBegin(window, BufGetInfo(image, 0), PROG_TOPDOWN);
  for (short y = 0; r == 1 && y < h; y++) {
    const BYTE *s = BufNextRow(&in);
    LPBYTE t = BufNextRow(&out);
    if (!s || !t) {
      r = EDIT_ERR_INVALID;
      break;
    }
    std::memcpy(t, s, bytes);
    FileProgressiveRow(t, y);
    // Cancelling ends the loop through r, so the closing calls below still run.
    if (meter && ProgressStep(y + 1))
      r = EDIT_ERR_CANCELLED;
  }
  FileProgressiveEnd();
  if (meter)
    ProgressEnd(TRUE);
  BufCloseRows(&out);
  BufCloseRows(&in);
  return r;
}

} // namespace

// Returns the new document's id or a negative code. An adopted buffer is this function's to
// dispose of from the call on: it is freed when no document can be made, and otherwise stays with
// the document, even if that is closed again for want of a palette.
short DuplicateMakeDocument(short doc, short adopted) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d)) {
    if (adopted > 0)
      BufFree(adopted);
    return EDIT_ERR_INVALID;
  }
  HWND view = ViewActiveWindow();
  short type = view ? ViewGetDisplayType(view) : d.type;
  short w, h;
  BufGetSize(d.image, &w, &h, nullptr);
  short bits = type == DOC_GRAY ? 8 : BufGetInfo(d.image, 0);
  short made = adopted > 0 ? DocCreate(adopted, d.xRes, d.yRes, 0, type)
                           : DocCreateWithBuffer(bits, w, h, 1, 4, 0, d.xRes, d.yRes, 0, type);
  if (made < 0) {
    if (adopted > 0)
      BufFree(adopted);
    return made;
  }
  if (type == DOC_INDEXED || type == DOC_INDEXED16) {
    short r = CopyPalette(doc, made);
    if (r < 0) {
      DocClose(made);
      return r;
    }
  }
  return made;
}

void EditDuplicate(void) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  short channel = view ? ViewGetChannel(view) : -1;
  WORKCOPY work{};
  short buffer = 0;
  short r = doc > 0 ? DocWorkBegin(&work, doc, channel, &buffer) : EDIT_ERR_INVALID;
  bool began = r >= 0;
  short adopted = 0;
  // The buffer passes to the new document, so work is stripped of it before DocWorkEnd, which
  // would otherwise still find it listed as its own copy.
  if (began && channel >= 0 && work.ownCopy) {
    adopted = work.work;
    work.ownCopy = 0;
    work.work = 0;
  }
  short made = began ? DuplicateMakeDocument(doc, adopted) : r;
  HWND window = 0;
  if (made > 0) {
    char format[64] = "Untitled - %d", title[80];
    LoadString(AppInstance, IDS_UNTITLED, format, sizeof format);
    wsprintf(title, format, (int)(FileTitleCounter + 1));
    // ViewCreateForDoc is given only a title, so the new document has to be current before the
    // call.
    DocCurrent = made;
    window = ViewCreateForDoc(title);
    if (!window || window == VIEW_QUEUED) {
      r = EDIT_ERR_NOWINDOW;
    } else {
      // Counted only once a window exists, so a failed attempt does not use up a number.
      FileTitleCounter++;
      r = 1;
    }
  } else {
    r = made;
  }
  short image = made > 0 ? DocGetAttr(made, 16) : 0;
  if (r == 1 && !adopted)
    r = CopyRows(buffer, image, window);
  if (r == 1 && window) {
    HWND canvas = (HWND)ViewGetInfo(window, 7);
    if (canvas > 0)
      ValidateRect(canvas, nullptr);
  }
  if (began)
    DocWorkEnd(&work);
  if (r == 1) {
    WORD modified = 1;
    BufTag(image, 1, &modified);
  } else {
    // The document is closed directly only when it has no window; otherwise the window is told to
    // close. A cancelled copy and a missing window bring up no message here.
    if (window && window != VIEW_QUEUED && IsWindow(window))
      SendMessage(window, WM_CLOSE, 0, MAKELONG(0, 1));
    else if (made > 0)
      DocClose(made);
    if (r != EDIT_ERR_CANCELLED && r != EDIT_ERR_NOWINDOW)
      ErrShowCode(AppFrameWindow, r, 0, 0);
  }
  SetCursor(old);
}
