/* The rotate commands: Rotate By Degree (dialog 420, or the level tools'
 * measured angle) on the selection or the whole image, the start of Rotate
 * Freely with its four corner handles, and the rotation of the floating
 * selection into a new floating image and mask that both share. Quarter
 * and half turns are exact; other angles go to the arbitrary engines. */
#include "xformframe.h"

#include "resample.h"

#include "select.h"
#include "selmove.h"

#include "appinstance.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "doc.h"
#include "docrows.h"
#include "frame.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "progress.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"

// Turns selected pixels about the centre of their bounds and keeps the frame, corners and marquee
// in step with the result. The degree command fills XformContext, saves the source or makes a
// floating selection, then hands the packed frame to the turn. The free start only sets up the
// context and draws the frame; the tracker it installs calls the same turn on each release. That
// turn builds a new image and mask first and swaps them into the document only on success, so a
// failure leaves the old buffers in place and resets the frame.
short XformLevelAngle;

namespace {

constexpr WORD IDS_ROTATING = 1078;
constexpr long kQuietPixels = 32768;

// Angles are expected in signed form: 270 matches neither test and would go to the resampling
// engines, while -90 gets the exact turn.
bool Quarter(short a) { return a == 90 || a == -90; }
bool Half(short a) { return a == 180 || a == -180; }

/* The turn of the floating image and its mask into the results. */
short Turn(short result, short floating, short resultMask, short mask, short angle, short quality, short h) {
  // Fills both result and resultMask. h is the height of the result, which sizes the meter.
  XFORMCONTEXT &x = XformContext;
  WORD header[14], maskHeader[14];
  short r = BufGetHeader(floating, header);
  if (r < 0)
    return r;
  const BYTE full = 255, zero = 0;
  if (Quarter(angle) || Half(angle)) {
    x.extent = {0, 0, (short)header[1], (short)header[2]};
    // The meter spans two passes of h rows: the image starts at 0 and the mask at h. Without a
    // mask the second pass is replaced by filling the result mask with 255, since the whole
    // rectangle was selected.
    ProgressBegin(MAKEINTRESOURCE(IDS_ROTATING), 2L * h, TRUE);
    r = Half(angle) ? XformRotateHalf(MAKELONG(floating, result), header, 0)
                    : XformRotateQuarter(result, floating, angle == 90, 0, header);
    if (r > 0 && mask > 0 && (r = BufGetHeader(mask, maskHeader)) >= 0)
      r = Half(angle) ? XformRotateHalf(MAKELONG(mask, resultMask), maskHeader, (WORD)h)
                      : XformRotateQuarter(resultMask, mask, angle == 90, (WORD)h, maskHeader);
    else if (r > 0)
      r = BufFill(resultMask, &full);
    ProgressEnd(TRUE);
    return r;
  }
  // The mask starts at zero so that whatever the engine leaves unwritten, such as the corners
  // around the turned image, stays outside the selection.
  r = BufFill(resultMask, &zero);
  if (r < 0)
    return r;
  return quality == RES_QUALITY_BEST
             ? XformRotateBest(result, floating, resultMask, mask, angle, quality, 0, &x.extent)
             : XformRotateArbitrary(result, floating, resultMask, mask, angle, quality, 0, &x.extent);
}

/* An undo step holds the buffer. */
bool Held(short id) {
  const XFORMCONTEXT &x = XformContext;
  return id == x.savedSelection.floating || id == x.savedSelection.mask || id == x.savedImage;
}

// Puts the frame back to angle 0 after a failed turn. The marquee is rebuilt only if a turn had
// been applied, so x.applied is tested before it is cleared.
void ResetFrame(HWND view) {
  XFORMCONTEXT &x = XformContext;
  if (x.applied)
    MarqueeBuild(view, FALSE);
  x.applied = 0;
  x.frame = XformSelectionRect();
  x.angle = 0;
  XformRotateCorners(&x.startRect, x.points, x.centreX, MAKELONG(0, x.centreY));
  XformCornerAnglesFromPoints();
  XformMarkUndoEmpty();
}

HCURSOR ClassCursors[4];

} // namespace

// A sizing cursor looks the same after half a turn, so the angle is first folded into -90..90. For
// example, 135 becomes -45, which gives class 3. The classes index kShapes in XformClassCursor, so
// both must change together.
short XformCursorClass(short a) {
  if (a > 90)
    a = (short)(a - 180);
  else if (a < -90)
    a = (short)(a + 180);
  if (a >= -22 && a <= 22)
    return 0;
  if (a > 67 || a < -67)
    return 1;
  return a < 0 ? 3 : 2;
}

