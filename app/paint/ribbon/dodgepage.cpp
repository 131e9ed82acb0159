/* The dodge and burn page (template 488): Highlight, Midtone and Shadow
 * (-100..100; a lone "-" is left alone while typing), Soft Edge, the
 * continuation button and the brush block. Its menu sets the four values
 * from eleven built-in effects or from the user-defined effects of the
 * private INI file, and opens the dialogs that add and delete those. */
#include "dodgepage.h"

#include "brushpage.h"
#include "usereffects.h"

#include "appinstance.h"
#include "appstate.h"
#include "dlgrun.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "kvui.h"
#include "msgbox.h"
#include "paint.h"
#include "shapedefine.h"
#include "shapeedit.h"
#include "stroke.h"
#include "toolini.h"

#include <cstring>
#include <initializer_list>

namespace {

// Edits the dodge and burn values, brush and continuation flag held in the tool's option record.
// Typed numbers are checked into the record one at a time, while an effect chosen from the menu
// replaces all four and is then shown in the controls. PrepareMenu gives the user's effects
// consecutive command ids, and Command turns such an id back into the index that ReadUserEffect
// looks up in the INI file. The handlers that need the record fetch it for each message and do
// nothing without one.
struct Row {
  WORD edit, slider, spin;
  short min;
};
// The edit ids must stay consecutive, because Command finds the row by subtracting the first one.
// The row number is also the index into the record's w array.
constexpr Row kRows[4] = {{71, 151, 111, -100}, {72, 152, 112, -100}, {73, 153, 113, -100}, {74, 154, 114, 0}};

/* Commands 581..591: highlight, midtone, shadow and soft edge. */
constexpr WORD kFirstEffect = 581, kLastEffect = 591;
// The index is the command less 581, so the table and the id range must change together. Command
// 581 sets 10, 5, -5 and 25; command 591 takes the last entry, 50, 0, -50 and 25.
constexpr short kEffects[11][4] = {{10, 5, -5, 25},   {0, 10, 0, 25},   {0, -5, 10, 25},    {-10, -5, 0, 25},
                                   {0, -10, 0, 25},   {0, 0, -10, 25},  {12, 20, 20, 25},   {-10, -15, -10, 25},
                                   {10, 0, -10, 25},  {-20, 0, 20, 25}, {50, 0, -50, 25}};

constexpr WORD kContinue = 101, kAddEffect = 574, kDeleteEffect = 575;
constexpr WORD kAddDialog = 554, kDeleteDialog = 555;
constexpr short kMenuPosition = 15, kHelpBase = 100;
constexpr UINT kIdsUserPopup = 5576;
constexpr WORD kBlockAndRows = BRUSH_GROUP_BLOCK | BRUSH_GROUP_ROWS | BRUSH_GROUP_ROW3;

ToolOptionRecord *Record(void) { return ToolOptionsOf(TOOL_DODGE_BURN); }

void Enable(HWND dialog, WORD id, BOOL on) {
  if (HWND item = GetDlgItem(dialog, id))
    EnableWindow(item, on);
}

void SetButton(HWND dialog, WORD id, BOOL down) { SendMessage(GetDlgItem(dialog, id), KVIBM_SETSTATE2, down ? 1 : 0, 0); }

/* The four values shown; the sliders follow their fields. */
void ShowValues(HWND dialog, const short *values) {
  for (int i = 0; i < 4; i++) {
    if (HWND s = GetDlgItem(dialog, kRows[i].slider))
      SETSLIDERPOS(s, 0, values[i], kRows[i].edit);
    // The value is widened as a signed number and written with the signed flag, so -10 appears
    // with its minus.
    SetDlgItemInt(dialog, kRows[i].edit, (UINT)(int)values[i], TRUE);
  }
}

// The record is filled before the controls because each field write sends EN_CHANGE, and Command
// handles it without a guard. FieldChanged then meets a field that already agrees with its stored
// value.
void SetValues(HWND dialog, ToolOptionRecord *rec, const short *values) {
  for (int i = 0; i < 4; i++)
    rec->w[i] = values[i];
  ShowValues(dialog, values);
}

// The page works on full tone images only; for others the controls are greyed and the stored
// values stay untouched.
void Refresh(HWND dialog, ToolOptionRecord *rec) {
  const BOOL full = RibbonPageClass() == PAGE_FULL_TONE;
  for (WORD id : {(WORD)124, (WORD)74, (WORD)154, (WORD)114, kContinue})
    Enable(dialog, id, full);
  BrushPageEnableGroups(dialog, kBlockAndRows, full);
  if (full)
    BrushPageShowSize(dialog, rec->dodge.width, rec->dodge.height);
}

BOOL Init(HWND dialog) {
  ToolOptionRecord *rec = Record();
  if (!rec)
    return TRUE;
  RibbonPageWindow = dialog;
  for (int i = 0; i < 4; i++)
    RibbonSetSliderField(dialog, kRows[i].edit, kRows[i].slider, kRows[i].min, 100, rec->w[i], kRows[i].spin);
  // The stored brush goes in before Refresh, which then greys the block if the image does not
  // allow it.
  BrushBlockInit(dialog, (WORD)rec->dodge.shape, rec->dodge.width, rec->dodge.height);
  SetButton(dialog, kContinue, rec->dodge.continuous);
  Refresh(dialog, rec);
  return TRUE;
}

void FieldChanged(HWND dialog, ToolOptionRecord *rec, int row) {
  // The small buffer serves only to recognise a lone minus: "-100" is cut to "-10", which is
  // enough for the comparison. The number itself is left to RibbonCheckSpinField.
  char text[4] = "";
  GetDlgItemText(dialog, kRows[row].edit, text, sizeof text);
  // Only the first three rows accept negative numbers, so a minus in Soft Edge goes straight to
  // the check.
  if (row < 3 && strcmp(text, "-") == 0)
    return;
  RibbonCheckSpinField(dialog, kRows[row].edit, kRows[row].slider, kRows[row].min, 100, 0, &rec->w[row], FALSE, TRUE);
}

/* Effect i's four numbers after its name; FALSE for an empty entry or one
 * without a comma. */
BOOL ReadUserEffect(short i, short *values) {
  char key[32], value[USER_EFFECT_NAME + 32];
  wsprintf(key, "HMS_UserDef%d", (int)i);
  GetPrivateProfileString(IniSectionUi, key, "", value, sizeof value, IniPaths.privateIni);
  // The name ends at the first comma, so it cannot contain one itself. An entry "Glow,10,5,-5,25"
  // yields 10, 5, -5 and 25.
  char *at = strchr(value, ',');
  if (!value[0] || !at)
    return FALSE;
  at++;
  for (int k = 0; k < 4; k++) {
    long v = 0;
    at = ToolListNextNumber(at, &v);
    values[k] = (short)v;
  }
  return TRUE;
}

void RunDialog(WORD id, DLGPROC proc) {
  // The help context is set from the current tool before the modal dialog starts, as DlgRunModal
  // does not return until it closes.
  HelpContext = (WORD)(ToolGetCurrent() + kHelpBase);
  DlgRunModal(AppInstance, id, AppFrameWindow, proc);
}

BOOL Command(HWND dialog, WORD id, WORD code) {
  ToolOptionRecord *rec = Record();
  if (!rec)
    return FALSE;
  // The brush block sees each command first; what it handles never reaches the tests below.
  if (BrushBlockCommand(dialog, id, code, &rec->dodge.shape, &rec->dodge.width, &rec->dodge.height))
    return TRUE;
  if (id >= kRows[0].edit && id <= kRows[3].edit) {
    // The id less 71 is the row, so a change in field 73 checks row 2, the shadow value.
    if (code == EN_CHANGE)
      FieldChanged(dialog, rec, id - kRows[0].edit);
    return TRUE;
  }
  if (id >= kFirstEffect && id <= kLastEffect) {
    SetValues(dialog, rec, kEffects[id - kFirstEffect]);
    return TRUE;
  }
  if (id >= USER_EFFECT_FIRST_ID && id < USER_EFFECT_FIRST_ID + USER_EFFECT_MAX) {
    short values[4];
    // The count is tested before the INI file is read, and the values are used only after a
    // successful read. An id past the last effect, or an unreadable entry, is still answered with
    // TRUE but changes nothing.
    if (id - USER_EFFECT_FIRST_ID < UserEffectCount() && ReadUserEffect((short)(id - USER_EFFECT_FIRST_ID), values))
      SetValues(dialog, rec, values);
    return TRUE;
  }
  switch (id) {
  case kContinue: rec->dodge.continuous = !rec->dodge.continuous; return TRUE;
  case STROKE_CMD_LAST_ENABLED:
  case STROKE_CMD_UNDO_LAST: StrokeUndoLastStroke(id); return TRUE;
  case SHAPE_CMD_DEFINE:
    ShapeDefineForPage(dialog, BRUSH_PREVIEW_BUTTON, &rec->dodge.width, &rec->dodge.height, &rec->dodge.shape);
    return TRUE;
  case SHAPE_CMD_EDIT:
    ShapeEditForPage(dialog, BRUSH_PREVIEW_BUTTON, &rec->dodge.width, &rec->dodge.height, &rec->dodge.shape);
    return TRUE;
  case kAddEffect: RunDialog(kAddDialog, (DLGPROC)DodgeBurnAddEffectProc); return TRUE;
  case kDeleteEffect: RunDialog(kDeleteDialog, (DLGPROC)DodgeBurnDeleteEffectProc); return TRUE;
  case RIBBON_CMD_FLOAT:
    if (code == 2)
      Refresh(dialog, rec);
    return TRUE;
  default: return FALSE;
  }
}

HMENU PrepareMenu(void) {
  HMENU menu = ToolMenuPrepare(kMenuPosition);
  if (!menu)
    return 0;
  const short n = UserEffectCount();
  // Delete is greyed while there are no effects; this is set again at each opening, unlike the
  // popup below.
  EnableMenuItem(menu, kDeleteEffect, MF_BYCOMMAND | (n > 0 ? MF_ENABLED : MF_GRAYED));
  /* The popup lives in the loaded menu once made (Add and Delete keep it
   * up to date): it is made at the first opening that finds effects. */
  if (n > 0 && !UserEffectsPopup(menu)) {
    HMENU popup = CreatePopupMenu();
    char title[64];
    LoadString(AppInstance, kIdsUserPopup, title, sizeof title);
    // If the popup cannot be created, the loop and the append are both skipped and the menu opens
    // without it.
    for (short i = 0; popup && i < n; i++) {
      char name[USER_EFFECT_NAME];
      UserEffectName(i, name, sizeof name);
      // The id is the first effect id plus the index, the same sum Command undoes.
      AppendMenu(popup, MF_STRING, (UINT)(USER_EFFECT_FIRST_ID + i), name);
    }
    // Once appended, the popup belongs to the menu and is destroyed with it, so it is not freed
    // here.
    if (popup)
      AppendMenu(menu, MF_POPUP, (UINT)popup, title);
  }
  return menu;
}

} // namespace

BOOL CALLBACK DodgeBurnPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_COMMAND: return Command(dialog, (WORD)wParam, HIWORD(lParam));
  case WM_MDIACTIVATE:
    if (ToolOptionRecord *rec = Record())
      Refresh(dialog, rec);
    return TRUE;
  // The menu handle itself is the answer, and zero means there is no menu to show.
  case WM_INITMENU: return (BOOL)PrepareMenu();
  case RIBBON_DRAWPREVIEW:
    // The preview is drawn from the record rather than the fields, so changes to the shape or size
    // must be stored before a redraw.
    if (ToolOptionRecord *rec = Record())
      BrushPreviewDraw(dialog, (int)wParam, (const PAINTSTRUCT FAR *)lParam, (WORD)rec->dodge.shape, rec->dodge.width,
                       rec->dodge.height);
    return TRUE;
  default: return FALSE;
  }
}
