/* The per-printer settings file: screens, the output range and who
 * screens, separates and calibrates. */
#include "print.h"

void PrintSettingsPath(LPSTR out) { out[0] = 0; }
void PrintShippedSettingsPath(LPSTR out) { out[0] = 0; }
short PrintReadScreens(LPCSTR) { return 0; }
void PrintDefaultScreens(void) {}
void PrintReadDefaultScreens(void) {}
void PrintWriteScreens(void) {}
short PrintReadSettings(LPCSTR) { return 0; }
void PrintDefaultSettings(void) {}
void PrintWriteSettings(void) {}
