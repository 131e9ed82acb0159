/* The size dialogs and Image > Resample. One procedure serves dialog 422
 * "Resample" (the whole image: a new pixel size in any unit, percent
 * included, and resolution, in place or as a new image; a new resolution
 * alone changes only the resolution) and the selection's sizes: 421
 * "Resize", 767 "Size Selection" and 768 "Size Marquee", whose result is
 * kept in pixels in ResizeSettings and XformSizeResult. */
#include "convert.h"

#include "appinstance.h"
#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "files.h"
#include "msgbox.h"
#include "resample.h"
#include "undo.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"
#include "xformframe.h"

#include <initializer_list>

// The dialog procedure copies the settings into gWork and the start size, type and resolution into
// gCtx, and lets the user edit them in the current unit. On OK, Check turns the edits into whole
// pixels, and only a passed check copies gWork back to the settings. XformResampleCommand then
// acts on ResampleSettings and ResampleMode: it changes the resolution alone, opens a new
// document, or puts a new buffer into the old one. In that last case the replaced buffers move to
// gUndo, a single static record, so it holds one resample at a time.
ResizeSettingsRec ResampleSettings = {0, 0, 72, 0, 0, 1, 0, 43};
ResizeSettingsRec ResizeSettings = {0, 0, 72, 0, 0, 1, 0, 43};
XformSizeResultRecord XformSizeResult;
short ResampleMode;

