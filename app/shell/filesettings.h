/* Settings of files and the clipboard that the shell reads at start-up on
 * their behalf. The directories are 128-byte buffers of the small-block
 * heap, made by IniReadDirectories. */
#pragma once

#include <windows.h>

struct FileSettingsRec {
  short clipTarget;   /* [UI] CT: 1 the program's own clipboard, 0 the Windows clipboard */
  LPSTR clipboardDir; /* [UI] ClipboardDir */
  LPSTR patternDir;   /* [UI] PatternDir */
  LPSTR textDir;      /* [UI] TextDir */
  LPSTR filterDir;    /* [UI] FilterDir */
  LPSTR openDir;      /* [UI] OpenDir: the Open dialog's initial directory */
};
extern FileSettingsRec FileSettings;
