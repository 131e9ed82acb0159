/* The custom tool class's files and settings: reading and writing the
 * "CustomTools" list of a .CTL file, the question whether to save a
 * changed class, installing a class in the palette, and the two [UI]
 * keys that remember the current file and the dialogs' directory. */
#include "toolcustom.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "filecommon.h"
#include "files.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "msgbox.h"
#include "toolpal.h"

#include <cstdio>
#include <cstring>

// Moves the custom class between three places: a .CTL file, the dialog's working copy and the
// palette's tables. Which copy is meant follows from the arguments: loading compares the cells
// pointer, saving looks for a dialog handle, and the question compares its owner with the frame.
// Each copy has its own change flag, which a successful load clears and ToolAskSaveCustomClass
// tests. At start-up the settings are read, the named file is parsed into local arrays, and
// ToolPaletteApplyCustomClass installs the result.
char ToolCustomFile[TOOL_CUSTOM_PATH];
char ToolCustomDir[TOOL_CUSTOM_PATH];
BOOL ToolCustomChanged;
ToolCustomState ToolCustomWork;

namespace {

constexpr char kSection[] = "UI";
// One key name with two uses: in a .CTL file it holds the list of cells, in the private ini file
// the name of the current .CTL file.
constexpr char kKeyList[] = "CustomTools";
constexpr char kKeyDir[] = "DirCustomTools";
constexpr WORD kAskSave = 5909;
// Room enough for a full list: 21 entries of at most two characters with 20 commas make 62.
constexpr int kValueChars = 127;
constexpr short kLastSlot = TOOL_CUSTOM_MAX - 1; /* slots 0..20 can be custom */

/* The number of one token: TRUE for "-1" or a run of digits of a value
 * that fits, into *n. */
BOOL TokenValue(const char *from, const char *to, int *n) {
  const BOOL minus = *from == '-';
  if (minus)
    from++;
  // Refuses a lone minus and more than four digits, so v stays at or below 9999 and cannot
  // overflow.
  if (from == to || to - from > 4)
    return FALSE;
  int v = 0;
  for (const char *p = from; p < to; p++) {
    if (*p < '0' || *p > '9')
      return FALSE;
    v = v * 10 + (*p - '0');
  }
  *n = minus ? -v : v;
  return TRUE;
}

} // namespace

// Parses into local arrays and copies them out only when at least one tool was found. Tokens that
// are invalid, out of range or repeated take no cell: "3,x,-1,3,99,5" gives 3, an empty cell and
// 5.
short ToolLoadCustomFile(HWND dialog, LPCSTR file, short *cells, BOOL *flags) {
  char text[kValueChars + 1] = "";
  GetPrivateProfileString(kSection, kKeyList, "", text, sizeof text, file);
  short taken[TOOL_CUSTOM_MAX];
  BOOL in[TOOL_SLOTS] = {};
  short count = 0, slots = 0;
  for (const char *p = text; *p && count < TOOL_CUSTOM_MAX;) {
    // Any character other than a digit or minus separates tokens, not just the comma.
    if (!(*p == '-' || (*p >= '0' && *p <= '9'))) {
      p++;
      continue;
    }
    const char *end = p;
    // Digits and minus signs are taken as one run, so "1-2" is a single token, which TokenValue
    // refuses.
    while (*end == '-' || (*end >= '0' && *end <= '9'))
      end++;
    int n;
    if (TokenValue(p, end, &n)) {
      if (n == -1) {
        taken[count++] = -1;
      } else if (n >= 0 && n <= kLastSlot && !in[n]) {
        in[n] = TRUE;
        taken[count++] = (short)n;
        slots++;
      }
    }
    p = end;
  }
  if (slots < 1)
    return 0;
  // A list shorter than 21 is filled up with empty cells, which is why ToolSaveCustomFile can
  // leave trailing ones out.
  for (short i = 0; i < TOOL_CUSTOM_MAX; i++)
    cells[i] = i < count ? taken[i] : (short)-1;
  for (short s = 0; s < TOOL_SLOTS; s++)
    flags[s] = in[s];
  // The address tells whether the dialog's copy was filled. Its old selections refer to the former
  // class and are dropped; other callers affect the palette's change flag instead.
  if (cells == ToolCustomWork.cells) {
    std::memset(ToolCustomWork.leftSel, 0, sizeof ToolCustomWork.leftSel);
    std::memset(ToolCustomWork.rightSel, 0, sizeof ToolCustomWork.rightSel);
    ToolCustomWork.changed = FALSE;
    ToolCustomRecount();
  } else {
    ToolCustomChanged = FALSE;
  }
  (void)dialog;
  return 1;
}

