/* The directory list of the scan: KORVA.INI [PLUG IN] PLUGINDIR0 to
 * PLUGINDIR9, each with a trailing backslash, in the string pool behind
 * its ten slot offsets. */
#include "plugin.h"

#include "inipaths.h"

void PluginReadDirectories(PLUGINBLOCK *pool) {
  if (PluginBlockReserve(pool, PLUG_POOL_DIRS))
    return;
  for (int i = 0; i < PLUG_POOL_DIRS; i++)
    pool->data[i] = 0;
  pool->used = PLUG_POOL_DIRS;
  for (UINT n = 0; n < PLUG_DIRS; n++) {
    char key[16], dir[136];
    wsprintf(key, "PLUGINDIR%u", n);
    int len = GetPrivateProfileString("PLUG IN", key, "", dir, 133, IniPaths.korvaIni);
    if (len <= 0)
      continue;
    if (dir[len - 1] != '\\')
      lstrcat(dir, "\\");
    long at = PluginBlockAppend(pool, dir);
    if (at < 0)
      return;
    pool->data[2 * n] = (BYTE)at;
    pool->data[2 * n + 1] = (BYTE)(at >> 8);
  }
}
