/* The ribbon pages of the selection tools: rectangle (460) and ellipse
#include "selpages.h"
 * (462) with their fixed sizes in the current unit, line selection (481)
 * with its fixed length, and the lasso (480) with snapping and
 * anti-aliased edges. Every page shows the selection mode shared by all
 * selection tools. Sizes are kept in pixels with the resolution they were
 * last shown at, so that a size typed in inches stays the same in inches
 * when an image of another resolution becomes active. */
#include "ribbon.h"
#include "toolopts.h"

#include "doc.h"
#include "kvui.h"
#include "select.h"
#include "seltools.h"
#include "status.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

namespace {

// Translates clicks and typing on the selection tools' pages into changes of their option records.
// Rectangle and ellipse share ShapeProc, which gets the record to work on, while line and lasso
// have handlers of their own. RibbonFillGuard is FALSE while code fills the fields, so the
// EN_CHANGE this causes is not taken for typing; RibbonModeGuard works the other way round and is
// TRUE while the mode buttons are set. The check command validates the fields and answers whether
// the tool may go ahead. Control ids repeat with different meanings from page to page, so each one
// has to be read with its page in mind.
enum : int {
  ID_CHECK = 1,
  ID_MODE = 31, /* 31..34 */
  ID_CENTER = 51,
  ID_CONSTRAIN = 52,
  ID_FIXED = 53,
  ID_EXPAND = 52,
  ID_FIXEDLENGTH = 53,
  ID_SNAP = 51,
  ID_ANTIALIAS = 56,
  ID_WIDTH = 71,
  ID_HEIGHT = 72,
  ID_DISTANCE = 71,
  ID_CURRENT = 101,
  ID_UNIT = 121,
  ID_TIMES = 122,
  ID_SPIN = 161,
};
constexpr float kMinPixels = 1.0f, kMaxPixels = 32000.0f;
constexpr short kMinSnap = 1, kMaxSnap = 10;

/* The active image's resolution, which sizes in units are shown at. */
float CurrentRes(void) { return StatusState && StatusState->resolution > 0.0f ? StatusState->resolution : 72.0f; }

void Enable(HWND page, int id, BOOL on) { EnableWindow(GetDlgItem(page, id), on); }

/* The mode buttons lined up, the current mode's pressed. */
void ShowModes(HWND page) {
  // Since 34 is 31 + 4 - 1, RibbonLineUpControls takes this as a whole row and moves 32, 33 and 34
  // in turn; gap 0 makes neighbours overlap by their one pixel border.
  RibbonLineUpControls(page, ID_MODE, ID_MODE + 3, 4, 0, FALSE);
  RibbonModeGuard = TRUE;
  for (short m = 0; m < 4; m++)
    SendDlgItemMessage(page, ID_MODE + m, KVIBM_SETSTATE2, m == SelInput.ribbonMode ? 1 : 0, 0);
  RibbonModeGuard = FALSE;
}

// TRUE means that the id was a mode button, even when the guard suppresses the change, so callers
// stop there. Id 33, for example, selects mode 2.
BOOL ModeClicked(int id) {
  if (id < ID_MODE || id > ID_MODE + 3)
    return FALSE;
  if (!RibbonModeGuard)
    SelSetRibbonMode((short)(id - ID_MODE));
  return TRUE;
}

void ShowUnitName(HWND page) {
  char name[UNITS_NAME_CHARS] = "";
  UnitsGetName(nullptr, name);
  SetDlgItemText(page, ID_UNIT, name);
}

/* A stored size shown in its field at the resolution it was last shown
 * at; when the active image's differs, the pixels follow the shown value
 * at the new resolution, which becomes the stored one. */
void ShowKeepingUnits(HWND page, int field, float *pixels, float *res) {
  // A size of zero means that none is set, and the field is left as it is.
  if (*pixels == 0.0f)
    return;
  const float now = CurrentRes();
  if (*res <= 0.0f)
    *res = now;
  float value = 0.0f;
  // The value must be computed at the old resolution before that is overwritten. 144 pixels stored
  // at 72 per inch show as 2 inches; with an image of 300 per inch active they become 600 pixels.
  UnitsFromPixels(*res, *pixels, &value);
  DlgSetItemUnits(page, field, value);
  if (*res != now) {
    *res = now;
    UnitsToPixels(now, value, pixels);
  }
}

/* On activating another image: a size stored at another resolution keeps
 * its value in the unit (pixels never change). */
void Rescale(float *pixels, float *res) {
  const float now = CurrentRes();
  // In pixels a size does not depend on the resolution, so both it and its stored resolution stay
  // as they are.
  if (UnitsCurrent() == UNIT_PIXELS || *res == now)
    return;
  if (*pixels != 0.0f && *res != 0.0f) {
    float value = 0.0f;
    UnitsFromPixels(*res, *pixels, &value);
    UnitsToPixels(now, value, pixels);
  }
  *res = now;
}

/* The active view's document when it has a selection. */
short SelectedDoc(void) {
  HWND view = ViewActiveWindow();
  return view && ViewGetInfo(view, 10) > 0 ? ViewGetInfo(view, 3) : (short)-1;
}

/* Rectangle and ellipse. */

void ConstrainShown(HWND page, const SelShapeOptionsRec &o) {
  CheckDlgButton(page, ID_CONSTRAIN, o.constrain);
  // With the constraint on, the height is copied from the width, so its field takes no input.
  Enable(page, ID_HEIGHT, !o.constrain);
  Enable(page, ID_TIMES, !o.constrain);
}

/* The height becomes the width; both fields show it. */
void HeightFollowsWidth(HWND page, SelShapeOptionsRec &o) {
  // The stored height changes even when the width is zero; only the fields are left untouched
  // then. The guard ends up TRUE, so this must not be called in the middle of filling a page.
  o.height = o.width;
  o.yRes = o.xRes;
  if (o.width == 0.0f)
    return;
  RibbonFillGuard = FALSE;
  float value = 0.0f;
  UnitsFromPixels(CurrentRes(), o.width, &value);
  DlgSetItemUnits(page, ID_WIDTH, value);
  DlgSetItemUnits(page, ID_HEIGHT, value);
  RibbonFillGuard = TRUE;
}

void ShapeInit(HWND page, SelShapeOptionsRec &o) {
  RibbonFillGuard = FALSE;
  ShowModes(page);
  CheckDlgButton(page, ID_CENTER, RibbonDrawFromCenter);
  ConstrainShown(page, o);
  CheckDlgButton(page, ID_FIXED, o.fixed);
  ShowUnitName(page);
  ShowKeepingUnits(page, ID_WIDTH, &o.width, &o.xRes);
  ShowKeepingUnits(page, ID_HEIGHT, &o.height, &o.yRes);
  Enable(page, ID_CURRENT, SelectedDoc() > 0);
  RibbonFillGuard = TRUE;
}

// Typing a size switches Fixed on, as if the box had been clicked. Text that cannot be read leaves
// the stored size and its resolution unchanged.
void ShapeTyped(HWND page, SelShapeOptionsRec &o, int field) {
  if (!RibbonFillGuard)
    return;
  if (!o.fixed) {
    o.fixed = 1;
    CheckDlgButton(page, ID_FIXED, 1);
  }
  float value = 0.0f;
  if (!RibbonGetFloatField(page, field, CurrentRes(), &value))
    return;
  (field == ID_WIDTH ? o.width : o.height) = value;
  (field == ID_WIDTH ? o.xRes : o.yRes) = CurrentRes();
  if (field == ID_WIDTH && o.constrain && value > 0.0f) {
    char text[RIBBON_FIELD_CHARS + 1];
    // The text is copied as typed and not formatted from the value, so both fields look the same
    // during typing. The guard keeps the height's own EN_CHANGE from coming back in here.
    GetDlgItemText(page, ID_WIDTH, text, sizeof text);
    RibbonFillGuard = FALSE;
    SetDlgItemText(page, ID_HEIGHT, text);
    RibbonFillGuard = TRUE;
    o.height = o.width;
    o.yRes = o.xRes;
  }
}

void CurrentSize(HWND page, SelShapeOptionsRec &o) {
  const short doc = SelectedDoc();
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return;
  o.width = (float)d->selWidth;
  o.height = (float)d->selHeight;
  DocUnlock(doc);
  o.xRes = o.yRes = CurrentRes();
  // A selection of 200 by 100 cannot be kept under the constraint, so the constraint gives way and
  // the height field is enabled again.
  if (o.width != o.height && o.constrain && o.fixed) {
    o.constrain = 0;
    ConstrainShown(page, o);
  }
  RibbonFillGuard = FALSE;
  RibbonSetSizeFields(page, ID_WIDTH, ID_HEIGHT, o.width, o.height);
  RibbonFillGuard = TRUE;
}

BOOL ShapeCommand(HWND page, SelShapeOptionsRec &o, int id, WORD code) {
  if (ModeClicked(id))
    return TRUE;
  switch (id) {
  case ID_CHECK:
    // Without a fixed size the fields do not matter and the check passes. Otherwise the width is
    // checked first, and a failure there leaves the height unchecked.
    if (!o.fixed)
      return TRUE;
    return RibbonCheckFloatField(page, ID_WIDTH, TRUE, CurrentRes(), &o.width, kMinPixels, kMaxPixels,
                                 UnitsCurrent()) &&
           RibbonCheckFloatField(page, ID_HEIGHT, TRUE, CurrentRes(), &o.height, kMinPixels, kMaxPixels,
                                 UnitsCurrent());
  case ID_CENTER:
    RibbonDrawFromCenter = !RibbonDrawFromCenter;
    CheckDlgButton(page, ID_CENTER, RibbonDrawFromCenter);
    return TRUE;
  case ID_CONSTRAIN:
    o.constrain = !o.constrain;
    ConstrainShown(page, o);
    // The width is copied only while Fixed is on; otherwise the stored height remains as it was
    // until Fixed is switched on.
    if (o.constrain && o.fixed)
      HeightFollowsWidth(page, o);
    return TRUE;
  case ID_FIXED:
    o.fixed = !o.fixed;
    CheckDlgButton(page, ID_FIXED, o.fixed);
    if (o.fixed) {
      SetFocus(GetDlgItem(page, ID_WIDTH));
      if (o.constrain)
        HeightFollowsWidth(page, o);
    }
    return TRUE;
  case ID_WIDTH:
  case ID_HEIGHT:
    if (code == EN_CHANGE)
      ShapeTyped(page, o, id);
    return TRUE;
  case ID_CURRENT: CurrentSize(page, o); return TRUE;
  default: return FALSE;
  }
}

BOOL ShapeProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam, SelShapeOptionsRec &o) {
  switch (message) {
  case WM_INITDIALOG: ShapeInit(page, o); return TRUE;
  case WM_COMMAND: return ShapeCommand(page, o, LOWORD(wParam), HIWORD(lParam));
  case WM_WININICHANGE:
    // The high word of lParam carries the new unit; a value beyond UNIT_MM is replaced by the
    // current unit.
    RibbonUpdateUnitFields(page, HIWORD(lParam) <= UNIT_MM ? (short)HIWORD(lParam) : UnitsCurrent(), o.width,
                           o.height, ID_UNIT);
    return TRUE;
  // Arrives from RibbonRefreshPage when the selection or the active image has changed. The stored
  // pixels are adapted, but the fields are not rewritten, since their value in the unit stays the
  // same.
  case WM_MDIACTIVATE:
    Enable(page, ID_CURRENT, SelectedDoc() > 0);
    Rescale(&o.width, &o.xRes);
    Rescale(&o.height, &o.yRes);
    return TRUE;
  default: return FALSE;
  }
}

