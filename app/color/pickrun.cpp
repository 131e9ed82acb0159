/* The colour chooser dispatch: from the image type and the [UI]
 * ColorPicker preference, the program's own picker, the Windows colour
 * dialog or an external chooser runs, and the chosen colours come back in
 * PickState. Also the picker settings CP0 to CP3. */
#include "pick.h"

#include "appinstance.h"
#include "color.h"
#include "dlgrun.h"
#include "doc.h"
#include "inihelpers.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "status.h"
#include "uisettings.h"
#include "view.h"
#include "viewwnd.h"

#include <commdlg.h>


PickStateRec PickState;
// The same defaults as in PickLoadSettings, in force until that has run.
PickSettingsRec PickSettings = {PICK_RADIO_H, 1, PICK_CELL_16, 0};

namespace {

// Also the mask that keeps the 24 colour bits of a packed colour.
const DWORD kWhite = 0x00FFFFFF;
// ChooseColor requires an array of exactly 16 custom colours.
const short kCustomSlots = 16;
const short kIdsHelpKeys = 1231;
const short kIdsIdle = 1001;

enum : WORD {
  kHelpTrue = 45064,
  kHelpIndexed = 45065,
  kHelpWindows = 45073,
  kHelpGray = 45074,
  kHelpBw = 45088
};

BOOL TrueColorType(short type) { return type == DOC_RGB || type == DOC_CMYK; }

/* The result of a chooser that gives one colour. */
void TakeOne(DWORD color) {
  (PickState.which == 2 ? PickState.chosenBg : PickState.chosenFg) = color & kWhite;
  // Only the colour asked for is replaced; the other keeps the value PickRunChooser was given.
  PickState.result = PickState.which;
}

/* The own dialog for the type with its help context; 0 for a type none
 * serves. */
int RunOwnDialog(short type) {
  int id = PICK_DLG_PALETTE;
  WORD help;
  switch (type) {
  case DOC_RGB:
  case DOC_CMYK: id = PICK_DLG_TRUE, help = kHelpTrue; break;
  case DOC_GRAY: help = kHelpGray; break;
  case DOC_BW: help = kHelpBw; break;
  case DOC_INDEXED:
  case DOC_INDEXED16: help = kHelpIndexed; break;
  default: return 0;
  }
  // The previous help context is put back afterwards, since a chooser may be opened from another
  // dialog with its own help.
  WORD saved = HelpContext;
  HelpContext = help;
  DLGPROC proc = id == PICK_DLG_TRUE ? PickTrueDlgProc : PickPaletteDlgProc;
  int r = DlgRunModal(AppInstance, id, GetActiveWindow(), proc);
  HelpContext = saved;
  return r;
}

} // namespace

void PickToImageForm(LPBYTE out, DWORD color, short type, HPALETTE palette) {
  BYTE rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  BYTE gray = 0, index = 0;
  switch (type) {
  case DOC_RGB: out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2]; break;
  case DOC_GRAY: out[0] = ColorGrayOf(color); break;
  case DOC_INDEXED:
  case DOC_INDEXED16:
    // One call gives both the gray and the nearest palette index; only the index is used here.
    ColorRgbToGray(rgb, &gray, palette, &index);
    out[0] = index;
    break;
  // Only pure black gives 0: even 0x000001 counts as white. The mask ignores the top byte.
  case DOC_BW: out[0] = (color & kWhite) ? 1 : 0; break;
  default: break;
  }
}

short PickRunChooser(HWND owner, short imageType, HPALETTE palette, DWORD fg, DWORD bg, short which,
                     short single) {
  PickStateRec &s = PickState;
  // Clearing the record makes each early return below read as nothing chosen. It also zeroes the
  // image forms, which PickToImageForm does not touch for types such as CMYK.
  s = PickStateRec{};
  s.owner = owner, s.imageType = imageType, s.palette = palette;
  s.chosenFg = fg, s.chosenBg = bg;
  PickToImageForm(s.fgForm, fg, imageType, palette);
  PickToImageForm(s.bgForm, bg, imageType, palette);
  s.which = which, s.edited = (short)(which - 1), s.single = single;

  short picker = PrefsBlock.colorPicker;
  // The preference matters for RGB and CMYK only; other types go on to the program's own dialog. 0
  // is the own picker, 1 the Windows dialog, and 2 and up are external choosers numbered from 0,
  // so 3 means external chooser 1.
  if (picker >= 1 && TrueColorType(imageType)) {
    DWORD start = which == 2 ? bg : fg, chosen = 0;
    short ok = picker == 1 ? PickWindowsDialog(owner, start, &chosen)
                           : PickExternalChooser((short)(picker - 2), imageType, start, &chosen);
    if (ok)
      TakeOne(chosen);
    // Returned after a cancel too, so a caller must look at PickState.result to learn whether a
    // colour was chosen.
    return 1;
  }
  /* A dialog that could not be made (-1) chooses nothing either. */
  if (RunOwnDialog(imageType) <= 0)
    return 1;
  s.result = which;
  // The user can switch wells in the own dialog and change both colours, so both forms are made
  // anew whichever was asked for.
  PickToImageForm(s.chosenFgForm, s.chosenFg, imageType, palette);
  PickToImageForm(s.chosenBgForm, s.chosenBg, imageType, palette);
  return which;
}