namespace {

const int kDlgResample = 422;
const WORD kCmdResample = 8298;
const UINT kIdsUntitled = 6;
enum { kWidth = 71, kHeight = 72, kRes = 73, kUnit = 81, kKeep = 36, kNew = 39, kStartW = 31, kStartH = 32,
       kMsgInvalid = 2003, kMsgUnchanged = 556 };
const float kPercent = 0.01f;

struct SizeContext {
  short W, H, type;
  float R;
  // The unit in use when the dialog opened. Close puts it back, so a unit picked in the dialog
  // does not outlast it.
  short savedUnit;
  // Set while the code itself writes an edit. The EN_CHANGE this raises would otherwise make
  // Follow rewrite the side just typed.
  bool guard;
  bool image; /* dialog 422: the whole image and its resolution */
} gCtx;
ResizeSettingsRec gWork;

// Percent is worked out here because it depends on the start side: 50 percent of 640 is 320
// pixels. The result is not rounded; Check does that.
float ToPixels(float v, short start) {
  if (UnitsCurrent() == UNIT_PERCENT)
    return v * kPercent * start;
  float px = 0;
  UnitsToPixels(gCtx.R, v, &px);
  return px;
}

// The inverse of ToPixels. Init raises both start sides to at least 1, so the division by start
// has a nonzero divisor.
float FromPixels(float px, short start) {
  if (UnitsCurrent() == UNIT_PERCENT)
    return px * 100.0f / start;
  float v = 0;
  UnitsFromPixels(gCtx.R, px, &v);
  return v;
}

void Show(HWND dialog, int item, float v) {
  gCtx.guard = true;
  DlgSetItemUnits(dialog, item, v);
  gCtx.guard = false;
}

/* Dialog 422 runs in the resample state; the others size the selection. */
bool SizesImage(void) { return XformContext.state == XFORM_RESAMPLE && !XformSizeResult.selection; }

void Init(HWND dialog) {
  gCtx.image = SizesImage();
  gWork = gCtx.image ? ResampleSettings : ResizeSettings;
  HWND view = ViewActiveWindow();
  DOCRECORD d{};
  DocCopyRecord(view ? ViewGetDocId(view) : 0, &d);
  // Without a mask the selection dialogs also start from the whole image's size.
  gCtx.W = gCtx.image || d.mask <= 0 ? BufGetInfo(d.image, 1) : d.selWidth;
  gCtx.H = gCtx.image || d.mask <= 0 ? BufGetInfo(d.image, 2) : d.selHeight;
  if (gCtx.W < 1)
    gCtx.W = 1;
  if (gCtx.H < 1)
    gCtx.H = 1;
  gCtx.type = d.type == DOC_INDEXED16 ? DOC_INDEXED : d.type;
  gCtx.R = d.xRes > 0 ? d.xRes : 72;
  gCtx.savedUnit = UnitsCurrent();
  UnitsRelativeImage = 1;
  DlgFillUnitCombo(dialog, kUnit, gCtx.savedUnit);
  DlgSetItemUnitText(dialog, kStartW, (float)gCtx.W, 0);
  DlgSetItemUnitText(dialog, kStartH, (float)gCtx.H, 0);
  // Each side is its own start, so in percent both edits open at 100.
  Show(dialog, kWidth, FromPixels(gCtx.W, gCtx.W));
  Show(dialog, kHeight, FromPixels(gCtx.H, gCtx.H));
  UnitsSetSizeLimits(dialog, gCtx.R, gCtx.type, gWork.keepAspect, 121, 122);
  CheckDlgButton(dialog, kKeep, gWork.keepAspect);
  if (gCtx.image) {
    gCtx.guard = true;
    DlgSetItemFloat(dialog, kRes, gCtx.R);
    gCtx.guard = false;
    UnitsSetResLimits(dialog, 123);
    CheckDlgButton(dialog, kNew, gWork.createNew);
  }
  WndCenterPopup(dialog, 1);
}

/* Keep Aspect: the other side follows the one typed. */
void Follow(HWND dialog, int typed) {
  if (gCtx.guard || !IsDlgButtonChecked(dialog, kKeep))
    return;
  float v = 0;
  // An empty, unreadable or zero edit is normal in the middle of typing, so the other side just
  // stays as it is.
  if (!DlgGetItemFloat(dialog, typed, &v) || v <= 0)
    return;
  bool percent = UnitsCurrent() == UNIT_PERCENT;
  // A percentage is the same for both sides and is copied. Other units go through pixels and the
  // start proportions: for 640 by 480, a width of 320 pixels gives 320 * 480 / 640 = 240.
  float other = percent ? v
                : typed == kWidth ? FromPixels(ToPixels(v, gCtx.W) * gCtx.H / gCtx.W, gCtx.H)
                                  : FromPixels(ToPixels(v, gCtx.H) * gCtx.W / gCtx.H, gCtx.W);
  Show(dialog, typed == kWidth ? kHeight : kWidth, other);
}

// On failure the message comes first, then the focus returns to the bad edit with its text
// selected, ready to be typed over.
BOOL Read(HWND dialog, int item, float *v) {
  if (DlgGetItemFloat(dialog, item, v) && *v > 0)
    return TRUE;
  MsgBoxById(dialog, kMsgInvalid, 0, 0);
  SetFocus(GetDlgItem(dialog, item));
  SendDlgItemMessage(dialog, item, EM_SETSEL, 0, MAKELONG(0, -1));
  return FALSE;
}

// Returns FALSE to keep the dialog open, TRUE to accept, and 2 to close it as if cancelled. The
// tests short-circuit, so Read reports only the first bad edit.
BOOL Check(HWND dialog) {
  float w, h, r = gCtx.R;
  if (!Read(dialog, kWidth, &w) || !Read(dialog, kHeight, &h) || (gCtx.image && !Read(dialog, kRes, &r)))
    return FALSE;
  if (!UnitsCheckWidth(w, dialog, kWidth) || !UnitsCheckHeight(h, dialog, kHeight) ||
      (gCtx.image && !UnitsCheckResolution(r, dialog, kRes)))
    return FALSE;
  // Adding 0.5 before the cut to long rounds to the nearest pixel: 319.6 becomes 320. Anything
  // that would come to 0 is raised to 1.
  float pw = ToPixels(w, gCtx.W) + 0.5f, ph = ToPixels(h, gCtx.H) + 0.5f;
  gWork.width = pw < 1 ? 1 : (float)(long)pw;
  gWork.height = ph < 1 ? 1 : (float)(long)ph;
  gWork.resolution = r;
  gWork.keepAspect = (short)IsDlgButtonChecked(dialog, kKeep);
  // The selection dialogs end here, with the size also in XformSizeResult and ResampleMode left
  // alone.
  if (!gCtx.image) {
    XformSizeResult.width = gWork.width;
    XformSizeResult.height = gWork.height;
    return TRUE;
  }
  gWork.createNew = (short)IsDlgButtonChecked(dialog, kNew);
  bool sameSize = (short)gWork.width == gCtx.W && (short)gWork.height == gCtx.H;
  // Resolutions are compared as whole numbers, so 72.4 against 72 counts as unchanged. Yes leaves
  // the dialog without doing anything; any other answer returns to it.
  if (sameSize && (long)r == (long)gCtx.R)
    return MsgBoxById(dialog, kMsgUnchanged, 0, 0) == IDYES ? 2 : FALSE;
  // 1 means the pixels must be resampled, 2 an unchanged copy in a new image with another
  // resolution, and 3 a new resolution in place, which needs no new buffer.
  ResampleMode = !sameSize ? 1 : gWork.createNew ? 2 : 3;
  return TRUE;
}

// The unit and UnitsRelativeImage are shared with other code, so both OK and Cancel must leave
// through here.
void Close(HWND dialog, int result) {
  UnitsSetUnit(gCtx.savedUnit);
  UnitsRelativeImage = 0;
  EndDialog(dialog, result);
}

/* The image before an in-place resample, for Undo. */
struct ResampleUndo {
  short doc, image, mask, floating, selKind;
  short selX, selY, selWidth, selHeight;
  float xRes, yRes;
} gUndo;

// Exchanges the document's buffers, selection and resolution with gUndo. A second call brings back
// the first state, so the same function serves undo and redo.
void SwapState(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  ResampleUndo now{doc, d->image, d->mask, d->floating, d->selKind, d->selX, d->selY, d->selWidth, d->selHeight,
                   d->xRes, d->yRes};
  d->image = gUndo.image, d->mask = gUndo.mask, d->floating = gUndo.floating, d->selKind = gUndo.selKind;
  d->selX = gUndo.selX, d->selY = gUndo.selY, d->selWidth = gUndo.selWidth, d->selHeight = gUndo.selHeight;
  d->xRes = gUndo.xRes, d->yRes = gUndo.yRes;
  DocUnlock(doc);
  gUndo = now;
}

// Here record->saved is only a flag; the buffer ids are in gUndo. Any message but discard swaps
// the states.
short CALLBACK ResampleUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (!record->saved)
    return 0;
  if (message == UNDO_MSG_DISCARD) {
    // gUndo holds whichever state is not on show: the old buffers before an undo, the resampled
    // image after it. Ids of 0 or below stand for no buffer.
    for (short id : {gUndo.image, gUndo.mask, gUndo.floating})
      if (id > 0)
        BufFree(id);
    gUndo = {};
    record->saved = 0;
    return 1;
  }
  SwapState(record->docId);
  if (HWND view = ViewActiveWindow())
    ViewResetForDoc(view);
  return 1;
}

} // namespace

