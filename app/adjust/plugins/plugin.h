/* The plug-in module table: the filter, acquire and export modules found
 * at start-up in the [PLUG IN] directories of KORVA.INI, one 16-byte entry
 * per module entry point, with the string pool of their directories and
 * file names, and the menu items made for them. */
#pragma once

#include <windows.h>

#include "doc.h"
#include "pshost.h"

/* Results of this area. */
enum : short {
  PLUG_OK = 0,
  PLUG_NOTMODULE = 1, /* not a usable plug-in module */
  PLUG_ERR_NOMEM = -1,
  PLUG_ERR_READ = -3,
  PLUG_ERR_OPEN = -8,
  PLUG_ERR_FULL = -73, /* a block would pass 65,531 bytes */
};

/* Entry kinds. */
#define PLUG_FILTER 1
#define PLUG_ACQUIRE 2
#define PLUG_EXPORT 3

#define PLUG_SLOTS 10
#define PLUG_DIRS 10
#define PLUG_STRING_BYTES 256 /* a menu text or category with its end */
#define PLUG_BLOCK_LIMIT 0xFFFB
#define PLUG_TABLE_STEP 160
#define PLUG_POOL_STEP 512
#define PLUG_POOL_DIRS 20 /* the pool's ten directory offsets */

/* A growable global block: the table or the string pool. */
typedef struct tagPLUGINBLOCK {
  HGLOBAL handle;
  BYTE FAR *data; /* locked while the scan runs */
  WORD capacity;
  WORD step;
  WORD used;
} PLUGINBLOCK;

#pragma pack(push, 1)
/* One module entry point; the table ends with an entry whose id is 0. */
typedef struct tagPLUGINENTRY {
  WORD id;         /* menu command id, 0x7F00 up */
  WORD kind;       /* PLUG_FILTER ... */
  WORD slot;       /* 1 to 10: resource id and "ENTRYPOINT" n */
  WORD dir;        /* pool offset of the directory (with backslash) */
  WORD file;       /* pool offset of the 8.3 file name */
  WORD modeMask;   /* bit n: image mode n supported */
  DWORD saved;     /* kept between runs; a global handle in the low word */
} PLUGINENTRY;
#pragma pack(pop)
static_assert(sizeof(PLUGINENTRY) == 16);

/* The published table and pool; 0 before the scan or when nothing
 * registered. */
extern HGLOBAL PluginTable, PluginPool;
/* The first plug-in command id, for the menu state. */
extern WORD PluginFirstCommand;

/* Makes room for bytes more; PLUG_OK, -1 or -73. */
short PluginBlockReserve(PLUGINBLOCK *block, WORD bytes);
/* Appends a string with its end; its offset, or -1 / -73. */
long PluginBlockAppend(PLUGINBLOCK *block, LPCSTR text);
void PluginBlockFree(PLUGINBLOCK *block);

void PluginScanDirectories(void);
void PluginReadDirectories(PLUGINBLOCK *pool);
short PluginParseModule(LPCSTR name, WORD dirOffset, PLUGINBLOCK *table, PLUGINBLOCK *pool);
WORD PluginAddMenuItem(short kind, LPCSTR category, LPCSTR text);
short PluginFindCommand(WORD id);
short PluginGetKind(WORD id);
WORD PluginModeMask(WORD id);
/* The next plug-in command id (the items run from 0x7F00 up to it). */
WORD PluginNextCommand(void);
/* Frees the saved values, the table and the pool. */
void PluginFreeTable(void);
/* Frees a saved value: only a live global block named by its low word. */
void PluginFreeSaved(DWORD value);
/* A new run's menus: the separators are put again. */
void PluginMenuReset(void);

/* Running a module: the entry being run (its saved value updated by the
 * host), the program word handed as platform data, the result cell of
 * every call and the abort flag TESTABORT sets. ModuleBusy (the shell's)
 * is set around every call of an entry point. */
extern PLUGINENTRY PluginCurrent;
extern HWND PluginPlatformWord;
extern short PluginModuleResult;
extern BOOL PluginAbortFlag;

/* Runs table entry index and reports its errors; the frame's result. */
LRESULT PluginInvoke(HWND frame, short index);
/* The module's own About box; 0 without table or entry, else 1. */
short PluginShowAbout(WORD id);
/* The program code of an invocation's result (the module's codes of the
 * published interface and the host's own); others stay as they are. */
short PluginMapResult(short result);
/* The published image mode of a DocType and back; -1 for others. */
short PluginModeFromDocType(short type);
short PluginDocTypeFromMode(short mode);
/* The host procedure handed to modules; does nothing. */
void PluginHostProc(void);

/* The call-backs every record hands a module (plugcall.cpp). */
extern "C" {
uint8_t TESTABORT(void);
void UPDATEPROGRESS(int32_t done, int32_t total);
void PROCESSEVENT(void *event);
int16_t DISPLAYPIXELS(const PSPIXELMAP *map, const PSRECT32 *rect, int32_t dstRow, int32_t dstCol,
                      int32_t platformContext);
}
/* One call of an entry point with the record, ModuleBusy set around it;
 * the result cell cleared first. */
void PluginCall(PSENTRYPOINT entry, int16_t selector, void *record, int32_t *data, int16_t *result);
/* The entry's saved value as the run's data cell, its block locked for
 * the run when it is a live global block (TRUE), else 0; and after the
 * run the cell kept as the saved value, the block unlocked. */
BOOL PluginTakeSaved(int32_t *cell);
void PluginKeepSaved(BOOL locked, int32_t cell);
/* The run's progress meter under the text of the entry's menu item, Esc
 * allowed, and the wait cursor; the cursor it replaced. */
HCURSOR PluginBeginProgress(void);

/* The filter host: runs the current entry's filter module on the active
 * image; 0, the module's non-zero result or the host's negative code. */
short PluginRunFilter(PSENTRYPOINT entry);
/* Its steps: the record's image part and the destination; one continue
 * call with its transfers (the module's result in *result); the pixel
 * transfers of a step. Each 0 or an error code. */
short PluginFilterSetup(void);
short PluginFilterStep(PSENTRYPOINT entry, int32_t *data, int16_t *result);
short PluginFilterFillIn(void);
short PluginFilterFillOut(void);
short PluginFilterStoreOut(void);
/* The record handed to filter modules, kept for the whole run. */
extern PluginFilterRecord PluginFilter;

/* The acquire host: runs the current entry's acquire module, a new
 * document and view for every image it delivers; 0, the module's non-zero
 * result or the host's negative code. Its steps: one delivered rectangle
 * into the new document's image, the palette of an indexed image from the
 * record's colour tables, an image delivered with rows and columns
 * exchanged turned back. Each 0 or an error code. */
short PluginRunAcquire(PSENTRYPOINT entry);
short PluginAcquireStoreRect(const DOCRECORD *record);
short PluginAcquirePalette(HPALETTE *palette);
short PluginAcquireTranspose(short doc, const DOCRECORD *record);
extern PluginAcquireRecord PluginAcquire;

/* The export host: hands the active image to the current entry's export
 * module, rectangle by rectangle; 0, the module's non-zero result or the
 * host's negative code. Its steps: one continue call with the pixels of
 * the rectangle asked for (the module's result in *result); the record's
 * colour tables from a palette. Each 0 or an error code. */
short PluginRunExport(PSENTRYPOINT entry);
short PluginExportStep(PSENTRYPOINT entry, const DOCRECORD *record, int32_t *data, int16_t *result);
short PluginExportPalette(HPALETTE palette);
extern PluginExportRecord PluginExport;
