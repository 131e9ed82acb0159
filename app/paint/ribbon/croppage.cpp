/* The crop tool's ribbon page (dialog 487): the frame's size in the
 * current unit, "Resample To" with its size and resolution, the frame
 * set to the current selection, and "Crop". Enter checks the resample
 * fields for the tool. The page's own field writes are guarded. */
#include "fillpages.h"

#include "crop.h"
#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "kvui.h"
#include "msgbox.h"
#include "paint.h"
#include "ribbon.h"
#include "toolopts.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

// Ties the page's fields to the crop frame and the resample settings, which are shared through
// CropFrame and RibbonCropOptions. A typed field is read as pixels, limited to the image and
// passed with the other side to CropSetFrame; with resampling on, the resample width and height
// fix the frame's proportions. RibbonFillGuard is up while the page writes its number fields, and
// Command skips change notifications during that time. Enter and the selection button both go
// through EnterCheck, which stores the resample fields it accepts.
enum : WORD {
  ID_SELECTION = 101, ID_CROP = 104, ID_RESAMPLE = 51, ID_FRAME_W = 71, ID_FRAME_H = 72, ID_RES = 73,
  ID_RESAMPLE_W = 74, ID_RESAMPLE_H = 75, ID_UNIT = 124, ID_SPIN = 163
};
const short kResMax = 4800, kWideRgb = 10666, kWideCmyk = 8000, kWide = 32000, kTall = 32000;
const float kPixelsMax = 32000.0f;

HWND View(void) { return ViewActiveWindow(); }

// Fills the caller's copy of the active document's record; without an active view or a record it
// returns FALSE, and d must not be read.
BOOL Doc(DOCRECORD *d) {
  HWND view = View();
  return view && DocCopyRecord(ViewGetDocId(view), d);
}

BOOL ImageSize(short *w, short *h) {
  DOCRECORD d;
  return Doc(&d) && BufGetSize(d.image, w, h, nullptr) == 1;
}

void Enable(HWND dialog, WORD id, BOOL on) {
  if (HWND item = GetDlgItem(dialog, id))
    EnableWindow(item, on);
}

// Shows a pixel length in the current unit, and anything under one pixel as an empty field. The
// guard is cleared at the end, not restored, so a caller cannot hold its own guard across this
// call.
void WriteFloat(HWND dialog, WORD id, float resolution, float pixels) {
  RibbonFillGuard = TRUE;
  if (pixels < 1.0f) {
    SetDlgItemText(dialog, id, "");
  } else {
    float value = 0.0f;
    UnitsFromPixels(resolution, pixels, &value);
    char text[RIBBON_FIELD_CHARS + 1];
    UnitsFloatToText(text, value, 2, sizeof text);
    SetDlgItemText(dialog, id, text);
  }
  RibbonFillGuard = FALSE;
}

// Replaces the stored resample resolution with the image's horizontal one, or 300 without a
// document. This runs on every activation, so a resolution typed earlier does not survive a change
// of window.
void ShowResolution(HWND dialog) {
  DOCRECORD d;
  RibbonCropOptions.resampleRes = Doc(&d) ? (short)d.xRes : (short)300;
  RibbonFillGuard = TRUE;
  SetDlgItemInt(dialog, ID_RES, (UINT)RibbonCropOptions.resampleRes, FALSE);
  RibbonFillGuard = FALSE;
}

void ShowUnit(HWND dialog) {
  char name[UNITS_NAME_CHARS + 1] = "";
  UnitsGetName(nullptr, name);
  SetDlgItemText(dialog, ID_UNIT, name);
}

// Converts with resampleRes, so that must be current first. A size of zero leaves its field as it
// is.
void WriteResampleFields(HWND dialog) {
  const CropOptionsRec &o = RibbonCropOptions;
  if (o.resampleW > 0)
    WriteFloat(dialog, ID_RESAMPLE_W, o.resampleRes, o.resampleW);
  if (o.resampleH > 0)
    WriteFloat(dialog, ID_RESAMPLE_H, o.resampleRes, o.resampleH);
}

