/* The installation log ("INSTALL.LOG" in the run's private directory):
 * the system report at the start and the trace of the run; the INI files
 * listed at the end; and the path check and drive services several
 * commands use. */
#include "insint.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Keeps a text trace of the run on disk and answers questions about drives and paths for the other
// commands. InsLogStart has to come first: it creates the file and sets Ins.logPath, and while
// that is empty nothing is written. InsLog formats a message for Append, which opens, extends and
// closes the file on each call, so no handle stays open between lines. The system report and the
// INI listing go to Append directly, so Ins.writeLog does not hold them back. The drive tests
// serve both the report and the path check.
void Append(const char *text) {
  if (!Ins.logPath[0])
    return;
  HFILE f = _lopen(Ins.logPath, WRITE | OF_SHARE_DENY_WRITE);
  BOOL ok = f != HFILE_ERROR && _llseek(f, 0, SEEK_END) != HFILE_ERROR;
  UINT n = (UINT)std::strlen(text);
  // _lwrite signals a full disk by a count below n rather than by an error value, so the count
  // itself has to be compared.
  ok = ok && _lwrite(f, text, n) == n;
  if (f != HFILE_ERROR)
    _lclose(f);
  if (!ok) {
    Ins.logPath[0] = 0; /* one message, not one a line */
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSSTR_LOGFAIL);
  }
}

void ListDirectory(const char *title, const char *dir) {
  char line[160], pattern[280];
  std::snprintf(line, sizeof line, "Files in %s:\r\n", title);
  Append(line);
  // The mask is joined on without a separator, so dir must already end in a backslash.
  std::snprintf(pattern, sizeof pattern, "%s*.*", dir);
  DOSFINDDATA f;
  for (WORD r = DosFindFirst(pattern, DOSATTR_HIDDEN | DOSATTR_READONLY | DOSATTR_DIRECTORY, &f); r == 0;
       r = DosFindNext(&f)) {
    // DOS packs the date as 7 bits of year since 1980, 4 of month and 5 of day. The value 0x1C6F
    // gives 14, 3 and 15, and 14 + 80 prints as 94; a year field of 20 wraps to 0.
    int year = ((f.date >> 9) + 80) % 100, month = (f.date >> 5) & 15, day = f.date & 31;
    char attrs[8];
    if (f.attrib & DOSATTR_DIRECTORY)
      std::strcpy(attrs, "<DIR>");
    else
      std::snprintf(attrs, sizeof attrs, "%c%c", (f.attrib & DOSATTR_READONLY) ? 'R' : '_',
                    (f.attrib & DOSATTR_HIDDEN) ? 'H' : '_');
    // Two blanks and a name under 6 characters end before column 8, so a second tab is needed to
    // reach the column where longer names land after one.
    std::snprintf(line, sizeof line, "  %s\t%s%8ld %2d-%02d-%2d %2d:%02d  %s\r\n", f.name,
                  std::strlen(f.name) < 6 ? "\t" : "", (long)f.size, month, day, year, f.time >> 11,
                  (f.time >> 5) & 63, attrs);
    Append(line);
  }
  Append("\r\n");
}

void SystemReport(void) {
  char line[400];
  Append("Installer v1.8\r\n");
  Append(Ins.win30 ? "Win 3.0\r\n" : "Win 3.1\r\n");
  Append("Device Capability:\r\n");
  HDC dc = GetDC(0);
  static const int caps[] = {HORZSIZE, VERTSIZE, HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, BITSPIXEL,
                             PLANES, NUMBRUSHES, NUMPENS, NUMFONTS, NUMCOLORS, ASPECTX, ASPECTY,
                             ASPECTXY, PDEVICESIZE, CLIPCAPS, SIZEPALETTE, NUMRESERVED, COLORRES};
  line[0] = 0;
  for (int c : caps) {
    // Each value goes in at the current end of line; the 20 numbers leave ample room in 400 bytes
    // for the line end added afterwards.
    size_t n = std::strlen(line);
    std::snprintf(line + n, sizeof line - n, "%d ", dc ? GetDeviceCaps(dc, c) : 0);
  }
  std::strcat(line, "\r\n");
  Append(line);
  std::snprintf(line, sizeof line, "Raster, Curve, Line, Polygon, Text: 0x%X 0x%X 0x%X 0x%X 0x%X\r\n",
                dc ? GetDeviceCaps(dc, RASTERCAPS) : 0, dc ? GetDeviceCaps(dc, CURVECAPS) : 0,
                dc ? GetDeviceCaps(dc, LINECAPS) : 0, dc ? GetDeviceCaps(dc, POLYGONALCAPS) : 0,
                dc ? GetDeviceCaps(dc, TEXTCAPS) : 0);
  if (dc)
    ReleaseDC(0, dc);
  Append(line);
  Append("\r\nDisk space:\r\n");
  // Removable drives are left out because asking an empty floppy drive for its space raises a DOS
  // critical error.
  for (char d = 'A'; d <= 'Z'; ++d)
    if (InsDriveExists(d) && !InsDriveRemovable(d)) {
      std::snprintf(line, sizeof line, "%c: %ld K bytes\r\n", d, (long)InsDriveFreeKb(d));
      Append(line);
    }
  Append("\r\n");
  std::snprintf(line, sizeof line, "%c%cInstalled from : %s%c%c", 13, 10, InsVarValue(VAR_SRCDIR), 13, 10);
  Append(line);
  char twain[280];
  std::snprintf(twain, sizeof twain, "%sTWAIN\\", InsVarValue(VAR_WINDIR));
  ListDirectory("Windows", InsVarValue(VAR_WINDIR));
  ListDirectory("Windows System", InsVarValue(VAR_WINSYSDIR));
  ListDirectory("TWAIN", twain);
}

