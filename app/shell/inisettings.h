/* The settings that the shell reads at start-up and writes at exit: the
 * private INI file's [UI] section, WIN.INI [intl] and [windows], and the
 * expert switches of [Internal]. The values go to the settings record of
 * the area that uses them (uisettings.h, prefsettings.h, colorsettings.h,
 * filesettings.h, adjustsettings.h, localesettings.h, printsettings.h). */
#pragma once

#include "uisettings.h"

/* Locale values; at start-up and when WIN.INI changes. */
void IniReadIntl(void);
/* Splits WIN.INI [windows] device into device, driver and port; 0 when the
 * buffers cannot be had. */
short IniReadDefaultPrinter(void);
/* The last-used directories; 0 when a buffer cannot be had. */
short IniReadDirectories(void);
/* The monitor gamma of red, green and blue. */
void IniReadGamma(void);
/* The [UI] settings for this screen, and [Internal] Del1. */
void IniReadUiSettings(const IniScreenFacts *screen);
/* [UI] Version of this program. */
void IniWriteVersion(void);
/* Writes the settings at exit; nothing when the private INI file cannot
 * be written (message 3993). */
void IniSaveSettings(void);
/* Writes the frame rectangle, unless MaxWin is set, there is no frame or
 * it is minimised. */
void IniSaveFramePos(const RECT *frame, BOOL minimised);
/* Deletes the file that [Internal] Del1 names when the program made it in
 * one of its own directories, then empties the key. */
void IniCarryOutDelete(void);
