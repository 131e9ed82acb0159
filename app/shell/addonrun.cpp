/* Running an add-on command: the library is loaded again from its path,
 * its procedure found by ordinal and given a source image (the floating
 * image, the whole image, or a floating copy of the selection rectangle)
 * and an output buffer of the same form; an output it fills replaces the
 * image or the floating image as an undoable step.
 *
 * The undoable step begins only once the procedure answered that the
 * output holds its result, so that a procedure answering 0 leaves the
 * image, the selection and the last Undo as they were. */
#include "addon.h"

#include "edit.h"
#include "appstate.h"
#include "frame.h"
#include "msgbox.h"
#include "standins.h"

#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "docstandins.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

namespace {

constexpr short kErrTooLarge = -29;
constexpr short kMaxRows = 16384;
constexpr WORD kStampKeepFloating = 32772; /* stamp, keep floating, no repaint */

/* The item's path and ordinal; FALSE when the index is no item. */
BOOL ItemOf(short index, LPSTR path, WORD *ordinal) {
  if (index < 0 || index >= AddonState.itemCount)
    return FALSE;
  const ADDONITEM *items = (const ADDONITEM *)GlobalLock(AddonState.items);
  LPCSTR paths = (LPCSTR)GlobalLock(AddonState.paths);
  BOOL ok = items && paths && items[index].pathIndex >= 0 && items[index].pathIndex < AddonState.pathCount;
  if (ok) {
    *ordinal = items[index].ordinal;
    lstrcpyn(path, paths + (size_t)items[index].pathIndex * ADDON_PATH_BYTES, ADDON_PATH_BYTES);
  }
  if (items)
    GlobalUnlock(AddonState.items);
  if (paths)
    GlobalUnlock(AddonState.paths);
  return ok;
}

/* The source buffer of the run; *made is set when it is a copy of the
 * selection rectangle that just became the floating image. */
short TakeSource(short doc, BOOL *made) {
  *made = FALSE;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  DOCRECORD rec = *d;
  DocUnlock(doc);
  if (rec.floating > 0 && rec.mask > 0)
    return rec.floating;
  if (rec.mask <= 0)
    return rec.image;
  short copy = BufShareRect(rec.image, 0, rec.selX, rec.selY, rec.selWidth, rec.selHeight);
  if (copy < 0)
    return copy;
  d = DocLock(doc);
  if (!d) {
    BufFree(copy);
    return DOC_ERR_INVALID;
  }
  d->floating = copy;
  DocUnlock(doc);
  *made = TRUE;
  return copy;
}

void DropMadeSource(short doc, short source) {
  LPDOCRECORD d = DocLock(doc);
  if (d && d->floating == source)
    d->floating = -1;
  if (d)
    DocUnlock(doc);
  BufFree(source);
}

short OutputLike(short source) {
  if (BufGetInfo(source, 2) >= kMaxRows)
    return kErrTooLarge;
  return BufCreate(BufGetInfo(source, 0), BufGetInfo(source, 1), BufGetInfo(source, 2), BufGetInfo(source, 3),
                   BufGetInfo(source, 4), 0);
}

/* Gives the procedure its images; 1 when its output replaced the image. */
short RunOn(HWND frame, ADDONPROC proc, HWND view) {
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  DOCRECORD rec = *d;
  DocUnlock(doc);
  if (rec.floating > 0 && !rec.floatingLifted && FloatCommitAndRepaint(view, kStampKeepFloating) < 1)
    return 0;
  BOOL made;
  short source = TakeSource(doc, &made);
  if (source < 0)
    return source;
  short output = OutputLike(source);
  if (output < 0) {
    if (made)
      DropMadeSource(doc, source);
    return output;
  }
  DWORD fg = 0, bg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  ColorAccessFgBg(COLOR_GET_BG, &bg);
  short type = rec.type == DOC_INDEXED16 ? DOC_INDEXED : rec.type;
  ModuleBusy = TRUE;
  short answer = proc(frame, type, output, source, fg, bg);
  ModuleBusy = FALSE;
  if (!answer) {
    BufFree(output);
    if (made)
      DropMadeSource(doc, source);
    return 1;
  }
  DocUndoSetState(UNDO_OP_BEGIN);
  EditReplaceImage(output, FrameState.currentCommand);
  return 1;
}

} // namespace

LRESULT CmdRunAddon(HWND frame, short index) {
  char path[ADDON_PATH_BYTES];
  WORD ordinal = 0;
  HWND view = ViewActiveWindow();
  if (!view || !ItemOf(index, path, &ordinal)) {
    ErrShowCode(frame, ADDON_ERR_NOITEM, 0, 0);
    return 0;
  }
  HINSTANCE lib = LoadLibrary(path);
  if (lib < HINSTANCE_ERROR) {
    ErrShowCode(frame, ADDON_ERR_NOTLOADED, 0, 0);
    return 0;
  }
  ADDONPROC proc = (ADDONPROC)GetProcAddress(lib, MAKEINTRESOURCE(ordinal));
  short r = proc ? RunOn(frame, proc, view) : (short)ADDON_ERR_NOPROC;
  FreeLibrary(lib);
  if (r < 0)
    ErrShowCode(frame, r, 0, 0);
  return 0;
}
