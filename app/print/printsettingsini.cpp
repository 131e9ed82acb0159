/* Values of the settings file. Numbers are read here rather than with
 * GetPrivateProfileInt so that negative angles keep their sign and text
 * after the digits marks a damaged value. */
#include "printsettingsini.h"

#include "print.h"

#include <cstdlib>

namespace {

/* The key as it reads from file's section, "" when missing. */
int ReadRaw(LPCSTR file, LPCSTR section, LPCSTR key, LPSTR out, int size) {
  return GetPrivateProfileString(section, key, "", out, size, file);
}

bool ParseNumber(LPCSTR text, int *value) {
  if (!text[0])
    return false;
  char *end = nullptr;
  long v = std::strtol(text, &end, 10);
  while (*end == ' ' || *end == '\t')
    end++;
  if (*end || v < -32768 || v > 32767)
    return false;
  *value = (int)v;
  return true;
}

} // namespace

bool PrintIniRead(LPCSTR file, LPCSTR section, LPCSTR key, int *value) {
  char text[32];
  ReadRaw(file, section, key, text, sizeof text);
  return ParseNumber(text, value);
}

bool PrintIniReadDefault(LPCSTR file, LPCSTR key, int *value) {
  if (PrintIniRead(file, "Default", key, value))
    return true;
  char shipped[260];
  PrintShippedSettingsPath(shipped);
  return PrintIniRead(shipped, "Default", key, value);
}

int PrintIniReadText(LPCSTR file, bool fromDefault, LPCSTR key, LPSTR out, int size) {
  if (!fromDefault)
    return ReadRaw(file, "Active", key, out, size);
  int n = ReadRaw(file, "Default", key, out, size);
  if (n > 0)
    return n;
  char shipped[260];
  PrintShippedSettingsPath(shipped);
  return ReadRaw(shipped, "Default", key, out, size);
}
