/* At exit the Open dialog's filter goes back to [UI] FileFormatIndex, so
 * that the next run opens the dialog on it. */
#include "fsave.h"

#include "files.h"
#include "inihelpers.h"

void FileSaveFormatIndex(void) { IniWriteInt(IniSectionUi, "FileFormatIndex", FilterIndex); }
