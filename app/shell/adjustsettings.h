/* Settings of tone correction and filters that the shell reads at start-up
 * on their behalf. */
#pragma once

#include <windows.h>

struct AdjustSettingsRec {
  LPSTR plugInDir;  /* Photoshop plug-in directory, ending in a backslash (100 bytes); null when unset */
  LPSTR grayMapDir; /* [UI] GrayMapDir: last gray map directory (128 bytes) */
};
extern AdjustSettingsRec AdjustSettings;
