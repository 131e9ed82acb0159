/* The per-printer settings file <Windows directory>\<DRIVER>.QPD: the
 * halftone screens, the output range and who screens, separates and
 * calibrates. [Active] is the program's; [Default] is only read, from the
 * Windows directory's file or else from the file of that name shipped in
 * the program directory.
 *
 * A value outside its range counts as missing, so that a damaged file can
 * never hand a zero frequency or an unknown shape to the screen builders. */
#include "print.h"

#include "printsettingsini.h"

#include "bufstore.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "printsettings.h"

#include <cmath>
#include <cstring>

namespace {

/* A settings key and the values it may take. */
struct KeyRange {
  LPCSTR key;
  int min, max;
};

const KeyRange kScreenKeys[9] = {
    {"ScreenShape", PRINT_SHAPE_NONE, PRINT_SHAPE_CROSS},
    {"ScreenCFreq", 1, 32767}, {"ScreenMFreq", 1, 32767}, {"ScreenYFreq", 1, 32767}, {"ScreenKFreq", 1, 32767},
    {"ScreenCAngl", -3600, 3600}, {"ScreenMAngl", -3600, 3600}, {"ScreenYAngl", -3600, 3600},
    {"ScreenKAngl", -3600, 3600},
};

/* The nine screen words in key order. */
short *ScreenWord(PrintScreensRec *s, int i) {
  return i == 0 ? &s->shape : i <= 4 ? &s->freq[i - 1] : &s->angle[i - 5];
}

/* The keys of each printer kind, in reading order, with the setting each
 * fills. */
struct SettingKey {
  KeyRange range;
  short PrintSettingsRec::*field;
};

const SettingKey kPsKeys[] = {
    {{"Color", 0, 1}, &PrintSettingsRec::psColor},
    {{"Seperation", 0, 2}, &PrintSettingsRec::psSeparation},
    {{"Screen", 0, 2}, &PrintSettingsRec::psScreen},
    {{"Calibration", 0, 2}, &PrintSettingsRec::psCalibration},
    {{"PSLevel", 0, 1}, &PrintSettingsRec::psLevel},
    {{"AccurateScreen", 0, 1}, &PrintSettingsRec::psAccurateScreen},
    {{"Compress", 0, 1}, &PrintSettingsRec::psCompress},
    {{"CompressLevel", 1, 100}, &PrintSettingsRec::psCompressLevel},
    {{"CompressType", 0, 1}, &PrintSettingsRec::psCompressType},
};
const SettingKey kGdiKeys[] = {
    {{"Color", 0, 1}, &PrintSettingsRec::gdiColor},
    {{"Screen", 0, 2}, &PrintSettingsRec::gdiScreen},
    {{"Calibration", 0, 2}, &PrintSettingsRec::gdiCalibration},
};

bool IsPostScriptMode(void) {
  return PrintFacts.printMode == PRINT_MODE_PS_MONO || PrintFacts.printMode == PRINT_MODE_PS_COLOR;
}

/* The two devices whose drivers need the PrinterLimit treatment. */
BOOL PrinterLimitFlag(void) {
  int limit = IniReadInt(IniSectionInternal, "PrinterLimit", 1, -32768, 32767);
  LPCSTR device = PrinterSettings.device ? PrinterSettings.device : "";
  if (std::strcmp(device, "Agfa SelectSet5000") == 0 || std::strcmp(device, "Tek Phaser III PXi (TekColor)") == 0)
    return (BOOL)limit;
  return FALSE;
}

/* Reads one key in range; false when it is missing or out of range. */
bool ReadRanged(LPCSTR file, bool fromDefault, const KeyRange &r, short *out) {
  int v = 0;
  bool present = fromDefault ? PrintIniReadDefault(file, r.key, &v) : PrintIniRead(file, "Active", r.key, &v);
  if (!present || v < r.min || v > r.max)
    return false;
  *out = (short)v;
  return true;
}

/* All nine screens of one section into s; false when one is missing or
 * out of range (s is then partly filled). */
bool ReadScreenSection(LPCSTR file, bool fromDefault, PrintScreensRec *s) {
  for (int i = 0; i < 9; i++)
    if (!ReadRanged(file, fromDefault, kScreenKeys[i], ScreenWord(s, i)))
      return false;
  return true;
}

void WriteNumber(LPCSTR file, LPCSTR key, int value) {
  char text[12];
  wsprintf(text, "%d", value);
  WritePrivateProfileString("Active", key, text, file);
}

} // namespace

void PrintSettingsPath(LPSTR out) {
  char name[PRINTER_NAME_SIZE + 8];
  wsprintf(name, "%s.QPD", PrinterSettings.driver ? PrinterSettings.driver : "");
  VmWinDirPath(out, name);
}

void PrintShippedSettingsPath(LPSTR out) {
  wsprintf(out, "%s\\%s.QPD", IniPaths.programDir, PrinterSettings.driver ? PrinterSettings.driver : "");
}

