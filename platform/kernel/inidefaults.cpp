/* The desktop's INI files as a fresh installation has them.
 *
 * WIN.INI carries the United States settings of [intl], the PostScript
 * printer (the default) in colour and in black and white and the
 * platform's mono and colour raster printers, all writing to files, one
 * PostScript printer for each CUPS destination when lpstat is there
 * (cupsdests.cpp), and the ports; SYSTEM.INI names the shell and
 * the drivers; KORVA.INI starts with only its [Lumivex] section, since the
 * programs that read it have their own defaults for every key.
 */
#include "internal/cupsdests.h"
#include "internal/desktop.h"
#include "internal/inifile.h"

#include <dirent.h>
#include <strings.h>

#include <string>
#include <vector>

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
    "[devices]\r\n";

/* The printers every desktop has, as [devices] names them; [PrinterPorts]
 * adds the two timeouts. */
const char *const kPrinters[] = {
    "PostScript Printer=PSCRIPT,FILE:",
    "PostScript Mono Printer=PSCRIPT,FILE:",
    "Mono Raster Printer=LVMONO,FILE:",
    "Color Raster Printer=LVCOLOR,FILE:",
};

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

/* WIN.INI with its printers: ours, then one per CUPS destination that
 * does not take a name already there. */
std::string WinIni() {
  std::vector<std::string> lines(std::begin(kPrinters), std::end(kPrinters));
  for (const std::string &dest : CupsDestinations()) {
    bool taken = false;
    for (const std::string &l : lines)
      taken = taken || strncasecmp(l.c_str(), (dest + "=").c_str(), dest.size() + 1) == 0;
    if (!taken)
      lines.push_back(dest + "=PSCRIPT,LP:" + dest);
  }
  std::string text = kWinIni;
  for (const std::string &l : lines)
    text += l + "\r\n";
  text += "\r\n[PrinterPorts]\r\n";
  for (const std::string &l : lines)
    text += l + ",15,45\r\n";
  return text;
}

} // namespace

bool DesktopEnsureIniFiles() {
  struct File {
    const char *name;
    std::string (*text)(); /* called only when the file is made */
  } const files[] = {
      {"WIN.INI", WinIni},
      {"SYSTEM.INI", [] { return std::string(kSystemIni); }},
      {"KORVA.INI", [] { return std::string(kKorvaIni); }},
  };
  std::string dir = WindowsDirLinux();
  LinkWindowsLibraries(dir);
  bool ok = true;
  for (const File &f : files) {
    if (ExistsAnyCase(dir, f.name))
      continue;
    if (!WriteFileAtomic(dir + "/" + f.name, f.text(), true) && !ExistsAnyCase(dir, f.name))
      ok = false;
  }
  return ok;
}

} // namespace lv