// The resample size fields stay enabled with resampling off, because typing in them is one way to
// switch it on (see FieldChanged).
void EnableFields(HWND dialog) {
  const BOOL view = View() != 0;
  for (WORD id : {(WORD)ID_FRAME_W, (WORD)ID_FRAME_H, (WORD)ID_RESAMPLE_W, (WORD)ID_RESAMPLE_H})
    Enable(dialog, id, view);
  Enable(dialog, ID_RES, view && RibbonCropOptions.resample);
  Enable(dialog, ID_SPIN, view && RibbonCropOptions.resample);
}

void EnableButtons(HWND dialog) {
  DOCRECORD d;
  // The record is read only when Doc succeeded; the && keeps an unfilled d out of both tests.
  const BOOL have = Doc(&d), layer = have && d.owner > 0;
  Enable(dialog, ID_CROP, have && CropFrame.shown && CropFrame.width > 0 && CropFrame.height > 0 && !layer);
  Enable(dialog, ID_SELECTION, have && d.selKind != 0 && !layer);
}

// The low word carries the current value and the high word the id of the field the spin button
// serves.
void SpinOn(HWND dialog) {
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN), 1, kResMax, MAKELONG(RibbonCropOptions.resampleRes, ID_RES));
}

/* "Resample To" switched, the edge handles following. */
void SetResample(HWND dialog, BOOL on) {
  CropOptionsRec &o = RibbonCropOptions;
  // The double negation compares on and off only, whatever the nonzero value. The early return
  // matters because FieldChanged calls this at each keystroke, and CropToggleEdgeHandles must run
  // only on a real change.
  if (!!o.resample == !!on)
    return;
  o.resample = on ? 1 : 0;
  CheckDlgButton(dialog, ID_RESAMPLE, o.resample);
  if (CropFrame.shown)
    CropToggleEdgeHandles();
  if (on)
    SpinOn(dialog);
  EnableFields(dialog);
}

/* The Enter check of the resample fields: 1, or 0 after the message. */
BOOL EnterCheck(HWND dialog) {
  CropOptionsRec &o = RibbonCropOptions;
  if (!o.resample)
    return TRUE;
  short res = 0;
  // The resolution is checked first because both sizes below are converted to pixels with it.
  if (RibbonCheckIntField(dialog, ID_RES, 1, kResMax, FALSE, TRUE, &res) <= 0)
    return FALSE;
  o.resampleRes = res;
  short unit = 0;
  UnitsGetName(&unit, nullptr);
  float w = 0.0f, h = 0.0f;
  // Both sizes go into locals, so a failure in either field leaves the stored pair unchanged.
  if (RibbonCheckFloatField(dialog, ID_RESAMPLE_W, TRUE, res, &w, 1.0f, kPixelsMax, unit) <= 0 ||
      RibbonCheckFloatField(dialog, ID_RESAMPLE_H, TRUE, res, &h, 1.0f, kPixelsMax, unit) <= 0)
    return FALSE;
  o.resampleW = w, o.resampleH = h;
  HWND view = View();
  const short type = view ? ViewGetInfo(view, 11) : (short)DOC_RGB;
  // The width limit depends on the image type, and without a view the RGB limit applies. The limit
  // itself is refused too: an RGB width of 10666 fails and 10665 passes.
  const float wide = type == DOC_RGB ? kWideRgb : type == DOC_CMYK ? kWideCmyk : kWide;
  if (w >= wide || h >= kTall) {
    MsgBoxById(AppFrameWindow, CROP_MSG_TOO_LARGE, 0, 0);
    return FALSE;
  }
  return TRUE;
}

