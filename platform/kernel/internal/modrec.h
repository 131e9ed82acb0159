/* The kernel's records of loaded modules, shared by the registry, the
 * library loader and the program instances. Every record is reached
 * through its 16-bit handle (HandleKind::Module); all access to the
 * records holds RegistryLock().
 */
#pragma once

#include "internal/module.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lv {

enum class RecKind : BYTE {
  Library,  /* a library: HMODULE and HINSTANCE at once */
  Program,  /* a program module, shared by its instances */
  Instance, /* one running instance of a program: its private copy */
  Process,  /* a Linux process WinExec started */
};

struct ModuleRec {
  RecKind kind = RecKind::Library;
  HANDLE handle = 0;
  const ModuleDescriptor *desc = nullptr; /* null for a process */
  std::string path;            /* Linux path of the module's file; an instance's is its program's */
  void *dl = nullptr;          /* our dlopen handle; null for an ELF dependency */
  uintptr_t bias = 0;          /* load bias of this mapping */
  int usage = 0;               /* libraries: LoadLibrary count; programs: instances */
  bool loadTime = false;       /* an ELF dependency, never unloaded by FreeLibrary */
  ModuleRec *program = nullptr; /* an instance's program module */
  unsigned serial = 0;         /* instances in the order they started */
};

std::mutex &RegistryLock();
/* The live records, oldest first. */
std::vector<ModuleRec *> &Registry();
/* The record of a live handle, else null. */
ModuleRec *RecordOf(HANDLE h);
/* Adds a record and issues its handle; false when the handle space is full. */
bool AddRecord(ModuleRec *rec);
/* Takes a record out of the registry and frees its handle. */
void RemoveRecord(ModuleRec *rec);

/* Set while OpenModule's dlopen runs on this thread: the records that
 * registered meanwhile, whose entries OpenModule runs afterwards. */
extern thread_local std::vector<ModuleRec *> *tOpening;

/* Opens a module file (an absolute, resolved Linux path) with dlopen and
 * answers the record its constructor registered, after running the
 * library entries of it and of every library that came with it; null with
 * *err set to the old loader's code on failure. */
ModuleRec *OpenModule(const std::string &path, int *err);
/* Unloads a record's file; the record must be out of the registry. */
void CloseModule(ModuleRec *rec);

/* The realpath of a path, or the path itself when it cannot be resolved. */
std::string ResolvedPath(const std::string &path);

} // namespace lv