BOOL CALLBACK XformSizeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    Init(dialog);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case kWidth:
    case kHeight:
      if (HIWORD(lParam) == EN_CHANGE)
        Follow(dialog, LOWORD(wParam));
      return TRUE;
    case kUnit:
      if (HIWORD(lParam) == CBN_SELCHANGE) {
        float w = 0, h = 0;
        // The edits must be read before UnitsSetUnit, while their numbers still mean the old unit.
        // An unreadable edit falls back to the start size. At 72 per inch, 2 inches become 144
        // pixels and are then shown as 5.08 cm.
        bool okW = DlgGetItemFloat(dialog, kWidth, &w), okH = DlgGetItemFloat(dialog, kHeight, &h);
        float pw = okW ? ToPixels(w, gCtx.W) : gCtx.W, ph = okH ? ToPixels(h, gCtx.H) : gCtx.H;
        UnitsSetUnit((short)SendDlgItemMessage(dialog, kUnit, CB_GETCURSEL, 0, 0));
        Show(dialog, kWidth, FromPixels(pw, gCtx.W));
        Show(dialog, kHeight, FromPixels(ph, gCtx.H));
        UnitsSetSizeLimits(dialog, gCtx.R, gCtx.type, IsDlgButtonChecked(dialog, kKeep), 121, 122);
      }
      return TRUE;
    case kKeep:
      // Turning the option on adapts the height to the width at once.
      if (IsDlgButtonChecked(dialog, kKeep))
        Follow(dialog, kWidth);
      return TRUE;
    case IDOK: {
      BOOL r = Check(dialog);
      // The user agreed that nothing changes, so the dialog closes as cancelled and gWork is not
      // stored.
      if (r == 2)
        Close(dialog, IDCANCEL);
      else if (r) {
        (gCtx.image ? ResampleSettings : ResizeSettings) = gWork;
        Close(dialog, IDOK);
      }
      return TRUE;
    }
    case IDCANCEL:
      Close(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
    }
  default:
    return FALSE;
  }
}

short XformSetResolution(HWND view, float resolution) {
  if (resolution < 1.0f)
    resolution = 1.0f;
  short doc = ViewGetDocId(view);
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  // The old resolution and the image id are taken while the record is locked, because both are
  // used after DocUnlock.
  float old = d->xRes;
  d->xRes = d->yRes = resolution;
  short image = d->image;
  DocUnlock(doc);
  if (old != resolution)
    ViewResolutionChanged(old, resolution);
  WORD tag = 1;
  BufTag(image, 1, &tag);
  return 1;
}