// Runs at each unguarded change of a size field. The side being typed is never written back, so
// the user's text is not disturbed; only the opposite frame field is rewritten.
void FieldChanged(HWND dialog, WORD id) {
  DOCRECORD d;
  short iw = 0, ih = 0;
  if (!Doc(&d) || !ImageSize(&iw, &ih))
    return;
  if (d.owner > 0) {
    MsgBoxById(AppFrameWindow, CROP_MSG_MASK_LAYER, 0, 0);
    return;
  }
  CropOptionsRec &o = RibbonCropOptions;
  // Starting from the current frame keeps the side that is not touched below.
  float w = CropFrame.width, h = CropFrame.height;
  const float W = o.resampleW, H = o.resampleH;
  // Holds a side between one pixel and the image: with hi 640, 0.2 gives 1 and 700 gives 640.
  auto limit = [](float v, float hi) { return v < 1.0f ? 1.0f : v > hi ? hi : v; };
  const BOOL resample = id == ID_RESAMPLE_W || id == ID_RESAMPLE_H;
  if (id == ID_FRAME_W) {
    if (!RibbonGetFloatField(dialog, ID_FRAME_W, d.xRes, &w))
      return;
    w = limit(w, iw);
    // The height follows the resample proportions: for 400 by 200, a typed width of 300 gives 200
    // / 400 * 300 = 150. W above zero also guards the division.
    if (o.resample && W > 0) {
      h = limit(H / W * w, ih);
      WriteFloat(dialog, ID_FRAME_H, d.yRes, h);
    }
  } else if (id == ID_FRAME_H) {
    if (!RibbonGetFloatField(dialog, ID_FRAME_H, d.yRes, &h))
      return;
    h = limit(h, ih);
    if (o.resample && H > 0) {
      w = limit(W / H * h, iw);
      WriteFloat(dialog, ID_FRAME_W, d.xRes, w);
    }
  } else {
    SetResample(dialog, TRUE);
    if (o.resampleRes < 1)
      o.resampleRes = 1;
    float v = 0.0f;
    if (!RibbonGetFloatField(dialog, id, o.resampleRes, &v))
      return;
    (id == ID_RESAMPLE_W ? o.resampleW : o.resampleH) = v;
    // A proportion needs both sizes. With 400 by 200 and a frame 100 high, typing the resample
    // width makes the frame 400 / 200 * 100 = 200 wide.
    if (o.resampleW > 0 && o.resampleH > 0) {
      if (id == ID_RESAMPLE_W)
        w = limit(o.resampleW / o.resampleH * h, iw);
      else
        h = limit(o.resampleH / o.resampleW * w, ih);
    }
  }
  if (!resample)
    CropFrame.width = w, CropFrame.height = h;
  CropSetFrame(TRUE, nullptr, resample, dialog, w, h);
}

void ResolutionChanged(HWND dialog) {
  short res = 0;
  if (RibbonCheckIntField(dialog, ID_RES, 1, kResMax, FALSE, FALSE, &res) <= 0)
    return;
  short unit = 0;
  UnitsGetName(&unit, nullptr);
  // With unit number 0 nothing is taken over here; EnterCheck stores the resolution later.
  if (unit == 0)
    return;
  CropOptionsRec &o = RibbonCropOptions;
  o.resampleRes = res;
  float v = 0.0f;
  // The text stays and its pixel size changes: 2 inches are 600 pixels at 300 and 300 pixels at
  // 150.
  if (RibbonGetFloatField(dialog, ID_RESAMPLE_W, res, &v))
    o.resampleW = v;
  if (RibbonGetFloatField(dialog, ID_RESAMPLE_H, res, &v))
    o.resampleH = v;
}

void ToggleResample(HWND dialog) {
  CropOptionsRec &o = RibbonCropOptions;
  SetResample(dialog, !o.resample);
  short iw = 0, ih = 0;
  if (!o.resample || o.resampleW <= 0 || o.resampleH <= 0 || !CropFrame.shown || !ImageSize(&iw, &ih))
    return;
  float w = CropFrame.width, h = CropFrame.height;
  // Keeps the frame's width and derives the height, unless that reaches the image's height; then
  // the height stays and the width follows. A 200 by 100 frame made square becomes 200 by 200 in
  // an image 300 high, but 100 by 100 in one 150 high.
  const float h2 = o.resampleH / o.resampleW * w;
  if (h2 >= ih)
    w = o.resampleW / o.resampleH * h;
  else
    h = h2;
  CropSetFrame(TRUE, nullptr, TRUE, dialog, w, h);
}

