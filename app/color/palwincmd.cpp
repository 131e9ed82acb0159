/* The Color Palette's commands: its controls (target, source radios,
 * wells, strip, slider edits), its menu (palette files, colour model,
 * Paste, Pick from Selection, Default, layouts, the custom colour set) and
 * the menu's enabling before it opens. */
#include "palwin.h"

#include "appinstance.h"
#include "appstate.h"
#include "brushpage.h"
#include "msgbox.h"
#include "clip.h"
#include "color.h"
#include "colorsettings.h"
#include "dlgrun.h"
#include "docrows.h"
#include "eyedrop.h"
#include "filecommon.h"
#include "files.h"
#include "help.h"
#include "msgbox.h"
#include "recent.h"
#include "toolopts.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

namespace {

const WORD kHelpContext = 45057;
// These ids are shared by the recent-file list and the dispatch in PalHandleCommand, so the range
// has to match the ids that RecentAddNumbered hands out from the first one.
const WORD kFirstPalFile = 431, kLastPalFile = 438;
// Zero-based menu positions, used with MF_BYPOSITION and GetSubMenu; adding or removing a menu
// entry ahead of them means changing these numbers.
const short kCustomPosition = 10, kPastePosition = 7, kPickPosition = 8;

HWND Item(WORD id) { return GetDlgItem(PalState.window, id); }

// Without a view the answer is RGB, so PalUpdateMenu treats an empty workspace as editable in the
// layouts other than 3.
short ActiveType(void) {
  HWND view = ViewActiveWindow();
  return view ? ViewGetDocType(view) : (short)DOC_RGB;
}

BOOL EditableClass(short type) { return type == DOC_RGB || type == DOC_GRAY || type == DOC_CMYK; }

// The top bit of the key state makes the short negative while the key is down.
BOOL Shift(void) { return GetKeyState(VK_SHIFT) < 0; }

void Refresh(void) {
  PalShowCurrentColor(PalState.window, nullptr);
  PalRefreshWindow();
}

// The notification code is taken from the high word of lParam, so callers must pass it packed that
// way; OnStrip and the slider edits rely on the same packing.
void OnTarget(LPARAM lParam) {
  if (HIWORD(lParam) != CBN_SELCHANGE)
    return;
  // The list index is used directly as the target number, so the combo's entries must stand in the
  // order of the PAL_TARGET constants.
  const short target = (short)SendMessage(Item(PAL_ID_TARGET), CB_GETCURSEL, 0, 0);
  if (target < PAL_TARGET_FG || target > PAL_TARGET_CUSTOM)
    return;
  RibbonEyedropOptions.target = target;
  Refresh();
  // The target travels inside the command number, as an offset from the base, and the second
  // argument stays 0.
  EyedropTellPage(EYEDROP_PAGE_TARGET_COMMAND + target, 0);
}

void OnSource(WORD id) {
  PalState.userMode = id == PAL_ID_PICK ? PAL_MODE_PICK : PAL_MODE_EDIT;
  PalSyncSourceButtons();
}

/* Wells 113 and 114: black or white into the target (Shift exchanges
 * foreground and background). */
void OnBlackWhite(WORD id) {
  if (ColorState.changeKind != COLOR_CHANGE_WELL)
    return;
  // A local copy: Shift redirects this one click and leaves the stored target as it was. With
  // background as the target, Shift and a click set the foreground.
  short target = RibbonEyedropOptions.target;
  if (Shift() && target != PAL_TARGET_CUSTOM)
    target = target == PAL_TARGET_FG ? PAL_TARGET_BG : PAL_TARGET_FG;
  EyedropSetColor(target, id == PAL_ID_BLACK ? 0x000000 : 0xFFFFFF);
  Refresh();
}

/* Strip 124: a cell of the recent colours becomes the foreground (Shift:
 * the background; the reverse for a background target); with the custom
 * target a click selects the entry, a double click (-1) edits the set. */
void OnStrip(LPARAM lParam) {
  // The cast to short turns a low word of 0xFFFF into -1, the double-click mark; as a WORD it
  // would be 65535 and the test for a negative cell would fail.
  const short cell = (short)LOWORD(lParam);
  if (ColorState.changeKind != COLOR_CHANGE_WELL)
    return;
  if (RibbonEyedropOptions.target == PAL_TARGET_CUSTOM) {
    if (cell < 0) {
      PalCustomCommand(478);
      return;
    }
    if (cell >= CustomColorSet.count)
      return;
    CustomColorSet.current = cell;
    Refresh();
    EyedropTellPage(EYEDROP_PAGE_STRIP_COMMAND, cell);
    return;
  }
  // With a foreground or background target the double-click mark is dropped here, before it could
  // index in front of the array.
  if (cell < 0 || cell >= COLOR_CUSTOM_COUNT)
    return;
  DWORD color = ColorState.custom[cell];
  // The comparison works as an exclusive or. Target foreground: plain click gives foreground,
  // Shift gives background. Target background: plain click gives background, Shift gives
  // foreground.
  BOOL background = Shift() != (RibbonEyedropOptions.target == PAL_TARGET_BG);
  ColorAccessFgBg(background ? COLOR_SET_BG : COLOR_SET_FG, &color);
  Refresh();
}

void OnModel(WORD id) {
  if (ColorSettings.paletteModel == (short)id)
    return;
  ColorSettings.paletteModel = (short)id;
  // The rows are rebuilt before the colour is shown, because PalShowSliders fills as many rows as
  // the last setup stored; going from RGB to CMYK the fourth row would otherwise stay out.
  PalSetupSliders();
  Refresh();
}

/* A palette file into the palette image, undoably. */
void LoadPalette(LPCSTR name) {
  // The question comes first so that Cancel leaves the palette untouched, and the undo step is
  // begun only after the image's record has been read, so an early exit opens none.
  if (!PalQuerySaveChanges(PalState.palClass, 0))
    return;
  const short slot = PalDocSlot(PalState.palClass);
  DOCRECORD d;
  if (slot < 0 || PalState.docs[slot] <= 0 || !DocCopyRecord(PalState.docs[slot], &d))
    return;
  if (PalUndoBegin(457) != 1)
    return;
  // Only a file that loaded enters the recent list; the window is refreshed whether or not the
  // load succeeded.
  if (PalLoadPaletteImage(d.image, name, 2, TRUE) == 1)
    RecentAddNumbered(PalState.menu, name, 0, kFirstPalFile);
  PalRefreshWindow();
}

void OnRecentPalette(WORD id) {
  if (RecentGetItemFile(PalState.menu, id, TRUE) <= 0)
    return;
  // The name is copied out of the shared RecentItemName before LoadPalette goes on to update the
  // recent list.
  char name[260];
  lstrcpyn(name, RecentItemName, sizeof name);
  LoadPalette(name);
}

// Returns 1 when the dialog was accepted, with the chosen name in FileDialogName. The palette
// directory is lent to the dialog and taken back on acceptance, so cancelling leaves the setting
// alone.
short AskPaletteFile(BOOL save) {
  if (ColorSettings.palFileDir[0] && FileDialogDir)
    lstrcpyn(FileDialogDir, ColorSettings.palFileDir, COLOR_DIR_SIZE);
  const FileDialogDesc &desc = FileDialogDescs[save ? FILE_DESC_SAVEPALETTE : FILE_DESC_LOADPALETTE];
  short r = (short)DlgRunModalEx(AppInstance, DLG_FILECOMMON, PalState.window, nullptr, (LPARAM)&desc);
  if (r == 1 && FileDialogDir)
    lstrcpyn(ColorSettings.palFileDir, FileDialogDir, COLOR_DIR_SIZE);
  return r;
}

void OnLoadPalette(void) {
  if (!PalQuerySaveChanges(PalState.palClass, 0) || AskPaletteFile(FALSE) != 1)
    return;
  // LoadPalette may ask about unsaved changes and open the Save dialog, which delivers its name in
  // the same FileDialogName; without this copy the file just saved could be loaded instead of the
  // chosen one.
  char name[260];
  lstrcpyn(name, FileDialogName, sizeof name);
  LoadPalette(name);
}

void OnSavePalette(void) {
  if (AskPaletteFile(TRUE) != 1)
    return;
  DocUndoSetState(UNDO_OP_BEGIN);
  short r;
  // Indexed classes save the palette held by the active document; the other classes save the
  // palette image kept in their slot.
  if (PalState.palClass == PAL_CLASS_INDEXED || PalState.palClass == PAL_CLASS_INDEXED16) {
    DOCRECORD d;
    const BOOL has = DocCopyRecord(ViewActiveDoc(), &d) && d.palette;
    r = has ? PalSaveFile(0, d.palette, nullptr, FileDialogName, PalState.window) : (short)PAL_ERR_NOPALETTE;
    // The name is remembered after a successful save. The error box here covers just the missing
    // palette, not a failure inside PalSaveFile.
    if (r == 1)
      PalSetFileName(FileDialogName, PalState.palClass);
    else if (!has)
      ErrShowCode(PalState.window, r, 0, 0);
  } else {
    const short slot = PalDocSlot(PalState.palClass);
    r = slot >= 0 ? PalSaveImageFile(PalState.window, FileDialogName, PalState.docs[slot], 0) : (short)PAL_ERR_NOIMAGE;
  }
  if (r == 1)
    RecentAddNumbered(PalState.menu, FileDialogName, 0, kFirstPalFile);
}

void WithWaitCursor(short (*operation)(void)) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = operation();
  // The old cursor returns before a possible error box, so the box does not appear under the
  // hourglass.
  SetCursor(old);
  if (r < 0)
    ErrShowCode(PalState.window, r, 0, 0);
}