short ToolSaveCustomFile(HWND dialog, LPCSTR file) {
  const short *cells = dialog ? ToolCustomWork.cells : ToolCustomSlots;
  // Trailing empty cells are not written: 3, empty, 5 and then nothing becomes "3,-1,5". A class
  // without tools is written as "-1".
  short last = 0;
  for (short i = 0; i < TOOL_CUSTOM_MAX; i++)
    if (cells[i] >= 0)
      last = i;
  char text[TOOL_CUSTOM_MAX * 4 + 1] = "";
  for (short i = 0, at = 0; i <= last; i++)
    at += std::snprintf(text + at, sizeof text - (size_t)at, i ? ",%d" : "%d", cells[i]);
  /* A class that cannot be written stays unsaved: its flags and the
   * current file are kept, so that the question at exit comes back. */
  if (!WritePrivateProfileString(kSection, kKeyList, text, file)) {
    ErrShowFileCode(dialog ? dialog : AppFrameWindow, TOOLCUSTOM_ERR_WRITE, file);
    return TOOLCUSTOM_ERR_WRITE;
  }
  // The caller may pass ToolCustomFile itself, and then there is nothing to copy.
  if (file != ToolCustomFile)
    lstrcpyn(ToolCustomFile, file, sizeof ToolCustomFile);
  if (dialog)
    ToolCustomDlgShowFile(dialog, ToolCustomFile);
  ToolCustomChanged = FALSE;
  ToolCustomWork.changed = FALSE;
  return TOOLCUSTOM_SAVED;
}

short ToolAskSaveCustomClass(HWND owner) {
  const BOOL fromFrame = owner == AppFrameWindow;
  if (!(fromFrame ? ToolCustomChanged : ToolCustomWork.changed))
    return 1;
  // A null dialog makes ToolSaveCustomFile write the palette's class.
  HWND dialog = fromFrame ? (HWND)0 : owner;
  switch (MsgBoxById(owner, kAskSave, 0, 0)) {
  // No lets the caller go on without saving; the change flag stays set.
  case IDNO: return 1;
  case IDYES: break;
  default: return 0;
  }
  // A file name is asked for only when no file is current, and cancelling that dialog counts as
  // cancelling the question.
  if (!ToolCustomFile[0]) {
    if (FileDialogDir && ToolCustomDir[0])
      lstrcpyn(FileDialogDir, ToolCustomDir, TOOL_CUSTOM_PATH);
    if (DlgRunModalEx(AppInstance, DLG_FILECOMMON, owner, nullptr,
                      (LPARAM)&FileDialogDescs[FILE_DESC_SAVETOOLS]) != 1)
      return 0;
    if (FileDialogDir)
      lstrcpyn(ToolCustomDir, FileDialogDir, sizeof ToolCustomDir);
    lstrcpyn(ToolCustomFile, FileDialogName, sizeof ToolCustomFile);
  }
  return ToolSaveCustomFile(dialog, ToolCustomFile) == TOOLCUSTOM_SAVED ? 1 : 0;
}

void ToolPaletteApplyCustomClass(const short *cells, const BOOL *flags) {
  short count = 0, first = -1;
  for (short i = 0; i < TOOL_CUSTOM_MAX; i++) {
    ToolCustomSlots[i] = cells[i] >= 0 && cells[i] <= kLastSlot ? cells[i] : (short)-1;
    // An empty cell gets tool id 0, which ToolPaletteToolClick answers with a beep.
    ToolWorkIds[TOOL_CUSTOM_FIRST + i] = ToolCustomSlots[i] >= 0 ? ToolSlotIds[ToolCustomSlots[i]] : (short)0;
    if (ToolCustomSlots[i] >= 0) {
      // The count runs to the last tool and includes gaps: 3, empty, 5 gives 3.
      count = (short)(i + 1);
      if (first < 0)
        first = i;
    }
  }
  for (short s = 0; s < TOOL_SLOTS; s++)
    ToolCustomFlags[s] = s <= kLastSlot && flags[s];
  ToolClassEntry &c = ToolClassTable[TOOL_CLASS_CUSTOM];
  c.count = count;
  const short at = (short)(c.current - TOOL_CUSTOM_FIRST);
  // The range tests guard the table reads after them. The class keeps its place only if that cell
  // still holds the tool in use.
  const BOOL keeps = at >= 0 && at < count && ToolCustomSlots[at] >= 0 &&
                     ToolWorkIds[c.current] == ToolCurrent.tool;
  if (!keeps)
    c.current = (short)(TOOL_CUSTOM_FIRST + (first < 0 ? 0 : first));
  // Called last because it reads the class entry and the working ids set above.
  ToolPaletteClassChanged(TOOL_CLASS_CUSTOM);
}

void ToolCustomLoadSettings(void) {
  IniReadUiString(kKeyDir, ToolCustomDir, sizeof ToolCustomDir);
  IniReadUiString(kKeyList, ToolCustomFile, sizeof ToolCustomFile);
  ToolCustomChanged = FALSE;
  if (!ToolCustomFile[0])
    return;
  short cells[TOOL_CUSTOM_MAX];
  BOOL flags[TOOL_SLOTS];
  // Local arrays are used, so the dialog's copy is untouched and a bad file leaves the default
  // class in place.
  if (!ToolLoadCustomFile(0, ToolCustomFile, cells, flags)) {
    ToolCustomFile[0] = '\0';
    return;
  }
  ToolPaletteApplyCustomClass(cells, flags);
}

void ToolCustomSaveSettings(void) {
  if (ToolCustomDir[0])
    WritePrivateProfileString(IniSectionUi, kKeyDir, ToolCustomDir, IniPaths.privateIni);
  if (ToolCustomFile[0])
    WritePrivateProfileString(IniSectionUi, kKeyList, ToolCustomFile, IniPaths.privateIni);
}
