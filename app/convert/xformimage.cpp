/* Rotation of a whole image: the quarter and half turns exactly, any
 * other angle into a destination of the turned frame's size filled with
 * the background colour; on success the result becomes the document's
 * image and the views follow its new size. */
#include "resample.h"
#include "edit.h"
#include "xform.h"

#include "doc.h"
#include "clone.h"
#include "docstandins.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "progress.h"
#include "standins.h"
#include "status.h"
#include "undo.h"
#include "view.h"
#include "viewactive.h"
#include "zoom.h"
#include "zoomcmd.h"

namespace {

short Turn(short dest, short image, short angle, short quality, const WORD *header) {
  if (angle == 90 || angle == -90 || angle == 180 || angle == -180) {
    // The exact turns have no extent parameter, so the source size is stored here; the engines for
    // other angles receive a pointer to extent instead.
    XformContext.extent = {0, 0, (short)header[1], (short)header[2]};
    bool half = angle == 180 || angle == -180;
    ProgressBegin(MAKEINTRESOURCE(1078), BufGetInfo(dest, 2), TRUE);
    // XformRotateHalf takes both ids in one DWORD, the source in the low word and the destination
    // in the high word.
    short r = half ? XformRotateHalf(MAKELONG(image, dest), header, 0)
                   : XformRotateQuarter(dest, image, angle == 90, 0, header);
    ProgressEnd(TRUE);
    return r;
  }
  return quality == RES_QUALITY_BEST ? XformRotateBest(dest, image, 0, 0, angle, quality, 0, &XformContext.extent)
                                     : XformRotateArbitrary(dest, image, 0, 0, angle, quality, 0, &XformContext.extent);
}

} // namespace

// The corners are packed with x in the low word and y in the high word, and matter only for angles
// other than quarter and half turns.
short XformRotateImage(HWND view, DWORD bottomRight, DWORD topLeft, short angle) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short doc = ViewGetDocId(view);
  short image = DocGetAttr(doc, 16), type = DocGetAttr(doc, 35);
  WORD header[14];
  short r = BufGetHeader(image, header);
  if (r < 0) {
    SetCursor(old);
    return r;
  }
  // Blending palette indexes would give unrelated colours, so indexed and black-and-white images
  // use FAIR whatever the preference; so does an image one row high.
  short quality = type == DOC_INDEXED || type == DOC_INDEXED16 || type == DOC_BW || header[2] == 1
                      ? RES_QUALITY_FAIR
                      : PrefsBlock.quality;
  bool half = angle == 180 || angle == -180, quarter = angle == 90 || angle == -90;
  short dest;
  if (half || quarter) {
    // A quarter turn swaps the sides: a source of 300 x 200 needs a destination of 200 x 300.
    short w = (short)header[1], h = (short)header[2];
    dest = BufCreate((short)header[0], quarter ? h : w, quarter ? w : h, (short)header[3], (short)header[4], 0);
  } else {
    // The corners are inclusive, so 0 to 99 makes 100 pixels.
    short w = (short)(LOWORD(bottomRight) - LOWORD(topLeft) + 1), h = (short)(HIWORD(bottomRight) - HIWORD(topLeft) + 1);
    dest = FillMakeColorImage(TRUE, image, FALSE, w, h);
  }
  r = dest > 0 ? Turn(dest, image, angle, quality, header) : dest;
  if (r < 0) {
    // No transform took place, so the undo step is withdrawn. A disabled state must stay disabled,
    // so there only the saved flag is cleared.
    XformContext.applied = 0;
    if (UndoRec.state == UNDO_DISABLED)
      UndoRec.saved = 0;
    else
      UndoRec.state = UNDO_EMPTY;
    if (dest > 0)
      BufFree(dest);
    SetCursor(old);
    // Cancelling is the user's own choice and shows no message.
    if (r != RES_CANCELLED)
      ErrShowCode(view, r, 0, 0);
    return r;
  }
  if (UndoRec.state == UNDO_DISABLED)
    BufFree(image);
  WORD modified = 1;
  BufTag(dest, 1, &modified);
  if (LPDOCRECORD d = DocLock(doc)) {
    d->image = dest;
    DocUnlock(doc);
  }
  // The document already has its new image here, so the views are reset to the new size and not
  // the old.
  DocUnlinkViews(doc);
  CloneStopForImage(doc);
  ViewResetForDoc(view);
  StatusSetResolution(view, 0);
  if (!ViewActiveIsMaximised()) {
    ViewZoomToFit(view);
    short low, high;
    ZoomUpdateControls(&low, &high);
  }
  SetCursor(old);
  return RES_OK;
}
