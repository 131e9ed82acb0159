/* The desktop's INI files as a fresh installation has them.
 *
 * WIN.INI carries the United States settings of [intl], a PostScript
 * printer (the default) and the platform's mono and colour raster printers,
 * all writing to files, and the ports; SYSTEM.INI names the shell and
 * the drivers; KORVA.INI starts with only its [Lumivex] section, since the
 * programs that read it have their own defaults for every key.
 */
#include "internal/desktop.h"
#include "internal/inifile.h"

#include <dirent.h>
#include <strings.h>

namespace lv {
namespace {

const char kWinIni[] =
    "[windows]\r\n"
    "load=\r\n"
    "run=\r\n"
    "Beep=yes\r\n"
    "Spooler=yes\r\n"
    "NullPort=None\r\n"
    "device=PostScript Printer,PSCRIPT,FILE:\r\n"
    "BorderWidth=3\r\n"
    "CursorBlinkRate=530\r\n"
    "DoubleClickSpeed=452\r\n"
    "Programs=com exe bat pif\r\n"
    "Documents=\r\n"
    "DeviceNotSelectedTimeout=15\r\n"
    "TransmissionRetryTimeout=45\r\n"
    "\r\n"
    "[intl]\r\n"
    "sLanguage=enu\r\n"
    "sCountry=United States\r\n"
    "iCountry=1\r\n"
    "iDate=0\r\n"
    "iTime=0\r\n"
    "iTLZero=0\r\n"
    "sDate=/\r\n"
    "sTime=:\r\n"
    "sDecimal=.\r\n"
    "sThousand=,\r\n"
    "sList=,\r\n"
    "iMeasure=1\r\n"
    "iCurrency=0\r\n"
    "iCurrDigits=2\r\n"
    "iNegCurr=0\r\n"
    "sCurrency=$\r\n"
    "sShortDate=M/d/yy\r\n"
    "sLongDate=dddd, MMMM dd, yyyy\r\n"
    "s1159=AM\r\n"
    "s2359=PM\r\n"
    "iLzero=1\r\n"
    "iDigits=2\r\n"
    "\r\n"
    "[ports]\r\n"
    "LPT1:=\r\n"
    "LPT2:=\r\n"
    "COM1:=9600,n,8,1,x\r\n"
    "COM2:=9600,n,8,1,x\r\n"
    "FILE:=\r\n"
    "\r\n"
    "[devices]\r\n"
    "PostScript Printer=PSCRIPT,FILE:\r\n"
    "Mono Raster Printer=LVMONO,FILE:\r\n"
    "Color Raster Printer=LVCOLOR,FILE:\r\n"
    "\r\n"
    "[PrinterPorts]\r\n"
    "PostScript Printer=PSCRIPT,FILE:,15,45\r\n"
    "Mono Raster Printer=LVMONO,FILE:,15,45\r\n"
    "Color Raster Printer=LVCOLOR,FILE:,15,45\r\n";

const char kSystemIni[] =
    "[boot]\r\n"
    "shell=progman.exe\r\n"
    "system.drv=system.drv\r\n"
    "keyboard.drv=keyboard.drv\r\n"
    "mouse.drv=mouse.drv\r\n"
    "display.drv=vga.drv\r\n"
    "\r\n"
    "[386Enh]\r\n";

const char kKorvaIni[] = "[Lumivex]\r\n";

/* Whether dir holds an entry called name in any case. */
bool ExistsAnyCase(const std::string &dir, const char *name) {
  DIR *d = opendir(dir.c_str());
  if (!d)
    return false;
  bool found = false;
  while (struct dirent *e = readdir(d)) {
    if (strcasecmp(e->d_name, name) == 0) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

} // namespace

bool DesktopEnsureIniFiles() {
  struct File {
    const char *name, *text;
  } const files[] = {
      {"WIN.INI", kWinIni},
      {"SYSTEM.INI", kSystemIni},
      {"KORVA.INI", kKorvaIni},
  };
  std::string dir = WindowsDirLinux();
  LinkWindowsLibraries(dir);
  bool ok = true;
  for (const File &f : files) {
    if (ExistsAnyCase(dir, f.name))
      continue;
    if (!WriteFileAtomic(dir + "/" + f.name, f.text, true) && !ExistsAnyCase(dir, f.name))
      ok = false;
  }
  return ok;
}

} // namespace lv