// The heading is written before the file is opened, so an INI file that can't be read still shows
// up by name, with nothing under it.
void AppendFileLines(const char *path) {
  char head[320];
  std::snprintf(head, sizeof head, "%c%c------- %s ------- %c%c", 13, 10, path, 13, 10);
  Append(head);
  HFILE f = _lopen(path, READ | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR)
    return;
  char buf[512], line[600];
  int n = 0;
  UINT got;
  char c;
  while ((got = _lread(f, &c, 1)) == 1) {
    if (c == '\n' || n >= (int)sizeof buf - 1) {
      buf[n] = 0;
      std::snprintf(line, sizeof line, "  %s\r\n", buf);
      Append(line);
      n = 0;
    } else if (c != '\r') {
      buf[n++] = c;
    }
  }
  _lclose(f);
}

} // namespace

void InsLog(const char *format, ...) {
  if (!Ins.writeLog || !Ins.logPath[0])
    return;
  char text[600];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Append(text);
}

void InsLogStart(void) {
  char dir[200];
  if (!InsRunDirectory(dir, sizeof dir)) {
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSSTR_LOGFAIL);
    return;
  }
  // Only a warning: the start goes on and still tries to create the file. A failed space query
  // counts as 0 and warns too.
  if (InsDriveFreeKb(dir[0]) <= 1)
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSSTR_LOGSPACE);
  std::snprintf(Ins.logPath, sizeof Ins.logPath, "%sINSTALL.LOG", dir);
  HFILE f = HFILE_ERROR;
  if (DosCreateNewFile(Ins.logPath, &f) != 0) {
    Ins.logPath[0] = 0;
    ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSSTR_LOGFAIL);
    return;
  }
  // Closed at once because Append opens the file by its path for each write.
  _lclose(f);
  SystemReport();
  ErrReport(Ins.main, ERRK_PLAIN, FALSE, INSSTR_LOGINIT, Ins.logPath);
}

void InsLogIniFiles(void) {
  char path[280];
  std::snprintf(path, sizeof path, "%sVTPLUS.INI", InsVarValue(VAR_TARGETDIR));
  AppendFileLines(path);
  std::snprintf(path, sizeof path, "%sVANTREL.INI", InsVarValue(VAR_WINDIR));
  AppendFileLines(path);
  std::snprintf(path, sizeof path, "%sLUMIVEX.INI", InsVarValue(VAR_WINDIR));
  AppendFileLines(path);
}

/* Drives. */

BOOL InsDriveExists(char drive) {
  int d = (drive | 32) - 'a';
  return d >= 0 && d < 26 && GetDriveType(d) != 0;
}

BOOL InsDriveRemovable(char drive) {
  int d = (drive | 32) - 'a';
  return d >= 0 && d < 26 && GetDriveType(d) == DRIVE_REMOVABLE;
}

// Returns 0 for a bad letter or a failed query, so callers see such a drive as full. DOS counts
// drives from 1 here, while GetDriveType counts from 0, hence d + 1. With 2000 clusters of 4
// sectors of 512 bytes the result is 4000.
DWORD InsDriveFreeKb(char drive) {
  int d = (drive | 32) - 'a';
  DOSDISKFREE f;
  if (d < 0 || d >= 26 || DosGetDiskFree((BYTE)(d + 1), &f) != 0)
    return 0;
  return (DWORD)((unsigned long long)f.availClusters * f.sectorsPerCluster * f.bytesPerSector / 1024);
}

/* The path check: 0 valid, else the message that says why. */
namespace {

int PathFault(const char *path, BOOL full) {
  if (std::strpbrk(path, " \"$^%[]<>,?/") || std::strstr(path, "\\\\"))
    return INSMSG_BADPATH;
  BOOL hasDrive = path[0] && path[1] == ':';
  if (full && !(hasDrive && path[2] == '\\'))
    return INSMSG_NOTFULL;
  const char *p = path;
  if (hasDrive) {
    char d = (char)(path[0] | 32);
    if (d < 'a' || d > 'z' || !InsDriveExists(d))
      return INSMSG_BADPATH;
    p += 2;
  }
  // Walks the path one part at a time and holds each to the 8.3 form. README.TXT has name 6 and
  // ext 3 and passes; "." and ".." have an empty name and are refused, as is a part with a second
  // dot.
  while (*p) {
    if (*p == '\\') {
      ++p;
      continue;
    }
    const char *end = std::strchr(p, '\\');
    size_t len = end ? (size_t)(end - p) : std::strlen(p);
    const char *dot = (const char *)std::memchr(p, '.', len);
    size_t name = dot ? (size_t)(dot - p) : len;
    size_t ext = dot ? len - name - 1 : 0;
    if (name == 0 || name > 8 || ext > 3 || (dot && std::memchr(dot + 1, '.', ext)))
      return INSMSG_BADPATH;
    p += len;
  }
  return 0;
}

} // namespace

BOOL InsPathValid(const char *path, BOOL full) { return PathFault(path, full) == 0; }

// Unlike InsPathValid it tells the user about a fault and hands back what ErrReport returns; a
// good path gives 1.
int InsPathCheck(const char *path, BOOL full) {
  int fault = PathFault(path, full);
  if (fault)
    return ErrReport(Ins.main, ERRK_PLAIN, FALSE, fault, path);
  if (path[0] && path[1] == ':' && InsDriveRemovable(path[0]))
    InsLog("Removeable Dir:%s\r\n", path);
  return 1;
}
