/* Image > Resize > Resize: dialog 421 gives the selection a new size in
 * any unit, and the frame resizes it (one undo step, "Resize"). */
#include "convert.h"
#include "xformframe.h"

#include "select.h"
#include "selmove.h"

#include "appinstance.h"
#include "doc.h"
#include "docrows.h"
#include "dlgrun.h"
#include "frame.h"
#include "msgbox.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

namespace {

// Takes the active view's selection through a modal dialog and hands its new bounds to XformApply.
// The shared XformContext is filled before the dialog opens. After OK the source is either floated
// directly, when undo is disabled, or saved by XformSaveSource; a failure in either ends the
// command before anything is applied.
const int kDlgResize = 421;

} // namespace

short XformResizeCommand(void) {
  XFORMCONTEXT &x = XformContext;
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d) || d.mask <= 0)
    return 1;
  x.state = XFORM_RESIZE_DIALOG;
  x.doc = ViewGetDocId(view);
  x.view = view;
  x.imageWidth = ViewGetInfo(view, 1);
  x.imageHeight = ViewGetInfo(view, 2);
  UpdateWindow((HWND)ViewGetInfo(view, 7));
  XformSizeResult.selection = TRUE;
  const int run = DlgRunModal(AppInstance, kDlgResize, AppFrameWindow, (DLGPROC)XformSizeDlgProc);
  XformSizeResult.selection = FALSE;
  if (run != IDOK)
    return 1;
  if (UndoRec.state == UNDO_DISABLED) {
    x.savedImage = x.savedSelection.mask = x.savedSelection.floating = -1;
    const short r = FloatMakeFromSelection(view);
    if (r < 0)
      return r;
  } else {
    const short r = XformSaveSource();
    if (r < 0) {
      ErrShowCode(view, r, 0, 0);
      return 0;
    }
  }
  x.applied = 1;
  const short left = d.selX, top = d.selY;
  // The corners passed are inclusive, hence the - 1: a selection starting at column 10 and resized
  // to a width of 50 ends at column 59.
  XformApply(view, left, top, (short)(left + (short)ResizeSettings.width - 1),
             (short)(top + (short)ResizeSettings.height - 1));
  return 1;
}