/* Line selection: Expand to Image Boundary and Fixed Length exclude each
 * other; Draw from Center means nothing while the line is expanded. */

void ExpandShown(HWND page) {
  // Shows the whole state from the record, so it is called after each change of either option.
  // While the line is expanded the centre box appears unchecked, but RibbonDrawFromCenter keeps
  // its value and reappears later.
  const SelLineOptionsRec &o = RibbonLineOptions;
  CheckDlgButton(page, ID_EXPAND, o.expand);
  CheckDlgButton(page, ID_FIXEDLENGTH, o.fixed);
  Enable(page, ID_CENTER, !o.expand);
  CheckDlgButton(page, ID_CENTER, !o.expand && RibbonDrawFromCenter);
}

void LineInit(HWND page) {
  SelLineOptionsRec &o = RibbonLineOptions;
  RibbonFillGuard = FALSE;
  ShowModes(page);
  ExpandShown(page);
  ShowUnitName(page);
  ShowKeepingUnits(page, ID_WIDTH, &o.length, &o.res);
  RibbonFillGuard = TRUE;
}

BOOL LineCommand(HWND page, int id, WORD code) {
  SelLineOptionsRec &o = RibbonLineOptions;
  if (ModeClicked(id))
    return TRUE;
  if (id == ID_CHECK)
    return !o.fixed || RibbonCheckFloatField(page, ID_WIDTH, TRUE, CurrentRes(), &o.length, kMinPixels,
                                             kMaxPixels, UnitsCurrent());
  switch (id) {
  case ID_WIDTH:
    if (code != EN_CHANGE || !RibbonFillGuard)
      return TRUE;
    // The resolution is stored only together with a length that could be read, so that the two
    // keep belonging to each other.
    if (RibbonGetFloatField(page, ID_WIDTH, CurrentRes(), &o.length))
      o.res = CurrentRes();
    if (!o.fixed) {
      o.fixed = 1;
      o.expand = 0;
      ExpandShown(page);
    }
    return TRUE;
  case ID_CENTER:
    if (RibbonFillGuard) {
      RibbonDrawFromCenter = !RibbonDrawFromCenter;
      CheckDlgButton(page, ID_CENTER, RibbonDrawFromCenter);
    }
    return TRUE;
  case ID_EXPAND:
    if (RibbonFillGuard) {
      o.expand = !o.expand;
      // Switching one option on clears the other; switching it off leaves both off, which is a
      // line of free length.
      if (o.expand)
        o.fixed = 0;
      ExpandShown(page);
    }
    return TRUE;
  case ID_FIXEDLENGTH:
    if (RibbonFillGuard) {
      o.fixed = !o.fixed;
      if (o.fixed)
        o.expand = 0;
      ExpandShown(page);
    }
    return TRUE;
  default: return FALSE;
  }
}

