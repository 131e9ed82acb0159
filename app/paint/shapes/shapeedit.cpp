/* Runs the brush-shape editor: from a brush page's "&Edit Shape...", from
 * the "&Edit..." button of Change Brush Shape, and the run itself, which
 * registers the editor's window class around dialog 465. */
#include "shapeedit.h"

#include "brushpage.h"
#include "paint.h"
#include "ribbon.h"
#include "shapedb.h"
#include "shapedlg.h"
#include "stroke.h"
#include "toolopts.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "msgbox.h"

namespace {

constexpr WORD kHelpContext = 45071;
constexpr short kErrResources = -64;
constexpr int kCustomButton = 38, kWidthField = 71, kHeightField = 72;

ShapeEditStateRec &E = ShapeEditState;

// An image handle counts only when positive. The default shape fetched here stays in
// ToolShapeImage, so later calls return at once.
BOOL EnsureCustomShape(void) {
  if (ToolShapeImage <= 0) {
    short made = ShapeGetDefaultCustom();
    if (made > 0)
      ToolShapeImage = made;
  }
  return ToolShapeImage > 0;
}

BOOL RegisterEditorClass(void) {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WNDPROCSHAPEEDIT;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = SHAPEEDIT_CLASS;
  return RegisterClass(&wc) != 0;
}

} // namespace

// The editor works on a resampled copy in E.image. ToolShapeImage is replaced only after result 1,
// and any other outcome frees the copy and leaves the custom shape as it was.
short ShapeEditRun(short width, short height) {
  E.oldWidth = width;
  E.oldHeight = height;
  if (!EnsureCustomShape())
    return 0;
  short image = BufCreateTemp(8, width, height, 1, 1, 0);
  if (image <= 0)
    return 0;
  if (ShapeResampleInto(ToolShapeImage, image) < 0) {
    BufFree(image);
    return 0;
  }
  // The class must exist before the dialog runs, because WM_INITDIALOG creates a child window of
  // it.
  if (!RegisterEditorClass()) {
    BufFree(image);
    ErrShowCode(AppFrameWindow, kErrResources, 0, 0);
    return 0;
  }
  // This must be set before the dialog opens: its setup measures E.image to place the grid, and
  // the child's WM_CREATE locks the image's strip.
  E.image = image;
  const WORD help = HelpContext;
  HelpContext = kHelpContext;
  const int result = DlgRunModal(AppInstance, IDD_SHAPEEDIT, AppFrameWindow, ShapeEditDlgProc);
  HelpContext = help;
  UnregisterClass(SHAPEEDIT_CLASS, AppInstance);
  // New and Load in the dialog free E.image and put another image there, so the handle created
  // above may no longer exist. From here the edited image is owned by this function alone.
  image = E.image;
  E.image = 0;
  if (result != 1) {
    BufFree(image);
    return 0;
  }
  if (ToolShapeImage > 0)
    BufFree(ToolShapeImage);
  ToolShapeImage = image;
  ShapeCustomChanged = TRUE;
  return 1;
}

short ShapeEditForPage(HWND dialog, int previewButton, short FAR *width, short FAR *height, short FAR *shape) {
  EnsureCustomShape();
  const short w = *width, h = *height;
  HWND preview = GetDlgItem(dialog, previewButton);
  if (preview)
    UpdateWindow(preview);
  short aside = 0, codeWas = ToolShapeCode;
  BOOL remembered = FALSE;
  const short kind = (short)(ToolShapeCode & SHAPE_CODE_MASK);
  // ShapeEditRun takes its start shape from ToolShapeImage, so a standard brush is first made into
  // an image and put there, while the user's custom shape waits in aside.
  if (kind != SHAPE_CODE_CUSTOM) {
    remembered = TRUE;
    short made = ShapeMakeImage(kind, w, h);
    if (made < 0)
      return made;
    ToolShapeCode = SHAPE_CODE_CUSTOM;
    aside = ToolShapeImage;
    ToolShapeImage = made;
  }
  const short r = ShapeEditRun(w, h);
  if (r == 1) {
    // ShapeEditRun has already freed the start image and installed the edited one, so only the
    // custom shape set aside is left to free.
    if (aside > 0)
      BufFree(aside);
    if (preview)
      InvalidateRect(preview, nullptr, FALSE);
    // The size is read from the image because New or Load may have changed it from the w and h
    // passed in.
    short nw = 0, nh = 0;
    BufGetSize(ToolShapeImage, &nw, &nh, nullptr);
    *width = nw;
    *height = nh;
    /* The page repaints what the dialog left first, so that the fields
     * show their new text over it. */
    UpdateWindow(dialog);
    BrushPageShowSize(dialog, nw, nh);
    *shape = (short)(SHAPE_CODE_CUSTOM | (*shape & SHAPE_LOCKED));
    return 1;
  }
  // Without OK the start image is still in ToolShapeImage. It is freed before the custom shape
  // goes back.
  if (aside > 0) {
    BufFree(ToolShapeImage);
    ToolShapeImage = aside;
  }
  if (remembered)
    ToolShapeCode = codeWas;
  return 0;
}

short ShapeEditForDialog(HWND dialog) {
  ShapeDialogStateRec &S = ShapeDialog;
  short made = ShapeMakeImage(S.kind, S.width, S.height);
  if (made < 0) {
    ErrShowCode(AppFrameWindow, made, 0, 0);
    return made;
  }
  const short previous = ToolShapeImage;
  ToolShapeImage = made;
  // Both Cancel and a failed run leave the start image in place, so one path frees it and restores
  // the previous handle.
  if (ShapeEditRun(S.width, S.height) != 1) {
    BufFree(ToolShapeImage);
    ToolShapeImage = previous;
    return 0;
  }
  if (previous > 0)
    BufFree(previous);
  // This imitates a click on the custom button, so that the dialog's own handler makes the switch.
  // The size is written afterwards and so has the last word.
  SendMessage(dialog, WM_COMMAND, kCustomButton, MAKELONG(GetDlgItem(dialog, kCustomButton), BN_CLICKED));
  short w = 0, h = 0;
  BufGetSize(ToolShapeImage, &w, &h, nullptr);
  // Writing an edit field sends EN_CHANGE to the dialog, so the guard is up while both fields are
  // set.
  RibbonEchoGuard = TRUE;
  SetDlgItemInt(dialog, kWidthField, (UINT)w, FALSE);
  SetDlgItemInt(dialog, kHeightField, (UINT)h, FALSE);
  RibbonEchoGuard = FALSE;
  S.width = w;
  S.height = h;
  ShapeCustomChanged = TRUE;
  InvalidateRect(dialog, nullptr, FALSE);
  return 1;
}
