/* Module descriptors: what the build links into every library and program
 * built on the platform, and what the loader finds there.
 *
 * The build turns a module's .def file into its export table and its .rc
 * file into its resource table, and adds a constructor that registers the
 * descriptor with the kernel when the object is loaded (at start for
 * libraries linked at load time, in dlopen for LoadLibrary and for each
 * instance of a program) and a destructor that withdraws it on unload.
 */
#pragma once

#include <windows.h>

#include <string>

namespace lv {

/* One entry of a .def file's EXPORTS: NAME @ordinal. An entry exported
 * NONAME has a null name and is found by ordinal only. */
struct ExportEntry {
  const char *name;
  WORD ordinal;
  FARPROC proc;
};

/* One compiled resource. A type or name given by number has a null string
 * and the number in the id field; one given by name has the string. Data
 * is laid out as the old platform's resource compiler laid it out. */
struct ResourceEntry {
  const char *typeName;
  WORD typeId;
  const char *name;
  WORD id;
  const BYTE *data;
  DWORD size;
  WORD flags; /* MOVEABLE, PURE, PRELOAD, DISCARDABLE memory flags */
};

struct ResourceTable {
  const ResourceEntry *entries;
  int count;
};

enum class ModuleKind : BYTE { Library = 1, Program = 2 };

struct ModuleDescriptor {
  const char *name;              /* module name, upper case: "KMISC", "LUMIVEX" */
  ModuleKind kind;
  const ExportEntry *exports;
  int exportCount;
  const ResourceTable *resources; /* null when the module has no .rc */
  FARPROC entry;                 /* LibMain of a library, WinMain of a program; may be null */
  WORD heapSize;                 /* HEAPSIZE of the .def, passed to LibMain */
};

/* The mark the build puts in a section of every module file, so that the
 * loader tells our modules from other files before it runs any of their
 * code: the text, then 'L' for a library or 'P' for a program. */
#define LV_MODULE_SECTION ".lvmodule"
#define LV_MODULE_MARK "LVMODULE"

/* Records a module's descriptor; called by the constructor the build adds
 * to each module, with an address inside that module so that the loader
 * can tell which file it came from. */
void RegisterModule(const ModuleDescriptor *desc, const void *anchor);
/* Withdraws a descriptor as its module is unloaded; nothing when it is
 * not registered. */
void UnregisterModule(const ModuleDescriptor *desc);

/* Tells every loaded library that the desktop ends (WEP with
 * WEP_SYSTEM_EXIT), the newest first; nothing is unloaded. */
void ShutdownLibraries();

/* The descriptor of a loaded module or instance; null for a bad handle. */
const ModuleDescriptor *ModuleDescriptorOf(HINSTANCE h);

/* What a file on disk is, judged from its ELF headers and our mark alone,
 * without loading it. */
enum class ModuleFileKind { Missing, Foreign, Library, Program };
ModuleFileKind ModuleFileKindOf(const std::string &linuxPath);

/* Finds a module or program file as the old loader did. A name with a
 * drive or directory is taken as it is; a bare name is looked for in the
 * current directory, the Windows directory, the system directory, the
 * current task's program directory, the directories of PATH and last the
 * platform's own directory (where the kernel library lies). A name
 * without an extension gets defExt (".DLL", ".EXE"); with keepBare the bare
 * name is tried too after it. Answers the Linux path, or "" with *err set
 * to 2 (file not found) or 3 (path not found). */
std::string SearchModuleFile(const char *name, const char *defExt, bool keepBare, int *err);

/* A running program instance: its own private copy of the program's file.
 * LoadInstance answers its handle, or a value below 32 on failure. */
HINSTANCE LoadInstance(const std::string &linuxPath);
void FreeInstance(HINSTANCE h);
/* The program's entry and its module of a loaded instance. */
FARPROC InstanceEntry(HINSTANCE h);
HMODULE InstanceModule(HINSTANCE h);
/* The latest other live instance of the same program, or 0. */
HINSTANCE PreviousInstance(HINSTANCE h);

/* An instance handle for a Linux process that WinExec started: its usage
 * is 1 while the process runs; ProcessEnded withdraws it. */
HINSTANCE NewProcessInstance();
void ProcessEnded(HINSTANCE h);

} // namespace lv

/* The resource table that the resource compiler links into a module; the
 * module's descriptor refers to it weakly, so a module without an .rc file
 * has none. */
extern "C" const lv::ResourceTable lv_module_resources;
