/* The chosen scanner: [LVS] of the private INI file, the keys of a
 * driver information file (".LVS", written by the installer), the kind
 * and name the system information shows, and the current directories
 * kept around calls into the source manager. */
#include "scan.h"

#include "inihelpers.h"
#include "inipaths.h"

#include <dos.h>

#include <cctype>
#include <cstdio>
#include <cstring>

// Holds the scanner choice in memory and moves it to and from the INI file. ScanLoadSettings and
// ScanSaveSettings fill ctlFile and kind first and then call ScanBuildMenu, which reads both; for
// an own driver that call comes back here through ScanDriverPath and ScanDriverInfoGet to look up
// the driver's file. ctlFile therefore has two meanings, a TWAIN product name or the path of an
// information file, and kind tells which. The directory functions at the end are a pair around
// work that may change the current directory.
ScanSettingsRec ScanSettings = {"", SCAN_KIND_NONE, 0, 0, {0, 0, 0, 0, 0}, "", "", ""};
char ScanDriverHelpPath[260];

namespace {

const char kSection[] = "LVS";
// ScanDriverInfoGet numbers these from 1, so the order is fixed: 2 is Driver, 5 HelpFile, 7 Class
// and 8 Title.
const char *const kDriverKeys[] = {"Name", "Driver", "SysFile", "SysLine", "HelpFile", "ExtraFile0", "Class",
                                   "Title"};
/* The post-process commands by position 1..9. */
const WORD kPostCommands[SCAN_POST_COMMANDS] = {4394, 16401, 16448, 16408, 16416, 16404, 16464, 16405, 16512};

void PostKey(short i, LPSTR key) { wsprintf(key, "Post%d", (int)i); }

void WriteInt(LPCSTR key, int value) { IniWriteInt(kSection, key, value); }

short ReadShort(LPCSTR key) { return (short)IniReadInt(kSection, key, 0, -32768, 32767); }

} // namespace

// Positions outside 1 to 9 give 0, which callers take as no command; position 2 gives 16401.
WORD ScanPostCommand(short position) {
  return position >= 1 && position <= SCAN_POST_COMMANDS ? kPostCommands[position - 1] : 0;
}

void ScanLoadSettings(void) {
  ScanSettingsRec &s = ScanSettings;
  GetPrivateProfileString(kSection, "CtlFile", "", s.ctlFile, sizeof s.ctlFile, IniPaths.privateIni);
  if (s.ctlFile[0]) {
    char type[8] = "";
    GetPrivateProfileString(kSection, "Type", "", type, sizeof type, IniPaths.privateIni);
    // Only a leading '1' means TWAIN, so a missing Type beside a CtlFile counts as an own driver.
    s.kind = type[0] == '1' ? SCAN_KIND_TWAIN : SCAN_KIND_OWN;
  } else {
    s.kind = SCAN_KIND_NONE;
  }
  ScanBuildMenu(FALSE);
  s.clib = IniReadInt(kSection, "Clib", 0, -32768, 32767);
  s.post = ReadShort("Post");
  for (short i = 0; i < SCAN_POST_COUNT; i++) {
    char key[8];
    PostKey(i, key);
    s.postCmd[i] = ReadShort(key);
  }
}

void ScanSaveSettings(const ScanSourceEntry *entry) {
  ScanSettingsRec &s = ScanSettings;
  lstrcpyn(s.ctlFile, entry->name, sizeof s.ctlFile);
  WritePrivateProfileString(kSection, "CtlFile", s.ctlFile, IniPaths.privateIni);
  const BOOL twain = entry->kind == SCAN_KIND_TWAIN;
  WritePrivateProfileString(kSection, "Type", twain ? "1" : "0", IniPaths.privateIni);
  s.kind = twain ? SCAN_KIND_TWAIN : SCAN_KIND_OWN;
  ScanBuildMenu(TRUE);
  WriteInt("Clib", s.clib);
  WriteInt("Post", s.post);
  for (short i = 0; i < SCAN_POST_COUNT; i++) {
    char key[8];
    PostKey(i, key);
    WriteInt(key, s.postCmd[i]);
  }
}

int ScanDriverInfoGet(LPCSTR file, short key, short extra, LPSTR out, int size) {
  if (size < 1)
    return 0;
  out[0] = 0;
  if (key < 1 || key > 8 || !file || !file[0])
    return 0;
  char name[16];
  lstrcpyn(name, kDriverKeys[key - 1], sizeof name);
  // The last character of "ExtraFile0" is replaced by a digit: extra 3 reads ExtraFile3, 13 reads
  // it too, and a negative value reads ExtraFile0.
  if (key == 6)
    name[lstrlen(name) - 1] = (char)('0' + (extra < 0 ? 0 : extra % 10));
  return GetPrivateProfileString(kSection, name, "", out, size, file);
}

int ScanDriverPath(LPSTR out, short key, int size) {
  if (size < 1)
    return 0;
  out[0] = 0;
  char dir[260];
  lstrcpyn(dir, ScanSettings.ctlFile, sizeof dir);
  // Keeps the part of ctlFile up to its last backslash, or else up to the colon: "C:\SCAN\A.LVS"
  // leaves "C:\SCAN\", "C:A.LVS" leaves "C:" and "A.LVS" leaves nothing. A key without a value
  // then yields the directory alone.
  char *cut = std::strrchr(dir, '\\');
  if (!cut)
    cut = std::strchr(dir, ':') ? std::strchr(dir, ':') + 1 : dir;
  else
    cut++;
  *cut = 0;
  char value[128];
  ScanDriverInfoGet(ScanSettings.ctlFile, key, 0, value, sizeof value);
  std::snprintf(out, (size_t)size, "%s%s", dir, value);
  return lstrlen(out);
}

short ScanGetSourceInfo(short *kind, LPSTR name, short size) {
  *kind = ScanSettings.kind;
  if (size < 1)
    return *kind;
  name[0] = 0;
  if (ScanSettings.kind == SCAN_KIND_TWAIN)
    lstrcpyn(name, ScanSettings.ctlFile, size);
  else if (ScanSettings.kind == SCAN_KIND_OWN)
    ScanDriverInfoGet(ScanSettings.ctlFile, 1, 0, name, size);
  return *kind;
}

namespace {

/* The directory current on a drive (0 = A:) as a full path. */
void DirOf(WORD drive, LPSTR out) {
  out[0] = (char)('A' + drive), out[1] = ':', out[2] = '\\', out[3] = 0;
  // The directory is written behind the "A:\" prefix; on failure the root of the drive stands in.
  if (DosGetCurrentDir((BYTE)(drive + 1), out + 3) != 0)
    out[3] = 0;
}

} // namespace

void ScanSaveDirs(ScanDirsRec *dirs) {
  dirs->drive = DosGetCurrentDisk();
  DirOf(dirs->drive, dirs->current);
  char windows[260] = "";
  GetWindowsDirectory(windows, sizeof windows);
  // DOS keeps a current directory for each drive, so the one on the Windows drive is saved besides
  // that of the current drive. Without a drive letter the field stays empty and the restore skips
  // it.
  const char letter = (char)std::toupper((unsigned char)windows[0]);
  if (letter >= 'A' && letter <= 'Z' && windows[1] == ':')
    DirOf((WORD)(letter - 'A'), dirs->windows);
  else
    dirs->windows[0] = 0;
}

void ScanRestoreDirs(const ScanDirsRec *dirs) {
  if (dirs->windows[0])
    DosChangeDir(dirs->windows);
  // The saved drive is selected last but one, so its directory is the one left current.
  DosSelectDisk(dirs->drive);
  DosChangeDir(dirs->current);
}
