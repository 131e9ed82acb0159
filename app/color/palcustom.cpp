/* The custom colour set: its commands (add, delete, rainbow, default,
 * reverse, load and save, the strip's edit) and the recent colour files of
 * the Color Palette's "Custom Color" submenu. */
#include "palwin.h"

#include "appinstance.h"
#include "brushpage.h"
#include "color.h"
#include "colorsettings.h"
#include "dlgrun.h"
#include "filecommon.h"
#include "files.h"
#include "recent.h"
#include "standins.h"

#include <algorithm>
#include <cstring>

namespace {

// Edits the one shared colour set in response to menu commands. PalCustomCommand dispatches each
// id to an editor and afterwards refreshes the current colour display and the eyedropper's
// colours. Editors check first whether there is anything to do, then call PalSetUndoBegin, and
// change the set last, so a refused command starts no undo step. Whole-set replacements from the
// presets, a file or the strip go through Take.
const WORD kAdd = 470, kDelete = 471, kDeleteOthers = 472, kRainbow = 473, kDefault = 474, kReverse = 475,
           kLoad = 476, kSave = 477, kFromStrip = 478, kFirstRecent = 460, kLastRecent = 467;

const DWORD kRainbowColors[7] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF0080};
const DWORD kDefaultColors[8] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000};

CustomColorSetRec &Set = CustomColorSet;

// The current position is kept unless it lies past the new end: position 9 with 7 colours becomes
// 6. Callers begin the undo step themselves, before the old colours are overwritten.
void Take(const DWORD *colors, short count) {
  std::copy(colors, colors + count, Set.colors);
  Set.count = count;
  if (Set.current > count - 1)
    Set.current = (short)(count - 1);
}

void AddColor(void) {
  if (Set.count >= PAL_CUSTOM_MAX)
    return;
  PalSetUndoBegin(kAdd);
  // Shifts from the top down so that no colour is overwritten before it is moved. A B C with B
  // current becomes A B B C, with the second B current.
  for (short i = Set.count; i > Set.current + 1; i--)
    Set.colors[i] = Set.colors[i - 1];
  Set.colors[Set.current + 1] = Set.colors[Set.current];
  Set.count++;
  Set.current++;
}

void DeleteColor(void) {
  if (Set.count <= 1)
    return;
  PalSetUndoBegin(kDelete);
  // The current index stays put, so the colour after the deleted one becomes current; deleting the
  // last one steps back by one.
  for (short i = Set.current; i + 1 < Set.count; i++)
    Set.colors[i] = Set.colors[i + 1];
  Set.count--;
  if (Set.current >= Set.count)
    Set.current = (short)(Set.count - 1);
}

void DeleteOthers(void) {
  if (Set.count <= 1)
    return;
  PalSetUndoBegin(kDeleteOthers);
  Set.colors[0] = Set.colors[Set.current];
  Set.count = 1;
  Set.current = 0;
}

void Reverse(void) {
  if (Set.count <= 1)
    return;
  PalSetUndoBegin(kReverse);
  // The current index is not mirrored, so it now refers to the colour at the opposite position.
  std::reverse(Set.colors, Set.colors + Set.count);
}

/* A file's colours become the set; the file joins the recent list. */
void LoadFile(LPCSTR name, WORD label) {
  // The file is read into a local array first, so a failed read leaves the set, the undo state and
  // the recent list alone.
  DWORD colors[PAL_CUSTOM_MAX];
  short count = 0;
  if (PalReadColorFile(name, colors, &count) != 1)
    return;
  PalSetUndoBegin(label);
  Take(colors, count);
  RecentAddNumbered(PalCustomMenu(), name, 0, kFirstRecent);
}

/* The generic file dialog, starting in [UI] ClrFileDir; 1 with the name
 * in FileDialogName. */
short AskFile(BOOL save) {
  // FileDialogDir can be null, hence the check before each copy. The directory is remembered only
  // when the dialog returns 1, so cancelling keeps the old one.
  if (ColorSettings.clrFileDir[0] && FileDialogDir)
    lstrcpyn(FileDialogDir, ColorSettings.clrFileDir, COLOR_DIR_SIZE);
  const FileDialogDesc &desc = FileDialogDescs[save ? FILE_DESC_SAVECOLORS : FILE_DESC_LOADCOLORS];
  short r = (short)DlgRunModalEx(AppInstance, DLG_FILECOMMON, PalState.window, nullptr, (LPARAM)&desc);
  if (r == 1 && FileDialogDir)
    lstrcpyn(ColorSettings.clrFileDir, FileDialogDir, COLOR_DIR_SIZE);
  return r;
}

void SaveFile(void) {
  if (AskFile(TRUE) != 1)
    return;
  // A file joins the recent list only once it has been written.
  if (PalSaveColorFile(FileDialogName, Set.colors, Set.count) == 1)
    RecentAddNumbered(PalCustomMenu(), FileDialogName, 0, kFirstRecent);
}

void FromStrip(void) {
  short count = 0;
  WORD style;
  DWORD colors[PAL_CUSTOM_MAX];
  HWND strip = PalState.window ? GetDlgItem(PalState.window, PAL_ID_STRIP) : 0;
  if (!strip || !ColorWellGetAll(strip, &count, &style, colors) || count < 1)
    return;
  PalSetUndoBegin(kFromStrip);
  Take(colors, std::min<short>(count, PAL_CUSTOM_MAX));
}

void Recent(WORD id) {
  if (RecentGetItemFile(PalCustomMenu(), id, TRUE) <= 0)
    return;
  char name[260];
  // Takes its own copy of the shared name, because LoadFile goes back into the recent list with
  // it.
  lstrcpyn(name, RecentItemName, sizeof name);
  LoadFile(name, kLoad);
}

} // namespace

CustomColorSetRec CustomColorSet = {7, 0, {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF0080, 0}, 0, 0, {}};

DWORD PalCustomCurrentColor(void) { return Set.colors[Set.current] & 0x00FFFFFFul; }

// Drops the top byte, as the getter does; it starts no undo step and refreshes no window.
void PalCustomSetCurrentColor(DWORD color) { Set.colors[Set.current] = color & 0x00FFFFFFul; }

// Returns 0 just for ids outside this set of commands. A cancelled dialog or an edit with nothing
// to do still refreshes and returns 1.
short PalCustomCommand(WORD command) {
  switch (command) {
  case kAdd: AddColor(); break;
  case kDelete: DeleteColor(); break;
  case kDeleteOthers: DeleteOthers(); break;
  case kRainbow: PalSetUndoBegin(kRainbow); Take(kRainbowColors, 7); break;
  case kDefault: PalSetUndoBegin(kDefault); Take(kDefaultColors, 8); break;
  case kReverse: Reverse(); break;
  case kLoad:
    if (AskFile(FALSE) == 1)
      LoadFile(FileDialogName, kLoad);
    break;
  case kSave: SaveFile(); break;
  case kFromStrip: FromStrip(); break;
  default:
    if (command < kFirstRecent || command > kLastRecent)
      return 0;
    Recent(command);
    break;
  }
  PalShowCurrentColor(PalState.window, nullptr);
  EyedropRefreshCustomColors(TRUE);
  return 1;
}