// Binds the current palette class, since WithWaitCursor takes an operation without arguments.
short ResetCurrent(void) { return PalResetDefault(PalState.palClass); }

void OnPaste(void) {
  if (PalState.palClass == PAL_CLASS_INDEXED || PalState.palClass == PAL_CLASS_INDEXED16)
    return;
  if (PalUndoBegin(455) == 1)
    WithWaitCursor(PalPasteClipboard);
}

void OnDefault(void) {
  if (PalUndoBegin(480) == 1)
    WithWaitCursor(ResetCurrent);
}

// Items 483..486 stand for layouts 0..3, and adding 7 gives the frame commands 490..493. Item 485
// is layout 2 and is sent as 492, which OnLayout turns back into 2. Choosing the current layout
// does nothing.
void OnLayoutItem(WORD id) {
  if ((short)(id - 483) != ColorSettings.paletteLayout && AppFrameWindow)
    SendMessage(AppFrameWindow, WM_COMMAND, (WPARAM)(id + 7), 0);
}

/* 490..493: the window made again in the layout. */
void OnLayout(WORD id) {
  DocUndoSetState(UNDO_OP_BEGIN);
  // The old window goes while paletteLayout still names the layout it was built for; the new value
  // must be in place before PalToggleWindow runs.
  PalDestroyWindow();
  ColorSettings.paletteLayout = (short)(id - 490);
  PalToggleWindow();
}