/* Lasso. */

/* Anti-aliased edges exist for full-tone images and single channels. */
BOOL AntiAliasAllowed(void) {
  HWND view = ViewActiveWindow();
  // With no image open nothing speaks against the option, so it stays available.
  if (!view)
    return TRUE;
  const short type = ViewGetInfo(view, 11);
  return type == DOC_RGB || type == DOC_GRAY || type == DOC_CMYK || ViewGetChannel(view) >= 0;
}

void LassoAntiAliasShown(HWND page) {
  // An image that does not allow the option shows the box unchecked and disabled, while the choice
  // in RibbonAntiAlias survives for the next image that does.
  const BOOL allowed = AntiAliasAllowed();
  Enable(page, ID_ANTIALIAS, allowed);
  CheckDlgButton(page, ID_ANTIALIAS, allowed && RibbonAntiAlias);
}

void LassoInit(HWND page) {
  LassoOptionsRec &o = RibbonLassoOptions;
  RibbonFillGuard = FALSE;
  ShowModes(page);
  // Two characters are enough for the largest distance, 10.
  SendDlgItemMessage(page, ID_DISTANCE, EM_LIMITTEXT, 2, 0);
  SetDlgItemInt(page, ID_DISTANCE, (UINT)o.distance, FALSE);
  CheckDlgButton(page, ID_SNAP, o.snap);
  // The last argument packs the starting distance into the low word and the id of the field into
  // the high word.
  if (HWND spin = GetDlgItem(page, ID_SPIN))
    SETSPINBUTTONATTR(spin, kMinSnap, kMaxSnap, MAKELONG(o.distance, ID_DISTANCE));
  LassoAntiAliasShown(page);
  RibbonFillGuard = TRUE;
}

