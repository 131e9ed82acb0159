/* Copy and Cut with the program's own clipboard, and Define Pattern: the
 * selection's mask and image part become the clipboard or pattern record.
 * The new content is made completely before the old is let go, so a copy
 * that fails leaves the earlier content in place. */
#include "clip.h"

#include "bufstore.h"
#include "doc.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"


namespace {

/* The selection of the view's document as new content: a copy of the mask
 * and of the floating image, or the selection rectangle of the image shared
 * copy-on-write; -52 without a selection. */
short MakeContent(HWND view, CLIPRECORD *out) {
  short doc = view ? ViewGetDocId(view) : 0;
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return -52;
  DOCRECORD copy = *d;
  DocUnlock(doc);
  if (copy.mask <= 0)
    return -52;
  short mask = BufCopy(0, copy.mask, 0);
  if (mask <= 0)
    return mask < 0 ? mask : -1;
  short image = copy.floating > 0 ? BufCopy(0, copy.floating, 0)
                                  : BufShareRect(copy.image, 0, copy.selX, copy.selY, copy.selWidth, copy.selHeight);
  short r = image > 0 ? ClipRecordFromDoc(out, &copy, image, mask) : (image < 0 ? image : -1);
  if (r != 1) {
    if (image > 0)
      BufFree(image);
    BufFree(mask);
  }
  return r;
}

} // namespace

short ClipCopySelection(HWND view) {
  CLIPRECORD made{};
  short r = MakeContent(view, &made);
  if (r != 1)
    return r;
  ClipRecordFree(&ClipBoard, TRUE);
  ClipBoard = made;
  return 1;
}

short ClipDefinePattern(void) {
  CLIPRECORD made{};
  short r = MakeContent(ViewActiveWindow(), &made);
  if (r == -52)
    return r;
  if (r != 1) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return r;
  }
  ClipRecordFree(&ClipPattern, FALSE);
  ClipPattern = made;
  ClipPatternChanged = TRUE;
  return 1;
}
