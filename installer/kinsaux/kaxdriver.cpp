/* KINSAUX's driver and INI services. A driver is described in a section of
 * the maker's shared INI file by keys with a suffix s: "File"s (fields:
 * ..., driver file, kind letter, display name, installed name), "SysFile"s,
 * "SysLine"s, "HlpFile"s and "ExtraFile"s followed by A to E, each a
 * comma-separated value. KAXCOPYOTHERDRIVER hands the files to the script
 * and, for a scanner section, writes the driver information file (.LVS)
 * that the program's scanner support reads; a driver of kind "R" is also
 * listed as an "APP"n key of [LXImportExport] in KORVA.INI. */
#include "kaxint.h"

#include <cstring>

namespace {

constexpr int kMaxOrdinal = 999;

/* Field n (from 1) of a comma-separated value, "" when it has fewer. */
void Field(const char *value, int n, char *out, int size) {
  const char *p = value;
  for (int i = 1; i < n && p; ++i) {
    p = std::strchr(p, ',');
    if (p)
      ++p;
  }
  out[0] = 0;
  if (!p)
    return;
  const char *end = std::strchr(p, ',');
  int len = end ? (int)(end - p) : lstrlen(p);
  lstrcpyn(out, p, (len < size - 1 ? len : size - 1) + 1);
}

/* The value of key prefix + suffix, FALSE when there is none. */
BOOL ReadKey(LPCSTR ini, LPCSTR section, const char *prefix, const char *suffix, char *value, int size) {
  char key[64];
  if (lstrlen(prefix) + lstrlen(suffix) >= (int)sizeof key)
    return FALSE;
  wsprintf(key, "%s%s", prefix, suffix);
  return GetPrivateProfileString(section, key, "", value, size, ini) > 0;
}

/* The Windows directory's KORVA.INI. */
void KorvaIni(char *out, int size) {
  char dir[260];
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  if (n == 0 || n >= sizeof dir || !KaxJoinPath(out, size, dir, "KORVA.INI"))
    out[0] = 0;
}

/* Lists path under the first free "APP"n key of [LXImportExport], unless a
 * key lists it already. */
void ListImportExport(const char *path) {
  char ini[300];
  KorvaIni(ini, sizeof ini);
  if (!ini[0])
    return;
  for (int n = 1; n <= kMaxOrdinal; ++n) {
    char key[16], value[260];
    wsprintf(key, "APP%d", n);
    if (!GetPrivateProfileString("LXImportExport", key, "", value, sizeof value, ini)) {
      WritePrivateProfileString("LXImportExport", key, path, ini);
      return;
    }
    if (lstrcmpi(value, path) == 0)
      return;
  }
}

/* The information file's path: the driver directory and the installed
 * name's file part up to its first ".", at most 8 characters, with ".LVS". */
BOOL InfoFilePath(const char *driverDir, const char *installed, char *out, int size) {
  char stem[13];
  const char *name = KaxFilePart(installed);
  int n = 0;
  while (name[n] && name[n] != '.' && n < 8) {
    stem[n] = name[n];
    ++n;
  }
  stem[n] = 0;
  if (n == 0)
    return FALSE;
  lstrcat(stem, ".LVS");
  return KaxJoinPath(out, size, driverDir, stem);
}

} // namespace

