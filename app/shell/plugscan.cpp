/* The scan of the plug-in directories at the deferred start-up, as far as
 * the add-on effect libraries need it: KORVA.INI [PLUG IN] PLUGINDIR0 to
 * PLUGINDIR9 name up to ten directories, and every ".EFF" library in them
 * is handed to the add-on loader, which makes their menu items. The
 * plug-in modules' and the add-on items' command ids come from the one
 * counter kept here. */
#include "addon.h"

#include "inipaths.h"

#include <dos.h>

WORD PluginCommandNext = PLUGIN_FIRST_COMMAND;

namespace {

constexpr int kDirectories = 10;
constexpr char kSection[] = "PLUG IN";

/* The directory of key n, "" when missing or too long to be whole. */
void ReadDirectory(int n, LPSTR dir, int size) {
  char key[16];
  wsprintf(key, "PLUGINDIR%d", n);
  int len = GetPrivateProfileString(kSection, key, "", dir, size, IniPaths.korvaIni);
  if (len >= size - 1)
    dir[0] = 0;
}

void LoadLibrariesOf(LPCSTR dir) {
  char pattern[ADDON_PATH_BYTES];
  int n = lstrlen(dir);
  if (n + 7 > (int)sizeof pattern)
    return;
  lstrcpy(pattern, dir);
  if (n > 0 && dir[n - 1] != '\\')
    lstrcat(pattern, "\\");
  lstrcat(pattern, "*.EFF");
  DOSFINDDATA find;
  for (WORD err = DosFindFirst(pattern, DOSATTR_NORMAL, &find); !err; err = DosFindNext(&find))
    MenuAddonLoadDll(dir, find.name);
}

} // namespace

void PluginScanDirectories(void) {
  if (!MenuAddonTablesReady() && MenuAddonTablesCreate() != 1)
    return;
  for (int i = 0; i < kDirectories; i++) {
    char dir[ADDON_PATH_BYTES];
    ReadDirectory(i, dir, sizeof dir);
    if (dir[0])
      LoadLibrariesOf(dir);
  }
}