BOOL LassoCommand(HWND page, int id, WORD code) {
  LassoOptionsRec &o = RibbonLassoOptions;
  if (ModeClicked(id))
    return TRUE;
  switch (id) {
  // Only a result of 1 lets the tool go ahead; every other one counts as a refusal.
  case ID_CHECK: return RibbonCheckIntField(page, ID_DISTANCE, kMinSnap, kMaxSnap, FALSE, TRUE, &o.distance) == 1;
  case ID_DISTANCE:
    if (code != EN_CHANGE || !RibbonFillGuard)
      return TRUE;
    // Typing a distance switches snapping on, just as typing a size switches Fixed on in the other
    // pages.
    if (!o.snap) {
      o.snap = 1;
      CheckDlgButton(page, ID_SNAP, 1);
    }
    RibbonCheckSpinField(page, ID_DISTANCE, 0, kMinSnap, kMaxSnap, o.distance, &o.distance, FALSE, TRUE);
    return TRUE;
  case ID_SNAP:
    o.snap = !o.snap;
    CheckDlgButton(page, ID_SNAP, o.snap);
    return TRUE;
  case ID_ANTIALIAS:
    if (RibbonFillGuard) {
      RibbonAntiAlias = !RibbonAntiAlias;
      CheckDlgButton(page, ID_ANTIALIAS, RibbonAntiAlias);
    }
    return TRUE;
  default: return FALSE;
  }
}

} // namespace

