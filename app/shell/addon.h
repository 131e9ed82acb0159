/* Add-on effect libraries: the ".EFF" libraries of the plug-in
 * directories, asked once at start for their menu ("PI_QueryMenu") and
 * listed in the Effects menu, alone or in popups of their own; choosing
 * one of their commands loads the library again and lets the command's
 * procedure (found by ordinal) turn a source image into an output image,
 * which then replaces the image or the floating selection with undo.
 *
 * The command ids of the add-on items come from the counter that the
 * plug-in modules' items share, from 0x7F00 up to 0x7FFF. */
#pragma once

#include <windows.h>

#include <cstddef>

/* Results of this area. */
enum : short {
  ADDON_ERR_NOMEM = -1,
  ADDON_ERR_NOITEM = -53,  /* no add-on command */
  ADDON_ERR_NOTLOADED = -71,
  ADDON_ERR_NOPROC = -72,
  ADDON_ERR_FULL = -73,    /* tables or command ids used up */
  ADDON_ERR_NOHELP = -74,
};

/* The block PI_QueryMenu answers: a word count at 4, then 36-byte entries
 * of a kind word, a 32-byte text and an ordinal word. */
#define ADDON_ENTRY_FIRST 6
#define ADDON_ENTRY_BYTES 36
#define ADDON_TEXT_BYTES 32
/* Entry kinds. */
#define ADDON_KIND_MARKER 0 /* the high byte of its ordinal 3: commands into the current popup */
#define ADDON_KIND_COMMAND 1 /* ordinal 0: the text names a popup */
#define ADDON_KIND_POPUPCMD 2 /* a command into the current popup */
#define ADDON_MARKER_POPUP 3

/* One add-on command (12 bytes in the item table). */
typedef struct tagADDONITEM {
  WORD id;          /* command id */
  short pathIndex;  /* its library in the path table */
  WORD ordinal;     /* of the procedure in the library */
  WORD spare[3];
} ADDONITEM;
static_assert(sizeof(ADDONITEM) == 12);

/* One group popup of the Effects menu. */
typedef struct tagADDONPOPUP {
  HMENU menu;
  char name[84];
} ADDONPOPUP;
static_assert(sizeof(ADDONPOPUP) == 86);

#define ADDON_MAX_ITEMS 24
#define ADDON_GROW 10
#define ADDON_MAX_POPUPS 128
/* A library's full path in the path table. */
#define ADDON_PATH_BYTES 260

/* The procedure of a command: (frame, image type, output buffer, source
 * buffer, foreground, background); non-zero when the output holds the
 * result. */
typedef short(CALLBACK *ADDONPROC)(HWND frame, short type, short output, short source, DWORD fg, DWORD bg);
typedef HGLOBAL(CALLBACK *ADDONQUERYPROC)(HWND frame);

/* The counter of plug-in module and add-on command ids: the next id to
 * give; ids run from 0x7F00 to 0x7FFF. */
#define PLUGIN_FIRST_COMMAND 0x7F00
#define PLUGIN_LAST_COMMAND 0x7FFF
extern WORD PluginCommandNext;

short MenuAddonTablesCreate(void);
short MenuAddonTablesReady(void);
void MenuAddonTablesFree(void);
/* 0 without tables; else queries directory\name and answers 1. */
short MenuAddonLoadDll(LPCSTR directory, LPCSTR name);
/* MenuAddonAddItems' result for the library's block, or 0. */
short MenuAddonQueryDll(LPCSTR path);
/* Records the library and adds the entries of the block; 0 or -73. */
short MenuAddonAddItems(LPCSTR path, HGLOBAL block);
/* Makes the named popup current (created and sorted among the Effects
 * items when new); 1, -1 when it cannot be made, 0 when the popup table
 * is full (its commands then go straight into the Effects menu). */
short MenuAddonGetPopup(LPCSTR name);
/* Into the Effects menu, sorted among the add-on items, with the next id. */
short MenuAddonAppendItem(LPCSTR text);
/* Inserts text with the counter's id before the first item from first on
 * whose text is not smaller (case-insensitive); appends when none. */
short MenuInsertSortedAt(HMENU menu, LPCSTR text, short first);
/* The item index of an add-on command, -1 for another id. */
short MenuAddonFind(WORD id);
/* Runs item index on the active image; the frame's result. */
LRESULT CmdRunAddon(HWND frame, short index);
/* The command's library path with ".HLP" for its extension: 1 when that
 * file exists, 0 when not, -1 for no add-on command or an empty path. */
short MenuAddonHelpFile(WORD id, LPSTR path);
/* Enables or greys every add-on command; 0 when there are none. */
short MenuAddonEnableAll(HMENU menu, BOOL enable);

/* What the tables hold, for the run and for tests. */
struct AddonStateRec {
  HGLOBAL paths, items;  /* the path and item tables */
  short pathCount, pathCapacity;
  short itemCount, itemCapacity;
  HGLOBAL popups;        /* the popup table, made on first use */
  short popupCount;
  HMENU currentPopup;    /* 0: commands go straight into the Effects menu */
  BOOL separatorPending;
};
extern AddonStateRec AddonState;
/* The Effects popup of the frame's menu bar. */
HMENU MenuAddonEffectsMenu(void);
