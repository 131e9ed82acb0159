/* Running one plug-in entry: loading its module, finding "ENTRYPOINT"n,
 * the host of its kind, keeping its saved value, unloading, and turning
 * the invocation's result into a program code that is shown; and the
 * module's About box (F1 on its menu item). */
#include "plugin.h"

#include "appstate.h"
#include "msgbox.h"
#include "pshost.h"
#include "standins.h"

#include <cstring>

PLUGINENTRY PluginCurrent;
HWND PluginPlatformWord;
short PluginModuleResult;
BOOL PluginAbortFlag;

namespace {

enum : short { ERR_NOTLOADED = -71, ERR_NOPROC = -72, ERR_INTERNAL = -53 };

/* The module of the current entry and its entry point; an error code, or
 * 0 with both set. */
short LoadEntry(HINSTANCE *module, PSENTRYPOINT *entry) {
  char path[2 * PLUG_STRING_BYTES];
  LPCSTR pool = (LPCSTR)GlobalLock(PluginPool);
  if (!pool)
    return ERR_INTERNAL;
  lstrcpyn(path, pool + PluginCurrent.dir, PLUG_STRING_BYTES);
  lstrcat(path, pool + PluginCurrent.file);
  GlobalUnlock(PluginPool);
  *module = LoadLibrary(path);
  if (*module < 32)
    return ERR_NOTLOADED;
  char name[16];
  wsprintf(name, "ENTRYPOINT%u", (UINT)PluginCurrent.slot);
  *entry = (PSENTRYPOINT)GetProcAddress(*module, name);
  if (!*entry) {
    FreeLibrary(*module);
    return ERR_NOPROC;
  }
  return 0;
}

/* Copies table entry index into the current entry; FALSE when there is
 * none. */
BOOL TakeEntry(short index) {
  if (index < 0 || !PluginTable || !PluginPool)
    return FALSE;
  const PLUGINENTRY *e = (const PLUGINENTRY *)GlobalLock(PluginTable);
  if (!e)
    return FALSE;
  BOOL found = FALSE;
  for (short i = 0; e[i].id; i++)
    if (i == index) {
      PluginCurrent = e[i];
      found = TRUE;
      break;
    }
  GlobalUnlock(PluginTable);
  return found;
}

void KeepSaved(short index) {
  PLUGINENTRY *e = (PLUGINENTRY *)GlobalLock(PluginTable);
  if (!e)
    return;
  e[index].saved = PluginCurrent.saved;
  GlobalUnlock(PluginTable);
}

short RunHost(PSENTRYPOINT entry) {
  switch (PluginCurrent.kind) {
  case PLUG_FILTER:
    return PluginRunFilter(entry);
  case PLUG_ACQUIRE:
    return PluginRunAcquire(entry);
  case PLUG_EXPORT:
    return PluginRunExport(entry);
  default:
    return ERR_INTERNAL;
  }
}

} // namespace

short PluginMapResult(short result) {
  static const struct {
    short module, code;
  } kMap[] = {
      {-30000, -83}, {-30001, -84}, {-30002, -85}, {-30100, -86}, {-30101, -87}, {-30200, -88},
      {-30201, -89}, {-108, -1},    {-34, -2},     {-23, -8},     {-20, -4},     {-19, -3},
  };
  for (const auto &m : kMap)
    if (m.module == result)
      return m.code;
  return result;
}

LRESULT PluginInvoke(HWND frame, short index) {
  PluginAbortFlag = FALSE;
  if (!TakeEntry(index))
    return 0;
  HINSTANCE module = 0;
  PSENTRYPOINT entry = nullptr;
  short result = LoadEntry(&module, &entry);
  if (!result) {
    result = RunHost(entry);
    KeepSaved(index);
    FreeLibrary(module);
  }
  PluginAbortFlag = FALSE;
  result = PluginMapResult(result);
  if (result < 0)
    ErrShowCode(frame, result, 0, 0);
  PluginModuleResult = 0;
  return 0;
}

short PluginShowAbout(WORD id) {
  if (ModuleBusy)
    return 1;
  short index = PluginFindCommand(id);
  if (index < 0 || !TakeEntry(index))
    return 0;
  HINSTANCE module = 0;
  PSENTRYPOINT entry = nullptr;
  if (LoadEntry(&module, &entry))
    return 1;
  PluginPlatformWord = AppFrameWindow;
  PluginAboutRecord about = {&PluginPlatformWord};
  int32_t data = 0;
  int16_t result = 0;
  ModuleBusy = TRUE;
  entry(PS_SELECTOR_ABOUT, &about, &data, &result);
  ModuleBusy = FALSE;
  FreeLibrary(module);
  return 1;
}

short PluginModeFromDocType(short type) {
  switch (type) {
  case 4: return PS_MODE_BITMAP;
  case 2: return PS_MODE_GRAY;
  case 3:
  case 5: return PS_MODE_INDEXED;
  case 1: return PS_MODE_RGB;
  case 11: return PS_MODE_CMYK;
  default: return -1;
  }
}

short PluginDocTypeFromMode(short mode) {
  static const short kTypes[] = {4, 2, 3, 1, 11};
  return mode >= 0 && mode <= PS_MODE_CMYK ? kTypes[mode] : -1;
}

void PluginHostProc(void) {}