short PrintReadScreens(LPCSTR file) {
  PrintScreensRec s{};
  if (ReadScreenSection(file, false, &s) || ReadScreenSection(file, true, &s)) {
    PrintSettings.screens = s;
    return 1;
  }
  return 0;
}

void PrintDefaultScreens(void) {
  PrintScreensRec &s = PrintSettings.screens;
  const LONG r = PrintFacts.resX;
  short f = 1330;
  if (r <= 900) {
    const double k = r >= 600 ? 5 : r >= 300 ? 4 : r >= 150 ? 3 : 2;
    f = (short)std::floor((double)r / (std::sqrt(2.0) * k) * 10 + 0.5);
  }
  s.shape = PRINT_SHAPE_ROUND;
  for (short &freq : s.freq)
    freq = f;
  const bool colorGdi = PrintFacts.printType == PRINT_TYPE_COLOR && !(PrintFacts.caps & PRINT_CAP_PSCOLOR);
  s.angle[PRINT_PLATE_C] = 1050;
  s.angle[PRINT_PLATE_M] = colorGdi ? 450 : 750;
  s.angle[PRINT_PLATE_Y] = colorGdi ? 750 : 900;
  s.angle[PRINT_PLATE_K] = 450;
}

void PrintReadDefaultScreens(void) {
  char file[260];
  PrintSettingsPath(file);
  PrintScreensRec s{};
  if (ReadScreenSection(file, true, &s))
    PrintSettings.screens = s;
  else
    PrintDefaultScreens();
}

void PrintWriteScreens(void) {
  char file[260];
  PrintSettingsPath(file);
  for (int i = 0; i < 9; i++)
    WriteNumber(file, kScreenKeys[i].key, *ScreenWord(&PrintSettings.screens, i));
}

short PrintReadSettings(LPCSTR file) {
  PrintSettings.printerLimit = PrinterLimitFlag();
  const SettingKey *keys = nullptr;
  int count = 0;
  if (IsPostScriptMode()) {
    keys = kPsKeys;
    count = (int)(sizeof kPsKeys / sizeof kPsKeys[0]);
  } else if (PrintFacts.printMode == PRINT_MODE_GDI_MONO || PrintFacts.printMode == PRINT_MODE_GDI_COLOR) {
    keys = kGdiKeys;
    count = (int)(sizeof kGdiKeys / sizeof kGdiKeys[0]);
  }
  const KeyRange shadow{"OutputShadow", 0, 255}, highlight{"OutputHighlight", 0, 255};
  for (int pass = 0; pass < 2; pass++) {
    const bool fromDefault = pass == 1;
    short v = 0;
    bool complete = ReadRanged(file, fromDefault, shadow, &v);
    if (complete)
      PrintSettings.shadow = (BYTE)v;
    complete = complete && ReadRanged(file, fromDefault, highlight, &v);
    if (complete)
      PrintSettings.highlight = (BYTE)v;
    for (int i = 0; complete && i < count; i++) {
      complete = ReadRanged(file, fromDefault, keys[i].range, &v);
      if (complete)
        PrintSettings.*keys[i].field = v;
    }
    if (complete) {
      PrintSettings.psDataType = 1;
      return 1;
    }
  }
  return 0;
}

void PrintDefaultSettings(void) {
  PrintSettingsRec &s = PrintSettings;
  s.gdiColor = 0;
  s.gdiScreen = 2;
  s.gdiCalibration = 0;
  s.psColor = 0;
  s.psSeparation = 1;
  s.psScreen = 2;
  s.psCalibration = 2;
  s.psLevel = 0;
  s.psCompress = 0;
  s.psAccurateScreen = 0;
  s.psCompressType = 0;
  s.psCompressLevel = 1;
  s.psDataType = 1;
  s.shadow = 0;
  s.highlight = 255;
}

void PrintWriteSettings(void) {
  char file[260];
  PrintSettingsPath(file);
  const PrintSettingsRec &s = PrintSettings;
  WriteNumber(file, "OutputShadow", s.shadow);
  WriteNumber(file, "OutputHighlight", s.highlight);
  if (IsPostScriptMode()) {
    WriteNumber(file, "Color", s.psColor);
    WriteNumber(file, "Seperation", s.psSeparation);
    WriteNumber(file, "Screen", s.psScreen);
    WriteNumber(file, "Calibration", s.psCalibration);
    WriteNumber(file, "PSLevel", s.psLevel);
    WriteNumber(file, "AccurateScreen", s.psAccurateScreen);
    WriteNumber(file, "Compress", s.psCompress);
    WriteNumber(file, "CompressType", s.psCompressType);
    WriteNumber(file, "CompressLevel", s.psCompressLevel);
    WriteNumber(file, "DataType", s.psDataType);
  } else {
    WriteNumber(file, "Color", s.gdiColor);
    WriteNumber(file, "Screen", s.gdiScreen);
    WriteNumber(file, "Calibration", s.gdiCalibration);
  }
}