void Enable(HMENU menu, UINT item, BOOL on, UINT by = MF_BYCOMMAND) {
  EnableMenuItem(menu, item, by | (on ? MF_ENABLED : MF_GRAYED));
}

} // namespace

HMENU PalCustomMenu(void) { return PalState.menu ? GetSubMenu(PalState.menu, kCustomPosition) : (HMENU)0; }

void PalUpdateMenu(void) {
  HMENU m = PalState.menu;
  if (!m)
    return;
  // The document's type and what its view displays can differ: an RGB document showing one channel
  // as gray keeps Load and Default enabled while the colour model items are grayed.
  const short layout = ColorSettings.paletteLayout, type = ActiveType();
  HWND view = ViewActiveWindow();
  const short display = view ? ViewGetDisplayType(view) : (short)DOC_RGB;
  const BOOL notMini = layout != 3, editable = EditableClass(type) && notMini;
  for (WORD id = 483; id <= 486; id++)
    CheckMenuItem(m, id, MF_BYCOMMAND | (id - 483 == layout ? MF_CHECKED : MF_UNCHECKED));
  for (WORD id = PAL_MODEL_RGB; id <= PAL_MODEL_CMYK; id++) {
    CheckMenuItem(m, id, MF_BYCOMMAND | (id == ColorSettings.paletteModel ? MF_CHECKED : MF_UNCHECKED));
    Enable(m, id, display != DOC_GRAY);
  }
  Enable(m, 458, notMini);
  Enable(m, 480, editable);
  Enable(m, 457, editable);
  for (WORD id = kFirstPalFile; id <= kLastPalFile; id++) {
    // GetMenuState gives -1 for an id that is not in the menu; the recent files are numbered
    // without gaps, so the first missing id ends the loop.
    if (GetMenuState(m, id, MF_BYCOMMAND) == (UINT)-1)
      break;
    Enable(m, id, editable);
  }
  DOCRECORD d;
  const BOOL selection = DocCopyRecord(ViewActiveDoc(), &d) && d.mask > 0;
  Enable(m, kPickPosition, notMini && selection && (type == DOC_RGB || type == DOC_GRAY), MF_BYPOSITION);
  const short clipType = ClipAvailable(0) ? ClipImageType() : (short)0;
  // An RGB or gray display takes any clipboard image type, while another display needs the same
  // type: CMYK on CMYK passes, RGB on CMYK does not. Indexed displays are ruled out below even
  // when the types match.
  const BOOL pasteType = display == DOC_RGB || display == DOC_GRAY || display == clipType;
  Enable(m, kPastePosition,
         notMini && clipType > 0 && pasteType && display != DOC_INDEXED && display != DOC_INDEXED16, MF_BYPOSITION);
  Enable(m, kCustomPosition, RibbonEyedropOptions.target == PAL_TARGET_CUSTOM && EditableClass(type) && notMini,
         MF_BYPOSITION);
  if (HMENU custom = PalCustomMenu()) {
    const BOOL several = CustomColorSet.count >= 2;
    Enable(custom, 471, several);
    Enable(custom, 472, several);
    Enable(custom, 475, several);
    Enable(custom, 470, CustomColorSet.count < PAL_CUSTOM_MAX);
  }
}

