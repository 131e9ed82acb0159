/* File > Print > Options: the printer is checked, the settings are kept
 * in a snapshot, dialog 820 runs, and Cancel puts the snapshot back. In
 * every case the settings file's [Active] is written, so that the file
 * always says what the program now uses. */
#include "printopts.h"
#include "printoptsint.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "inisettings.h"
#include "msgbox.h"

#include <cstddef>
#include <cstring>

namespace {

const short kErrNoPrinter = -15;
/* The snapshot: 13 mode words (three GDI, ten PostScript), the screens
 * (eight frequency and angle words, then the shape), then the curve set
 * with its size. */
const DWORD kModeBytes = 26, kScreenBytes = 18;
struct SnapshotHead {
  WORD modes[13];
  WORD screens[9];
  DWORD curveBytes;
};
static_assert(sizeof(SnapshotHead) == kModeBytes + kScreenBytes + 4, "the words lie without gaps");

/* The device named has a [devices] entry. */
BOOL Listed(LPCSTR device) {
  char value[8];
  return GetProfileString("devices", device, "", value, sizeof value) > 0;
}

/* The selected printer, made known again; FALSE when there is none. */
BOOL PrinterReady(void) {
  if (!PrintOptDevice()[0]) {
    IniReadDefaultPrinter();
  } else if (!Listed(PrintOptDevice())) {
    IniReadDefaultPrinter();
    if (!PrintOptDevice()[0])
      return FALSE;
  }
  return PrintOptDevice()[0] && PrintDetectPrinter() == 1;
}

/* The thirteen mode words, GDI then PostScript, lie one after another. */
void ModeWords(WORD *words, short direction) {
  static_assert(offsetof(PrintSettingsRec, psDataType) - offsetof(PrintSettingsRec, gdiColor) == 24,
                "the mode words lie without gaps");
  if (direction == PRINT_SAVE)
    std::memcpy(words, &PrintSettings.gdiColor, kModeBytes);
  else
    std::memcpy(&PrintSettings.gdiColor, words, kModeBytes);
}

/* The four frequencies, the four angles, then the shape. */
void ScreenWords(WORD *words, short direction) {
  PrintScreensRec &s = PrintSettings.screens;
  for (int p = 0; p < 4; p++) {
    if (direction == PRINT_SAVE) {
      words[p] = (WORD)s.freq[p];
      words[4 + p] = (WORD)s.angle[p];
    } else {
      s.freq[p] = (short)words[p];
      s.angle[p] = (short)words[4 + p];
    }
  }
  if (direction == PRINT_SAVE)
    words[8] = (WORD)s.shape;
  else
    s.shape = (short)words[8];
}

/* The curve set's size, count and layout for a size in bytes. */
void CurveFacts(DWORD bytes) {
  PrintFacts.curveSetSize = (WORD)bytes;
  PrintFacts.curveCount = (short)(bytes / 256);
  PrintFacts.curveLayout =
      bytes == 256 ? PRINT_CURVES_GRAY : bytes == 1280 ? PRINT_CURVES_CMYK : PRINT_CURVES_RGB;
}

/* The curve set into buffer, or back from it at its saved size. */
BOOL CurvesCopy(LPBYTE buffer, DWORD bytes, short direction) {
  if (direction == PRINT_RESTORE && GlobalSize(PrintSettings.curves) < bytes) {
    HGLOBAL bigger = PrintSettings.curves ? GlobalReAlloc(PrintSettings.curves, bytes, GMEM_MOVEABLE)
                                          : GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!bigger)
      return FALSE;
    PrintSettings.curves = bigger;
  }
  LPBYTE curves = PrintSettings.curves ? (LPBYTE)GlobalLock(PrintSettings.curves) : nullptr;
  if (!curves)
    return FALSE;
  if (direction == PRINT_SAVE) {
    std::memcpy(buffer, curves, bytes);
  } else {
    std::memcpy(curves, buffer, bytes);
    CurveFacts(bytes);
  }
  GlobalUnlock(PrintSettings.curves);
  return TRUE;
}

} // namespace

short PrintSettingsSnapshot(BOOL settings, BOOL screens, BOOL curves, short direction, HGLOBAL *block) {
  if (direction == PRINT_SAVE) {
    DWORD curveBytes = curves ? (PrintSettings.curves ? PrintFacts.curveSetSize : 0) : 0;
    *block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(SnapshotHead) + curveBytes);
    SnapshotHead *h = *block ? (SnapshotHead *)GlobalLock(*block) : nullptr;
    if (!h) {
      if (*block)
        GlobalFree(*block);
      *block = 0;
      return -1;
    }
    if (settings)
      ModeWords(h->modes, PRINT_SAVE);
    if (screens)
      ScreenWords(h->screens, PRINT_SAVE);
    h->curveBytes = curveBytes;
    if (curveBytes && !CurvesCopy((LPBYTE)(h + 1), curveBytes, PRINT_SAVE))
      h->curveBytes = 0;
    GlobalUnlock(*block);
    return 1;
  }
  SnapshotHead *h = *block ? (SnapshotHead *)GlobalLock(*block) : nullptr;
  if (!h)
    return -1;
  if (settings)
    ModeWords(h->modes, PRINT_RESTORE);
  if (screens)
    ScreenWords(h->screens, PRINT_RESTORE);
  if (curves && h->curveBytes)
    CurvesCopy((LPBYTE)(h + 1), h->curveBytes, PRINT_RESTORE);
  GlobalUnlock(*block);
  GlobalFree(*block);
  *block = 0;
  return 1;
}

LRESULT PrintOptionsCommand(HWND owner) {
  if (!PrinterReady()) {
    ErrShowCode(owner, kErrNoPrinter, 0, 0);
    return 0;
  }
  const BOOL modes = PrintFacts.printMode != PRINT_MODE_GDI_NODIB;
  HGLOBAL snapshot = 0;
  if (PrintSettingsSnapshot(modes, TRUE, modes, PRINT_SAVE, &snapshot) != 1) {
    ErrShowCode(owner, -1, 0, 0);
    return 0;
  }
  const BOOL cmyk4 = PrintLayout.cmykFourPages;
  if (!PrintOptActiveImageTakesPlates())
    PrintLayout.cmykFourPages = FALSE;
  WORD help = HelpContext;
  HelpContext = PRINT_HELP_OPTIONS;
  int result = DlgRunModal(AppInstance, IDD_PRINTOPTIONS, owner, PrintOptionsDlgProc);
  HelpContext = help;
  PrintLayout.cmykFourPages = cmyk4;
  if (result == 1)
    GlobalFree(snapshot);
  else
    PrintSettingsSnapshot(modes, TRUE, modes, PRINT_RESTORE, &snapshot);
  PrintWriteScreens();
  PrintWriteCurves();
  PrintWriteSettings();
  return result == 1 ? 1 : 0;
}