// Makes an empty document of the same type and returns its id or a negative error. Indexed types
// also get a palette of their own, copied from the source.
short XformResampleNewDoc(short doc, short width, short height, float resolution) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return CONV_ERR_INVALID;
  short bits = d.type == DOC_RGB ? 24 : d.type == DOC_CMYK ? 32 : d.type == DOC_BW ? 1 : 8;
  short made = DocCreateWithBuffer(bits, width, height, 1, 4, 0, resolution, resolution, 0, d.type);
  if (made < 0 || (d.type != DOC_INDEXED && d.type != DOC_INDEXED16))
    return made;
  HPALETTE copy = 0;
  if (d.palette) {
    PALETTEENTRY e[256];
    WORD n = (WORD)GetPaletteEntries(d.palette, 0, 256, e);
    // LOGPALETTE declares room for one entry only, so this struct repeats its layout with 256.
    // Windows expects 0x300 as the version.
    struct {
      WORD version, count;
      PALETTEENTRY e[256];
    } lp{0x300, n, {}};
    for (WORD i = 0; i < n; i++)
      lp.e[i] = e[i];
    copy = CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
  }
  // An indexed document is not handed out without a palette, so a missing or failed copy closes it
  // again.
  if (!copy) {
    DocClose(made);
    return CONV_ERR_NOMEM;
  }
  DocSetPalette(made, copy);
  return made;
}

short XformResampleCommand(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  short doc = ViewGetDocId(view);
  // Must be set before the dialog runs, because Init reads it through SizesImage to tell this
  // dialog from the selection ones.
  XformContext.state = XFORM_RESAMPLE;
  if (DlgRunModal(AppInstance, kDlgResample, AppFrameWindow, (DLGPROC)XformSizeDlgProc) != IDOK)
    return 1;
  const ResizeSettingsRec &s = ResampleSettings;
  if (ResampleMode == 3)
    return XformSetResolution(view, s.resolution);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  short w = (short)s.width, h = (short)s.height;
  short made = 0, image;
  if (s.createNew) {
    made = XformResampleNewDoc(doc, w, h, s.resolution);
    image = made > 0 ? DocGetAttr(made, 16) : made;
  } else {
    image = BufCreate(BufGetInfo(d.image, 0), w, h, 1, BufGetInfo(d.image, 4), 0);
  }
  // From here r is a positive id or success, or a negative error, and each later step runs only if
  // the one before succeeded.
  short r = image;
  if (r > 0) {
    WORKCOPY work;
    short source = 0;
    r = DocWorkBegin(&work, doc, -1, &source);
    if (r >= 0) {
      // Mode 2 keeps the pixel size, so a plain copy avoids resampling.
      r = ResampleMode == 2 ? BufCopy(image, source, 1) : ResampleImage(source, image, d.type);
      DocWorkEnd(&work);
    }
  }
  SetCursor(cursor);
  if (r > 0 && s.createNew) {
    char format[64] = "Untitled - %d", title[80];
    LoadString(AppInstance, kIdsUntitled, format, sizeof format);
    wsprintf(title, format, (int)(FileTitleCounter + 1));
    // ViewCreateForDoc is given only a title, so the new document is made current first. The
    // counter rises only when a view was made, so a failure uses up no number.
    DocCurrent = made;
    HWND v = ViewCreateForDoc(title);
    if (v)
      FileTitleCounter++;
    r = v ? 1 : -64;
  }
  if (r < 0) {
    // A new document is closed as a whole; an in-place buffer belongs to nobody yet and is freed
    // directly.
    if (made > 0)
      DocClose(made);
    else if (image > 0)
      BufFree(image);
    return r == CONV_CANCELLED || r == -64 ? r : ErrShowCode(AppFrameWindow, r, 0, 0);
  }
  if (!s.createNew) {
    DocUndoSetState(UNDO_OP_BEGIN);
    bool undo = UndoRec.state != UNDO_DISABLED;
    // Taken from the copy made before the document changes. The old ids must be kept here, as the
    // record is about to lose them.
    gUndo = {doc, d.image, d.mask, d.floating, d.selKind, d.selX, d.selY, d.selWidth, d.selHeight, d.xRes, d.yRes};
    if (LPDOCRECORD p = DocLock(doc)) {
      p->image = image;
      // The mask and floating buffers were made for the old size, so the resampled image starts
      // without a selection.
      p->mask = p->floating = -1;
      p->selKind = 0;
      p->selX = p->selY = p->selWidth = p->selHeight = 0;
      p->floatingLifted = 0;
      p->xRes = p->yRes = s.resolution;
      DocUnlock(doc);
    }
    if (undo) {
      UndoRec.docId = doc;
      UndoRec.state = UNDO_AVAILABLE;
      UndoRec.kind = UNDO_KIND_OWNER;
      UndoRec.saved = 1;
      UndoRec.ownerProc = ResampleUndoProc;
      UndoRec.label = kCmdResample;
    } else {
      // With undo disabled nothing will own the old buffers, so they are freed now that the
      // document no longer points to them.
      for (short id : {d.image, d.mask, d.floating})
        if (id > 0)
          BufFree(id);
      gUndo = {};
    }
    if (d.xRes != s.resolution)
      ViewResolutionChanged(d.xRes, s.resolution);
    DocUnlinkViews(doc);
    ViewResetForDoc(view);
  }
  WORD tag = 1;
  BufTag(image, 1, &tag);
  return 1;
}
