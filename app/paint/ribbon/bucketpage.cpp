/* The bucket fill's ribbon page (dialog 103): Opacity, Similarity and
 * Soft Edge as slider rows and the fill mode. Indexed images fill at full
 * opacity without soft edge in mode Always, and those controls grey. */
#include "fillpages.h"

#include "brushpage.h"

#include "kvui.h"
#include "paint.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

// Keeps three bucket fill numbers and the fill mode in step with the page's controls. The values
// live in the bucket slot's shared option record, and kRows ties the number rows to their edit,
// slider and spin ids, so set-up and typing run the same loop. Refresh applies the limits of the
// image class and holds RibbonFillGuard meanwhile, so Command does not take those writes for user
// input. Set-up, activation and commands fetch the record first and leave the controls alone if
// the slot is empty.
struct Row {
  WORD edit, slider, spin;
  short min, max, sliderMin;
};
// Opacity's slider is set up from 1, while the check of typed text gets 0 as its lower bound; the
// other rows use one minimum for both.
const Row kRows[3] = {{71, 151, 111, 0, 100, 1}, {72, 152, 112, 0, 255, 0}, {73, 153, 113, 0, 64, 0}};
const WORD kModeList = 83;
const short kMenuPosition = 7;
const WORD kGroups = BRUSH_GROUP_LIST | BRUSH_GROUP_ROWS | BRUSH_GROUP_ROW3 | BRUSH_GROUP_PERCENT;

BucketOptions *Options(void) {
  ToolOptionRecord FAR *rec = ToolOptions[OPT_SLOT_BUCKET];
  return rec ? &rec->bucket : nullptr;
}

short *Word(BucketOptions &o, int row) { return row == 0 ? &o.opacity : row == 1 ? &o.similarity : &o.softEdge; }

void Enable(HWND dialog, WORD id, BOOL on) {
  if (HWND item = GetDlgItem(dialog, id))
    EnableWindow(item, on);
}

void SetRow(HWND dialog, int row, short *word, short value) {
  *word = value;
  SETSLIDERPOS(GetDlgItem(dialog, kRows[row].slider), 0, value, kRows[row].edit);
}

void FillModeList(HWND dialog, BucketOptions &o) {
  WORD ids[RIBBON_LIST_MAX];
  short count = RibbonListStringIds(9, ids);
  /* Without an image the stored mode stands: its list is the longest. */
  if (ViewActiveWindow() && !RibbonPageAllModes())
    count = 3;
  // A stored mode outside the short list is changed in the record too: 5 becomes 2.
  if (count == 3 && (o.mode < 0 || o.mode > 2))
    o.mode = 2;
  RibbonFillListFromStrings(dialog, kModeList, ids, count, o.mode, RIBBON_NO_SKIP);
}

// For indexed images this overwrites the stored values, so they stay at 100, 0 and mode 2 when
// another image is activated later.
void Refresh(HWND dialog, BucketOptions &o) {
  const short cls = RibbonPageClass();
  RibbonFillGuard = TRUE;
  if (cls == PAGE_BW) {
    BrushPageEnableGroups(dialog, kGroups, FALSE);
  } else if (cls == PAGE_INDEXED) {
    SetRow(dialog, 0, &o.opacity, 100);
    SetRow(dialog, 2, &o.softEdge, 0);
    o.mode = 2;
    // All groups are enabled before some are greyed; the reverse order would switch the greyed
    // controls on again.
    BrushPageEnableGroups(dialog, kGroups, TRUE);
    BrushPageEnableGroups(dialog, BRUSH_GROUP_ROW3 | BRUSH_GROUP_PERCENT, FALSE);
    for (WORD id : {121, 151, 71, 111})
      Enable(dialog, id, FALSE);
  } else {
    BrushPageEnableGroups(dialog, kGroups, TRUE);
  }
  FillModeList(dialog, o);
  if (cls == PAGE_INDEXED)
    Enable(dialog, kModeList, FALSE);
  RibbonFillGuard = FALSE;
}

BOOL Init(HWND dialog) {
  RibbonPageWindow = dialog;
  BucketOptions *o = Options();
  if (!o)
    return TRUE;
  for (int i = 0; i < 3; i++) {
    const Row &r = kRows[i];
    RibbonSetSliderField(dialog, r.edit, r.slider, r.sliderMin, r.max, *Word(*o, i), r.spin);
  }
  Refresh(dialog, *o);
  return TRUE;
}

BOOL Command(HWND dialog, WORD id, WORD code) {
  BucketOptions *o = Options();
  if (!o)
    return FALSE;
  for (int i = 0; i < 3; i++) {
    const Row &r = kRows[i];
    if (id == r.edit) {
      if (code == EN_CHANGE && !RibbonFillGuard)
        RibbonCheckSpinField(dialog, r.edit, r.slider, r.min, r.max, 0, Word(*o, i), FALSE, TRUE);
      return TRUE;
    }
  }
  if (id == kModeList) {
    if (code == CBN_SELCHANGE && !RibbonFillGuard) {
      // CB_GETCURSEL gives a negative value when nothing is selected, and the stored mode then
      // stays.
      const short index = (short)SendDlgItemMessage(dialog, kModeList, CB_GETCURSEL, 0, 0);
      if (index >= 0)
        o->mode = index;
    }
    return TRUE;
  }
  return FALSE;
}

} // namespace

BOOL CALLBACK BucketFillPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_MDIACTIVATE:
    if (BucketOptions *o = Options())
      Refresh(dialog, *o);
    return TRUE;
  case WM_COMMAND: return Command(dialog, (WORD)wParam, HIWORD(lParam));
  case WM_INITMENU: return (BOOL)(ToolMenuPrepare(kMenuPosition) != 0);
  default: return FALSE;
  }
}