void CurrentSelection(HWND dialog) {
  DOCRECORD d;
  if (!Doc(&d) || d.selKind == 0 || !EnterCheck(dialog))
    return;
  // The corners are inclusive: a selection at 10 that is 100 wide ends at 109.
  RECT r = {d.selX, d.selY, d.selX + d.selWidth - 1, d.selY + d.selHeight - 1};
  const CropOptionsRec &o = RibbonCropOptions;
  if (o.resample && o.resampleW > 0 && o.resampleH > 0) {
    // Cross-multiplying compares the proportions without a division; a positive g means the
    // selection is too wide. For 200 by 100 at the origin and a square target, g is 199 * 100 - 99
    // * 100 = 10000, so right drops by 100 to 99. The top left corner stays.
    const float g = (float)(r.right - r.left) * o.resampleH - (float)(r.bottom - r.top) * o.resampleW;
    if (g > 0)
      r.right -= (long)(g / o.resampleH);
    else
      r.bottom -= (long)(-g / o.resampleW);
  }
  CropSetFrame(TRUE, &r, TRUE, dialog, 0.0f, 0.0f);
}

BOOL Init(HWND dialog) {
  RibbonPageWindow = dialog;
  DOCRECORD d;
  CropOptionsRec &o = RibbonCropOptions;
  if (Doc(&d))
    o.unitRes = d.xRes;
  ShowUnit(dialog);
  if (CropFrame.shown)
    CropSetFrame(FALSE, &CropFrame.frame, TRUE, dialog, 0.0f, 0.0f);
  else
    CropSetShown(FALSE);
  // Must come before WriteResampleFields, which converts with the resolution set here.
  ShowResolution(dialog);
  if (o.resample) {
    // The box is checked directly, since SetResample would return at once with the flag already
    // set.
    CheckDlgButton(dialog, ID_RESAMPLE, 1);
    SpinOn(dialog);
  }
  WriteResampleFields(dialog);
  EnableFields(dialog);
  EnableButtons(dialog);
  return TRUE;
}

BOOL Command(HWND dialog, WORD id, WORD code) {
  switch (id) {
  case ID_CROP:
    if (View() && CropFrame.width > 0 && CropFrame.height > 0)
      CropDoubleClick(View());
    return TRUE;
  case IDOK: return EnterCheck(dialog);
  case ID_RESAMPLE: ToggleResample(dialog); return TRUE;
  case ID_FRAME_W:
  case ID_FRAME_H:
  case ID_RESAMPLE_W:
  case ID_RESAMPLE_H:
    if (code == EN_CHANGE && !RibbonFillGuard)
      FieldChanged(dialog, id);
    return TRUE;
  case ID_RES:
    // An emptied field is passed over, so the user can clear it and type a new number.
    if (code == EN_CHANGE && !RibbonFillGuard && GetWindowTextLength(GetDlgItem(dialog, ID_RES)) > 0)
      ResolutionChanged(dialog);
    return TRUE;
  case ID_SELECTION: CurrentSelection(dialog); return TRUE;
  default: return FALSE;
  }
}

} // namespace

BOOL CALLBACK CropRibbonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_MDIACTIVATE:
    ShowResolution(dialog);
    EnableButtons(dialog);
    EnableFields(dialog);
    return TRUE;
  // The unit may have changed with the Windows settings. The fields are rewritten from the stored
  // pixel sizes, so the frame itself does not change.
  case WM_WININICHANGE: {
    ShowUnit(dialog);
    DOCRECORD d;
    if (Doc(&d)) {
      WriteFloat(dialog, ID_FRAME_W, d.xRes, CropFrame.width);
      WriteFloat(dialog, ID_FRAME_H, d.yRes, CropFrame.height);
    }
    if (RibbonCropOptions.resample && RibbonCropOptions.resampleRes >= 1)
      WriteResampleFields(dialog);
    return TRUE;
  }
  case WM_COMMAND: return Command(dialog, (WORD)wParam, HIWORD(lParam));
  default: (void)lParam; return FALSE;
  }
}