// Returns 1 for a command dealt with here, even if its handler chose to ignore it, 0 without a
// palette window, and otherwise whatever PalCustomCommand answers.
LRESULT PalHandleCommand(WORD id, LPARAM lParam) {
  if (!PalState.window)
    return 0;
  switch (id) {
  // Id 1 is IDOK, which Enter sends in a dialog; it hands the keyboard back to the canvas, or to
  // the frame when there is none, instead of closing the palette.
  case 1: {
    HWND canvas = ViewActivePaintWindow();
    SetFocus(canvas ? canvas : AppFrameWindow);
    return 1;
  }
  case PAL_ID_PICK:
  case PAL_ID_EDIT: OnSource(id); return 1;
  case PAL_ID_TARGET: OnTarget(lParam); return 1;
  case 101:
  case 488: AppShowHelpContext(kHelpContext); return 1;
  case PAL_ID_WELL:
    if (ColorState.changeKind != COLOR_CHANGE_WELL)
      Refresh();
    return 1;
  case PAL_ID_BLACK:
  case PAL_ID_WHITE: OnBlackWhite(id); return 1;
  case PAL_ID_STRIP: OnStrip(lParam); return 1;
  case 455: OnPaste(); return 1;
  case 456: PalPickFromSelection(0, ViewActiveDoc()); return 1;
  case 457: OnLoadPalette(); return 1;
  case 458: OnSavePalette(); return 1;
  case 480: OnDefault(); return 1;
  default: break;
  }
  if (id >= PAL_ID_EDITS && id < PAL_ID_EDITS + PAL_SLIDERS) {
    // Other notifications from the edits, such as focus changes, count as handled but change
    // nothing.
    if (HIWORD(lParam) == EN_CHANGE)
      PalSliderEdited(id);
    return 1;
  }
  if (id >= kFirstPalFile && id <= kLastPalFile) {
    OnRecentPalette(id);
    return 1;
  }
  if (id >= PAL_MODEL_RGB && id <= PAL_MODEL_CMYK) {
    OnModel(id);
    return 1;
  }
  if (id >= 483 && id <= 486) {
    OnLayoutItem(id);
    return 1;
  }
  if (id >= 490 && id <= 493) {
    OnLayout(id);
    return 1;
  }
  return PalCustomCommand(id);
}