extern "C" {

void KAXGETOTHERDRIVER(LPCSTR iniFile, LPCSTR section, LPCSTR key, LPSTR out) {
  char value[KAX_VALUE_SIZE + 1];
  KaxSetValue(out, "");
  if (!iniFile || !section || !key)
    return;
  GetPrivateProfileString(section, key, "", value, KAX_VALUE_SIZE + 1, iniFile);
  char field[KAX_VALUE_SIZE];
  Field(value, 4, field, sizeof field);
  KaxSetValue(out, field);
}

short KAXCOPYOTHERDRIVER(LPCSTR iniFile, LPCSTR section, LPCSTR suffix, LPCSTR driverDir, LPSTR out1,
                         LPSTR out2, LPSTR out3, LPSTR out4, LPSTR out5, LPSTR out6, LPSTR out7, LPSTR out8,
                         LPSTR out9) {
  LPSTR outs[9] = {out1, out2, out3, out4, out5, out6, out7, out8, out9};
  LPSTR *extras = outs + 4;
  for (LPSTR o : outs)
    if (o)
      std::memset(o, 0, KAX_VALUE_SIZE);
  if (!iniFile || !section || !suffix || !driverDir)
    return 0;
  BOOL scanner = section[0] == 'S' || section[0] == 's';
  char value[KAX_VALUE_SIZE * 2], field[KAX_VALUE_SIZE], lvs[300] = "";
  if (!ReadKey(iniFile, section, "File", suffix, value, sizeof value))
    return 0;
  char driver[KAX_VALUE_SIZE], installed[KAX_VALUE_SIZE], kind[KAX_VALUE_SIZE], display[KAX_VALUE_SIZE];
  Field(value, 2, driver, sizeof driver);
  Field(value, 3, kind, sizeof kind);
  Field(value, 4, display, sizeof display);
  Field(value, 5, installed, sizeof installed);
  KaxSetValue(out1, installed);
  KaxSetValue(out2, driver);
  const char *name = installed[0] ? installed : driver;
  if (scanner && InfoFilePath(driverDir, name, lvs, sizeof lvs)) {
    WritePrivateProfileString("LVS", nullptr, nullptr, lvs);
    WritePrivateProfileString("LVS", "Name", display, lvs);
    WritePrivateProfileString("LVS", "Driver", name, lvs);
  }
  if (kind[0] == 'R' || kind[0] == 'r') {
    char path[300];
    if (KaxJoinPath(path, sizeof path, driverDir, name))
      ListImportExport(path);
  }

  BOOL has = ReadKey(iniFile, section, "SysFile", suffix, value, sizeof value);
  Field(has ? value : "", 2, field, sizeof field);
  KaxSetValue(out3, field);
  if (lvs[0]) {
    char third[KAX_VALUE_SIZE];
    Field(has ? value : "", 3, third, sizeof third);
    WritePrivateProfileString("LVS", "SysFile", third[0] ? third : field, lvs);
    has = ReadKey(iniFile, section, "SysLine", suffix, value, sizeof value);
    WritePrivateProfileString("LVS", "SysLine", has ? value : "", lvs);
  }

  has = ReadKey(iniFile, section, "HlpFile", suffix, value, sizeof value);
  Field(has ? value : "", 2, field, sizeof field);
  KaxSetValue(out4, field);
  if (lvs[0])
    WritePrivateProfileString("LVS", "HelpFile", field, lvs);

  char prefix[32], key[16];
  int extra = 0;
  for (; extra < 5; ++extra) {
    if (lstrlen(suffix) > 16)
      break;
    wsprintf(prefix, "ExtraFile%s%c", suffix, 'A' + extra);
    if (!GetPrivateProfileString(section, prefix, "", value, sizeof value, iniFile))
      break;
    Field(value, 2, field, sizeof field);
    KaxSetValue(extras[extra], field);
    if (lvs[0]) {
      wsprintf(key, "ExtraFile%d", extra);
      WritePrivateProfileString("LVS", key, field, lvs);
    }
  }
  if (lvs[0]) {
    if (extra == 0)
      WritePrivateProfileString("LVS", "ExtraFile0", "", lvs);
    WritePrivateProfileString("LVS", "Class", "KVSCAN", lvs);
    WritePrivateProfileString("LVS", "Title", "KVSCAN", lvs);
  }
  return 1;
}

short KAXWRITEINIORDINAL(LPCSTR iniFile, LPCSTR section, LPCSTR prefix, LPCSTR value) {
  if (!iniFile || !section || !prefix || lstrlen(prefix) > 40)
    return 0;
  for (int n = 1; n <= kMaxOrdinal; ++n) {
    char key[48], old[8];
    wsprintf(key, "%s%u", prefix, n);
    if (!GetPrivateProfileString(section, key, "", old, sizeof old, iniFile))
      return (short)WritePrivateProfileString(section, key, value, iniFile);
  }
  return 0;
}

} // extern "C"