// Rectangle and ellipse each pass their own record, so a size set for one tool does not affect the
// other.
BOOL CALLBACK RibbonRectSelectProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return ShapeProc(page, message, wParam, lParam, RibbonRectOptions);
}

BOOL CALLBACK RibbonEllipseSelectProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return ShapeProc(page, message, wParam, lParam, RibbonEllipseOptions);
}

BOOL CALLBACK RibbonLineSelectProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  SelLineOptionsRec &o = RibbonLineOptions;
  switch (message) {
  case WM_INITDIALOG: LineInit(page); return TRUE;
  case WM_COMMAND: return LineCommand(page, LOWORD(wParam), HIWORD(lParam));
  case WM_WININICHANGE:
    // The page has a single length, so 0 is passed in place of a height.
    RibbonUpdateUnitFields(page, HIWORD(lParam) <= UNIT_MM ? (short)HIWORD(lParam) : UnitsCurrent(), o.length,
                           0.0f, ID_UNIT);
    return TRUE;
  case WM_MDIACTIVATE: Rescale(&o.length, &o.res); return TRUE;
  default: return FALSE;
  }
}

// The snap distance is a plain whole number without a unit, so unit changes are not handled here.
// A new active image matters only for the anti-alias box, which depends on the image type.
BOOL CALLBACK RibbonLassoSelectProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: LassoInit(page); return TRUE;
  case WM_COMMAND: return LassoCommand(page, LOWORD(wParam), HIWORD(lParam));
  case WM_MDIACTIVATE: LassoAntiAliasShown(page); return TRUE;
  default: return FALSE;
  }
}
