/* The [VirMem] settings of KORVA.INI: swap files allowed, their size
 * limit, the disk margin, the pool size and the four swap directories. */
#include "bufint.h"
#include "msgbox.h"
#include "standins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

VMCONFIG VmConfig;

namespace {

const char kSection[] = "VirMem";
constexpr DWORD kDefaultMaxK = 102400;

DWORD ReadLong(LPCSTR key, DWORD def) {
  char ini[260], text[32];
  VmGetIniPath(ini);
  GetPrivateProfileString(kSection, key, "", text, sizeof text, ini);
  if (!text[0])
    return def;
  return (DWORD)strtoul(text, nullptr, 10);
}

void WriteString(LPCSTR key, LPCSTR value) {
  char ini[260];
  VmGetIniPath(ini);
  WritePrivateProfileString(kSection, key, value, ini);
}

} // namespace

void VmWinDirPath(LPSTR out, LPCSTR name) {
  UINT n = GetWindowsDirectory(out, 200);
  if (n > 3 && out[n - 1] != '\\')
    lstrcat(out, "\\");
  lstrcat(out, name);
}

void VmGetIniPath(LPSTR out) { VmWinDirPath(out, "KORVA.INI"); }

short VmSettings(HWND owner, short op, LPSTR data) {
  if (op == 1 || op == 2)
    return data ? VmSwapDirs(op, data) : -52;
  if (op == 4)
    return VmRunDialog(owner);
  return -52;
}

LONG VmReadULongField(HWND dialog, short item, LONG min, LONG max, BOOL report) {
  char text[32];
  GetDlgItemText(dialog, item, text, sizeof text);
  const char *p = text;
  while (*p == ' ')
    p++;
  bool digits = *p != '\0';
  for (const char *q = p; *q && digits; q++)
    digits = *q >= '0' && *q <= '9';
  if (!digits) {
    if (report)
      MsgBoxById(dialog, 2003, 0, 0);
    return -1;
  }
  unsigned long long v = 0;
  for (const char *q = p; *q && v <= 0x7FFFFFFF; q++)
    v = v * 10 + (unsigned)(*q - '0');
  if (v == 0 || v < (unsigned long long)min || v > (unsigned long long)max) {
    if (report)
      MsgBoxById(dialog, 2014, (LPARAM)min, (LPARAM)max);
    return -1;
  }
  return (LONG)v;
}

short VmReadSwapDir(LPSTR out, short n) {
  char ini[260], key[8];
  VmGetIniPath(ini);
  wsprintf(key, "VM%d", n);
  return (short)GetPrivateProfileString(kSection, key, "", out, 60, ini);
}

short VmWriteSwapDir(LPCSTR dir, short n) {
  if (n < 0 || n > 3)
    return -52;
  char key[8];
  wsprintf(key, "VM%d", n);
  LPCSTR entry = dir && dir[0] ? dir : "*";
  WriteString(key, entry);
  /* The store takes its next swap file from the new directory. */
  lstrcpyn(VmConfig.dirs[n], entry, sizeof VmConfig.dirs[n]);
  return 1;
}

void VmLoadSettings(void) {
  char dir[128];
  if (VmReadSwapDir(dir, 0) == 0) {
    /* The system temporary directory, as Windows names it. */
    char tmp[144];
    if (GetTempFileName(0, "WBF", 0, tmp)) {
      OFSTRUCT of;
      OpenFile(tmp, &of, OF_DELETE);
      char *cut = strrchr(tmp, '\\');
      if (cut)
        cut[cut - tmp == 2 ? 1 : 0] = '\0';
      VmWriteSwapDir(tmp, 0);
    }
  }
  VmConfig.minDisk = ReadLong("MinDisk", 1024) * 1024;
  VmConfig.enable = ReadLong("EnableVM", 1) == 1;
  VmConfig.limit = ReadLong("LimitVMSize", 1) == 1;
  VmConfig.maxK = ReadLong("VMMaxSizeInK", kDefaultMaxK);
  if (VmConfig.maxK == 0)
    VmConfig.maxK = kDefaultMaxK;
  DWORD kb = ReadLong("ImgMemSize", 0);
  VmConfig.poolBlocks = kb ? (long)((kb + 63) / 64) : 0;
  for (short n = 0; n < 4; n++)
    VmReadSwapDir(VmConfig.dirs[n], n);
}

short VmGetSettings(BOOL FAR *enable, BOOL FAR *limit, DWORD FAR *maxK) {
  if (enable)
    *enable = VmConfig.enable;
  if (limit)
    *limit = VmConfig.limit;
  if (maxK)
    *maxK = VmConfig.maxK;
  return 1;
}

short VmSaveSettings(BOOL enable, BOOL limit, DWORD maxK) {
  char text[16];
  VmConfig.enable = enable;
  VmConfig.limit = limit;
  VmConfig.maxK = maxK ? maxK : kDefaultMaxK;
  wsprintf(text, "%d", enable ? 1 : 0);
  WriteString("EnableVM", text);
  wsprintf(text, "%d", limit ? 1 : 0);
  WriteString("LimitVMSize", text);
  wsprintf(text, "%lu", (unsigned long)VmConfig.maxK);
  WriteString("VMMaxSizeInK", text);
  return 1;
}

void VmWritePoolSize(void) {
  char text[16];
  wsprintf(text, "%ld", VmPool.blocks * 64);
  WriteString("ImgMemSize", text);
  VmConfig.poolBlocks = VmPool.blocks;
}

short VmSwapDirs(short mode, LPSTR dirs) {
  if (mode == 1) {
    for (short n = 0; n < 4; n++)
      VmWriteSwapDir(dirs + 128 * n, n);
    return 1;
  }
  if (mode != 2)
    return -52;
  for (short n = 0; n < 4; n++) {
    LPSTR d = dirs + 128 * n;
    VmReadSwapDir(d, n);
    lstrcpyn(VmConfig.dirs[n], d, 128);
    /* The write test works on a copy: it ends the name with a backslash. */
    char probe[160];
    lstrcpyn(probe, d, 128);
    if (d[0] == '*' || (d[0] && VmTestDirectory(probe) != 1))
      d[0] = '\0';
  }
  return 1;
}