short PickChooseColor(DWORD initial, DWORD FAR *out) {
  HWND view = ViewActiveWindow();
  // Without an open view the colour is chosen as for an RGB image, with no palette.
  short type = view ? ViewGetDocType(view) : DOC_RGB;
  HPALETTE palette = view ? (HPALETTE)ViewGetInfo(view, 17) : 0;
  // Foreground only, in single mode; white merely fills the background argument.
  PickRunChooser(GetActiveWindow(), type, palette, initial, kWhite, 1, 1);
  if (!PickState.result)
    return 0;
  *out = PickState.chosenFg;
  return 1;
}

short PickWindowsDialog(HWND owner, DWORD color, DWORD FAR *out) {
  COLORREF custom[kCustomSlots];
  // The array is local, so custom colours changed in the dialog last only until it closes.
  ColorAccessFgBg(COLOR_GET_CUSTOM, 0, 0, 0, (LPARAM)custom);
  /* The custom colour set's first eight would follow; an empty set
   * leaves them white. */
  for (short i = COLOR_CUSTOM_COUNT; i < kCustomSlots; i++)
    custom[i] = kWhite;
  CHOOSECOLOR cc{};
  /* The record's own size: 32 bytes on the 16-bit system. */
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.rgbResult = color;
  cc.lpCustColors = custom;
  // CC_RGBINIT makes the dialog start from rgbResult; CC_FULLOPEN opens it with the custom colour
  // part showing.
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  WORD saved = HelpContext;
  HelpContext = kHelpWindows;
  // ChooseColor runs its own modal loop, so the depth is raised by hand here and lowered again
  // below. Nothing may return between the two.
  DlgSetModalDepth((short)(ModalDepth + 1));
  if (UiSettings.showStatus)
    StatusShowText(MAKEINTRESOURCE(kIdsHelpKeys));
  BOOL ok = ChooseColor(&cc);
  if (UiSettings.showStatus)
    StatusShowText(MAKEINTRESOURCE(kIdsIdle));
  DlgSetModalDepth(ModalDepth > 0 ? (short)(ModalDepth - 1) : 0);
  HelpContext = saved;
  // On cancel the caller's colour is left untouched.
  if (!ok)
    return 0;
  *out = cc.rgbResult & kWhite;
  return 1;
}

void PickItemRect(HWND dialog, int item, RECT FAR *rect) {
  // Emptied first, so that a missing item leaves an empty rectangle rather than old contents.
  SetRectEmpty(rect);
  if (HWND w = GetDlgItem(dialog, item)) {
    GetWindowRect(w, rect);
    // The rectangle is passed as two points, so both corners go from screen to client coordinates.
    MapWindowPoints(0, dialog, (POINT *)rect, 2);
  }
}

short PickListExternal(HWND) { return 0; }

// PickRunChooser takes the 0 as a cancel and leaves PickState.result at 0.
short PickExternalChooser(short, short, DWORD, DWORD FAR *) { return 0; }

short CALLBACK CALLBACKPROC(short, short, short, short, short, short) { return 0; }

void PickLoadSettings(void) {
  const short def[4] = {PICK_RADIO_H, 1, PICK_CELL_16, 0};
  char key[4] = "CP0";
  short value[4];
  // Stepping the digit in place turns CP0 into CP1, CP2 and CP3, in the order of the defaults.
  for (short i = 0; i < 4; i++, key[2]++)
    value[i] = (short)IniReadUiInt(key, def[i], -32768, 32767);
  // A stored value outside the radio range, such as 200, falls back to the hue radio; the two
  // switches below accept any nonzero number as on.
  PickSettings.radio = value[0] >= PICK_RADIO_R && value[0] <= PICK_RADIO_V ? value[0] : PICK_RADIO_H;
  PickSettings.cellMode = value[1] != 0;
  PickSettings.cellSize = value[2] >= PICK_CELL_8 && value[2] <= PICK_CELL_32 ? value[2] : PICK_CELL_16;
  PickSettings.cmyk = value[3] != 0;
}

void PickSaveSettings(void) {
  // The order must match the one PickLoadSettings reads, because the position decides the key.
  const short value[4] = {PickSettings.radio, PickSettings.cellMode, PickSettings.cellSize, PickSettings.cmyk};
  char key[4] = "CP0";
  for (short i = 0; i < 4; i++, key[2]++)
    IniWriteInt(IniSectionUi, key, value[i]);
}
