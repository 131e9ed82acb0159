/* Module descriptors: what the build links into every library and program
 * built on the platform, and what the loader finds there.
 *
 * The build turns a module's .def file into its export table and its .rc
 * file into its resource table, and adds a constructor that registers the
 * descriptor with the kernel when the object is loaded (at start for
 * libraries linked at load time, in dlopen for LoadLibrary).
 */
#pragma once

#include <windows.h>

namespace lv {

/* One entry of a .def file's EXPORTS: NAME @ordinal. */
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
};

} // namespace lv

namespace lv {

/* Records a module's descriptor; called by the constructor the build adds
 * to each module, with an address inside that module so that the loader
 * can tell which file it came from. */
void RegisterModule(const ModuleDescriptor *desc, const void *anchor);

/* The descriptor of a loaded module or instance; null for a bad handle. */
const ModuleDescriptor *ModuleDescriptorOf(HINSTANCE h);

} // namespace lv

/* The resource table that the resource compiler links into a module; the
 * module's descriptor refers to it weakly, so a module without an .rc file
 * has none. */
extern "C" const lv::ResourceTable lv_module_resources;