// Turns that map the rectangle onto itself return it unchanged instead of taking the corners'
// bounds. The centre is halved in integers, so edges 0 and 9 turned by 180 about 4 would land on 8
// and -1, shifting the selection by a pixel.
void XformRotatedBounds(const XFRECT FAR *rect, const XFPOINT FAR *p, XFRECT FAR *out, short angle) {
  const bool square = rect->right - rect->left == rect->bottom - rect->top;
  if (angle == 0 || Half(angle) || (Quarter(angle) && square)) {
    *out = *rect;
    return;
  }
  XFRECT b = {p[0].x, p[0].y, p[0].x, p[0].y};
  for (int i = 1; i < 4; i++) {
    b.left = p[i].x < b.left ? p[i].x : b.left;
    b.top = p[i].y < b.top ? p[i].y : b.top;
    b.right = p[i].x > b.right ? p[i].x : b.right;
    b.bottom = p[i].y > b.bottom ? p[i].y : b.bottom;
  }
  *out = b;
}

void XformCornerAnglesFromPoints(void) {
  XFORMCONTEXT &x = XformContext;
  for (int i = 0; i < 4; i++)
    x.cornerAngle[i] = XformPointAngle(x.centreX, x.centreY, MAKELONG(x.points[i].x, x.points[i].y));
}

// Corners are inclusive and packed as x in the low word and y in the high word. They are read back
// as signed shorts because a turned frame can start left of or above the image.
short XformRotateSelection(HWND view, DWORD bottomRight, DWORD topLeft, short angle, BOOL trim) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  const short status = UiSettings.showStatus;
  const short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d) {
    SetCursor(cursor);
    return RES_ERR_INVALID;
  }
  if (d->floating < 1) {
    short share = BufShareRect(d->image, 0, d->selX, d->selY, d->selWidth, d->selHeight);
    if (share > 0)
      d->floating = share;
  }
  const short floating = d->floating, mask = d->mask, image = d->image, type = d->type, kind = d->selKind;
  const XFRECT old = {d->selX, d->selY, (short)(d->selX + d->selWidth - 1), (short)(d->selY + d->selHeight - 1)};
  DocUnlock(doc);
  short r = floating;
  short result = -1, resultMask = -1, quality = 0, w = 0, h = 0;
  const short left = (short)LOWORD(topLeft), top = (short)HIWORD(topLeft);
  if (floating > 0) {
    const short fw = BufGetInfo(floating, 1), fh = BufGetInfo(floating, 2);
    // Indexed and black-and-white pixels cannot be blended, so they are forced to Fair, as is a
    // source one row high.
    quality = type == DOC_INDEXED || type == DOC_INDEXED16 || type == DOC_BW || fh == 1 ? (short)RES_QUALITY_FAIR
                                                                                         : PrefsBlock.quality;
    // Exact turns take their size from the source, not the frame: 100 x 40 turned by 90 gives 40 x
    // 100. For other angles the cast to short undoes the unsigned LOWORD: left -5 and right -1
    // give 65541, which wraps to 5.
    w = Quarter(angle) ? fh : Half(angle) ? fw : (short)(LOWORD(bottomRight) - left + 1);
    h = Quarter(angle) ? fw : Half(angle) ? fh : (short)(HIWORD(bottomRight) - top + 1);
    result = BufCreate(BufGetInfo(floating, 0), w, h, BufGetInfo(floating, 3), BufGetInfo(floating, 4), 0);
    // If the image could not be made, resultMask carries its error code, so the one test of r
    // below covers both allocations.
    resultMask = result > 0 ? BufCreate(8, w, h, 1, 4, 0) : result;
    r = resultMask;
    if (r > 0) {
      if (quality == RES_QUALITY_FAIR && (long)w * h < kQuietPixels)
        UiSettings.showStatus = 0;
      BufSetKeep(image, 0);
      r = Turn(result, floating, resultMask, mask, angle, quality, h);
    }
  }
  XFRECT now = old;
  if (r < 0) {
    ResetFrame(view);
    if (result > 0)
      BufFree(result);
    if (resultMask > 0)
      BufFree(resultMask);
  } else if ((d = DocLock(doc)) != nullptr) {
    // Buffers recorded in XformContext for undo must outlive the swap; only the document's
    // reference to them is replaced.
    if (d->floating > 0 && !Held(d->floating))
      BufFree(d->floating);
    if (d->mask > 0 && !Held(d->mask))
      BufFree(d->mask);
    WORD modified = 1;
    BufTag(result, 1, &modified);
    d->floating = result;
    d->mask = resultMask;
    d->selX = left, d->selY = top, d->selWidth = w, d->selHeight = h;
    // A rectangle turned by a multiple of 90 is still a rectangle; anything else needs the mask to
    // describe its shape.
    if (!(kind == SEL_KIND_RECT && angle % 90 == 0))
      d->selKind = SEL_KIND_MASK;
    if ((type == DOC_RGB || type == DOC_GRAY || type == DOC_CMYK) && quality != RES_QUALITY_FAIR)
      d->selChanged = 1;
    DocUnlock(doc);
    now = {left, top, (short)(left + w - 1), (short)(top + h - 1)};
    SetRect(&SelectionRect, now.left, now.top, now.right, now.bottom);
    MarqueeBuild(view, trim);
    r = RES_OK;
  }
  // The repaint rectangles have exclusive right and bottom edges, hence the added 1.
  const XFRECT a = {old.left, old.top, (short)(old.right + 1), (short)(old.bottom + 1)};
  const XFRECT b = {now.left, now.top, (short)(now.right + 1), (short)(now.bottom + 1)};
  XformRepaintWithMargin(view, &a, &b);
  SetCursor(cursor);
  if (r < 0 && r != RES_CANCELLED)
    ErrShowCode(view, r, 0, 0);
  UiSettings.showStatus = status;
  return r;
}

