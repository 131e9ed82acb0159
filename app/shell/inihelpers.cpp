/* Integer settings of the private INI file.
 *
 * The number is parsed here rather than by GetPrivateProfileInt, whose
 * 16-bit UINT result cannot carry a negative value or one beyond 65,535,
 * so that both are clamped as the settings tables say. */
#include "inihelpers.h"

#include "appinstance.h"
#include "inipaths.h"

#include <cstdlib>

const char IniSectionUi[] = "UI";
const char IniSectionInternal[] = "Internal";

LPCSTR IniString(UINT id, LPSTR buffer, int size) {
  if (LoadString(AppInstance, id, buffer, size) <= 0)
    buffer[0] = 0;
  return buffer;
}

int IniReadUiInt(LPCSTR key, int def, int min, int max) { return IniReadInt(IniSectionUi, key, def, min, max); }

int IniReadInt(LPCSTR section, LPCSTR key, int def, int min, int max) {
  char text[32];
  GetPrivateProfileString(section, key, "", text, sizeof text, IniPaths.privateIni);
  char *end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (end == text)
    return def;
  if (v < min)
    return min;
  if (v > max)
    return max;
  return (int)v;
}

int IniReadIntRange(UINT keyId, int def, int min, int max) {
  char key[64];
  if (!*IniString(keyId, key, sizeof key))
    return def;
  return IniReadUiInt(key, def, min, max);
}

BOOL IniWriteInt(LPCSTR section, LPCSTR key, int value) {
  char text[16];
  wsprintf(text, "%ld", (LONG)value);
  return WritePrivateProfileString(section, key, text, IniPaths.privateIni);
}

BOOL IniWriteIntById(LPCSTR section, UINT keyId, int value) {
  char key[64];
  if (!*IniString(keyId, key, sizeof key))
    return FALSE;
  return IniWriteInt(section, key, value);
}

int IniReadUiString(LPCSTR key, LPSTR buffer, int size) {
  return GetPrivateProfileString(IniSectionUi, key, "", buffer, size, IniPaths.privateIni);
}
