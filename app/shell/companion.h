/* The File > Import and File > Export items of the companion programs
 * ([IMPORT] IM1 to IM4, [EXPORT] EX1 to EX4 of the private INI file) and
 * the programs of KORVA.INI [LXIMportExport] APP1, APP2, ... that run once
 * at the first start that finds them. */
#pragma once

#include <windows.h>

#define COMPANION_IMPORT_FIRST 4224
#define COMPANION_EXPORT_FIRST 4256
#define COMPANION_MAX_ITEMS 4

/* The items inserted into each submenu by the last build. */
extern short MenuImportCount, MenuExportCount;

/* Both submenus, unless start-up programs are pending. */
void MenuBuildCompanionMenus(void);
/* Both submenus. */
void MenuLoadCompanionBoth(void);
/* The items of one section; 0 when it has no entries, else 1. */
short MenuLoadCompanionItems(LPCSTR section, LPCSTR countKey, short maximum, WORD firstId);
/* Inserts an item before the first text not smaller than its own. */
void MenuInsertSorted(HMENU menu, LPCSTR text, WORD id);
/* Runs the pending start-up programs with the private INI file shown
 * under its default name, then builds the submenus. */
void AppRunStartupPrograms(void);