// Returns 1 when the dialog is cancelled or no document is active, and also after a turn that
// failed, because the turn reports its own errors.
short XformRotateByDegree(WORD command) {
  XFORMCONTEXT &x = XformContext;
  short angle;
  if (command == XFORM_CMD_ROTDEGREE) {
    if (DlgRunModal(AppInstance, XFORM_DLG_ROTATE, AppFrameWindow, (DLGPROC)XformRotateDlgProc) != IDOK)
      return 1;
    angle = XformRotateSignedAngle(&XformRotateChoice);
  } else
    angle = XformLevelAngle;
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d))
    return 1;
  const bool whole = d.mask <= 0;
  const XFRECT bounds = whole ? XFRECT{0, 0, BufGetInfo(d.image, 1), BufGetInfo(d.image, 2)} : XformSelectionRect();
  x.doc = ViewGetDocId(view);
  x.view = view;
  x.state = XFORM_ROTATE_DEGREE;
  x.startRect = x.frame = bounds;
  x.centreX = (short)((bounds.left + bounds.right) / 2);
  x.centreY = (short)((bounds.top + bounds.bottom) / 2);
  x.angle = angle;
  XformRotateCorners(&bounds, x.points, x.centreX, MAKELONG(angle, x.centreY));
  XformFrameFromCorners();
  if (UndoRec.state != UNDO_DISABLED) {
    short r = XformSaveSource();
    if (r < 0) {
      ErrShowCode(view, r, 0, 0);
      return 0;
    }
  } else {
    // With undo disabled nothing is saved. The ids are set to -1 so that Held matches no live
    // buffer and the old ones are freed by the turn.
    x.savedImage = x.savedSelection.mask = x.savedSelection.floating = -1;
    if (!whole) {
      short r = FloatMakeFromSelection(view);
      if (r < 0)
        return r;
    }
  }
  // Set before the turn because ResetFrame reads it on failure, and clears it again.
  x.applied = 1;
  const XFRECT &f = x.frame;
  if (whole)
    XformRotateImage(view, MAKELONG(f.right, f.bottom), MAKELONG(f.left, f.top), angle);
  else
    XformRotateSelection(view, MAKELONG(f.right, f.bottom), MAKELONG(f.left, f.top), angle, TRUE);
  return 1;
}

short XformBeginFreeRotate(void) {
  XFORMCONTEXT &x = XformContext;
  for (int i = 0; i < 8; i++)
    x.handleEnabled[i] = i < 4;
  x.applied = 0;
  HWND view = ViewActiveWindow();
  if (!view)
    return 1;
  x.view = view;
  x.doc = ViewGetDocId(view);
  x.imageWidth = ViewGetInfo(view, 1);
  x.imageHeight = ViewGetInfo(view, 2);
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  // Pending painting is finished before the frame is drawn. The frame is erased by toggling it
  // again, so a late paint over it would leave the toggles out of step.
  UpdateWindow(canvas);
  x.tracker = XformRotateTracker;
  x.active = 1;
  x.state = XFORM_ROTATE_FREE;
  x.frame = x.startRect = XformSelectionRect();
  x.centreX = (short)((x.startRect.left + x.startRect.right) / 2);
  x.centreY = (short)((x.startRect.top + x.startRect.bottom) / 2);
  x.angle = x.savedAngle = 0;
  XformRotateCorners(&x.startRect, x.points, x.centreX, MAKELONG(0, x.centreY));
  XformCornerAnglesFromPoints();
  for (int i = 0; i < 4; i++) {
    x.savedPoints[i] = x.points[i];
    x.savedCornerAngle[i] = x.cornerAngle[i];
    x.handleCursor[i] = XformClassCursor(x.cornerAngle[i]);
  }
  XformToggleFrame(canvas, nullptr);
  return 1;
}

// Each cursor is loaded on first use and kept. These are shared system cursors, so they are not
// destroyed.
HCURSOR XformClassCursor(short angle) {
  static const LPCSTR kShapes[4] = {IDC_SIZENS, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENWSE};
  const short k = XformCursorClass(angle);
  if (!ClassCursors[k])
    ClassCursors[k] = LoadCursor(0, kShapes[k]);
  return ClassCursors[k];
}
