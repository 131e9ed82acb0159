/* The painting tools' default option records, made once at start-up, and
 * the probe for a pressure-sensitive tablet. The records' meaning belongs
 * to the tools; here they are only words by index. */
#include "appinit.h"

#include "inipaths.h"
#include "inihelpers.h"
#include "progstandins.h"

#include <tablet.h>

namespace {

struct ToolDefault {
  BYTE words;             /* record length in words */
  signed char pressureAt; /* index of the pressure block, -1 for none */
  BYTE count;             /* values given, from word 0 */
  WORD values[14];
};

/* Words 13 to 20 of the first record: copied where a record has one. */
constexpr WORD kPressureBlock[8] = {0, 1, 3, 60, 1, 80, 1, 100};

const ToolDefault kDefaults[16] = {
    {23, 13, 13, {100, 1, 50, 0, 0, 2, 0, 5, 24, 24, 0, 2, 0}},
    {23, 13, 13, {100, 1, 50, 0, 0, 2, 0, 5, 24, 24, 0, 2, 0}},
    {13, -1, 11, {0, 0, 0, 0, 50, 100, 5, 1, 0, 0, 2}},
    {13, -1, 11, {100, 1, 50, 2, 0, 0, 5, 24, 24, 3, 1}},
    {17, -1, 0, {0}},
    {17, 7, 7, {20, 1, 50, 0, 5, 24, 24}},
    {17, 7, 7, {20, 1, 50, 0, 5, 24, 24}},
    {24, 14, 14, {100, 1, 50, 2, 0, 0, 0, 0, 0, 5, 24, 24, 0, 3}},
    {13, -1, 4, {100, 64, 0, 2}},
    {18, 8, 8, {100, 1, 2, 50, 0, 5, 24, 24}},
    {17, 7, 7, {100, 1, 2, 0, 5, 24, 24}},
    {17, -1, 0, {0}},
    {17, 7, 7, {3, 1, 2, 0, 5, 24, 24}},
    {17, 7, 7, {3, 1, 2, 0, 5, 24, 24}},
    {19, 9, 9, {100, 1, 2, 0, 0, 0, 5, 24, 24}},
    {11, -1, 9, {0, 0, 0, 50, 1, 0, 5, 24, 24}},
};

/* SYSTEM.INI [boot] mouse.drv names the mouse driver; the platform's
 * tablet service says whether that driver reads a tablet. No library an
 * INI file names is ever loaded. */
void ProbeTablet(void) {
  char section[16], key[16], file[16], driver[128];
  IniString(5565, section, sizeof section);
  IniString(5566, key, sizeof key);
  IniString(5567, file, sizeof file);
  GetPrivateProfileString(section, key, "", driver, sizeof driver, file);
  PressureAvailable = PressureThroughDriver = FALSE;
  if (driver[0] && TabletDriverHasPressure(driver))
    PressureAvailable = PressureThroughDriver = TRUE;
  else if (GetPrivateProfileInt(IniSectionInternal, "Wacom", 0, IniPaths.privateIni))
    PressureAvailable = TRUE;
}

} // namespace

BOOL PressureAvailable, PressureThroughDriver;
LPWORD ToolOptionRecords[16];

namespace {

/* The records' words, in storage aligned for words (the small-block heap
 * hands out blocks at any byte). */
constexpr int kLongestRecord = 24;
WORD gRecordWords[16][kLongestRecord];

} // namespace

short AppInitToolDefaults(void) {
  for (int r = 0; r < 16; r++) {
    const ToolDefault &d = kDefaults[r];
    LPWORD rec = gRecordWords[r];
    ToolOptionRecords[r] = rec;
    for (int i = 0; i < d.words; i++)
      rec[i] = i < d.count ? d.values[i] : 0;
    if (d.pressureAt >= 0)
      for (int i = 0; i < 8; i++)
        rec[d.pressureAt + i] = kPressureBlock[i];
  }
  ProbeTablet();
  return 1;
}
