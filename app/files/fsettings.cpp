/* The Open dialog's remembered filter: [UI] FileFormatIndex of the
 * private INI file, read at start-up and written at exit; -1 (also what a
 * missing or zero key gives) is "All Formats". */
#include "fopendlg.h"

#include "files.h"
#include "inihelpers.h"

namespace {

const UINT kIdsFormatIndex = 6037; /* "FileFormatIndex" */

} // namespace

short FileLoadSettings(void) {
  FilterIndex = (short)IniReadIntRange(kIdsFormatIndex, -1, -1, 0x7FFF);
  if (FilterIndex == 0)
    FilterIndex = -1;
  return 1;
}

void FileSaveFormatIndex(void) { IniWriteIntById(IniSectionUi, kIdsFormatIndex, FilterIndex); }
