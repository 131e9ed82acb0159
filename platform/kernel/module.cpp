/* The module registry: the records of every library, program and instance
 * that registered its descriptor, and the API calls that look them up. */
#include "internal/handles.h"
#include "internal/modrec.h"
#include "internal/dospath.h"
#include "internal/task.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lv {

namespace {

/* Set once the process has begun to exit. */
std::atomic<bool> gExiting{false};

struct Reg {
  std::mutex lock;
  std::vector<ModuleRec *> recs;
};

Reg &R() {
  static Reg *r = new Reg; /* never destroyed: modules unregister during static teardown */
  return *r;
}

/* The module name part of a file or module name: no directory, no extension. */
std::string BaseName(const char *name) {
  const char *s = name;
  for (const char *p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':')
      s = p + 1;
  std::string b = s;
  if (size_t dot = b.rfind('.'); dot != std::string::npos)
    b.erase(dot);
  return b;
}

} // namespace

std::mutex &RegistryLock() { return R().lock; }
std::vector<ModuleRec *> &Registry() { return R().recs; }

ModuleRec *RecordOf(HANDLE h) { return HandleAs<ModuleRec>(h, HandleKind::Module); }

bool AddRecord(ModuleRec *rec) {
  rec->handle = HandleNew(HandleKind::Module, rec);
  if (!rec->handle)
    return false;
  R().recs.push_back(rec);
  return true;
}

void RemoveRecord(ModuleRec *rec) {
  auto &v = R().recs;
  v.erase(std::remove(v.begin(), v.end(), rec), v.end());
  HandleFree(rec->handle, HandleKind::Module);
}

std::string ResolvedPath(const std::string &path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

void RegisterModule(const ModuleDescriptor *desc, const void *anchor) {
  /* Runs before the libraries' own destructors at exit (they are
   * registered earlier, by the dynamic loader). */
  static bool watching = (std::atexit([] { gExiting = true; }), true);
  (void)watching;
  Dl_info info{};
  link_map *map = nullptr;
  if (!desc || !dladdr1(anchor, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
    return;
  auto *rec = new ModuleRec;
  rec->kind = desc->kind == ModuleKind::Program ? RecKind::Program : RecKind::Library;
  rec->desc = desc;
  rec->path = ResolvedPath(info.dli_fname ? info.dli_fname : "");
  rec->bias = map->l_addr;
  rec->usage = rec->kind == RecKind::Library ? 1 : 0;
  rec->loadTime = true;
  {
    std::lock_guard<std::mutex> g(R().lock);
    if (!AddRecord(rec)) {
      delete rec;
      return;
    }
  }
  if (tOpening) {
    tOpening->push_back(rec); /* OpenModule runs the entries after dlopen */
    return;
  }
  /* Linked at load time: the entry runs now, before the program starts,
   * and a refusal stops the start as it did on the old platform. */
  if (rec->kind == RecKind::Library && desc->entry) {
    auto entry = reinterpret_cast<int (*)(HINSTANCE, WORD, WORD, LPSTR)>(desc->entry);
    char empty[] = "";
    if (!entry(rec->handle, rec->handle, desc->heapSize, empty)) {
      std::fprintf(stderr, "The library %s refused to load; the program cannot start.\n", desc->name);
      std::_Exit(1);
    }
  }
}

void UnregisterModule(const ModuleDescriptor *desc) {
  /* A library linked into another one goes when that one is freed: its
   * WEP runs now, as FreeLibrary runs it for the library it frees. Not
   * when the process ends, when the desktop has told every library
   * already (ShutdownLibraries) or is being torn down. */
  HINSTANCE wepOf = 0;
  {
    std::lock_guard<std::mutex> g(R().lock);
    for (ModuleRec *rec : R().recs)
      if (rec->desc == desc && rec->kind == RecKind::Library && rec->loadTime && !gExiting)
        wepOf = rec->handle;
  }
  if (wepOf)
    if (auto wep = reinterpret_cast<int (*)(int)>(GetProcAddress(wepOf, "WEP")))
      wep(WEP_FREE_DLL);
  std::lock_guard<std::mutex> g(R().lock);
  for (ModuleRec *rec : R().recs) {
    if (rec->desc == desc) {
      RemoveRecord(rec);
      delete rec;
      return;
    }
  }
}

const ModuleDescriptor *ModuleDescriptorOf(HINSTANCE h) {
  std::lock_guard<std::mutex> g(R().lock);
  ModuleRec *rec = RecordOf(h);
  return rec ? rec->desc : nullptr;
}

HINSTANCE NewProcessInstance() {
  auto *rec = new ModuleRec;
  rec->kind = RecKind::Process;
  rec->usage = 1;
  std::lock_guard<std::mutex> g(R().lock);
  if (!AddRecord(rec)) {
    delete rec;
    return 0;
  }
  return rec->handle;
}

void ProcessEnded(HINSTANCE h) {
  std::lock_guard<std::mutex> g(R().lock);
  ModuleRec *rec = RecordOf(h);
  if (rec && rec->kind == RecKind::Process) {
    RemoveRecord(rec);
    delete rec;
  }
}

} // namespace lv

using namespace lv;

FARPROC GetProcAddress(HINSTANCE hModule, LPCSTR lpszProcName) {
  std::lock_guard<std::mutex> g(RegistryLock());
  ModuleRec *rec = RecordOf(hModule);
  if (!rec || !rec->desc || !lpszProcName)
    return nullptr;
  const ModuleDescriptor *d = rec->desc;
  uintptr_t v = reinterpret_cast<uintptr_t>(lpszProcName);
  for (int i = 0; i < d->exportCount; ++i) {
    const ExportEntry &e = d->exports[i];
    if ((v >> 16) == 0 ? e.ordinal == (WORD)v : (e.name && strcasecmp(e.name, lpszProcName) == 0))
      return e.proc;
  }
  return nullptr;
}

HMODULE GetModuleHandle(LPCSTR lpszModuleName) {
  if (!lpszModuleName)
    return 0;
  std::string want = BaseName(lpszModuleName);
  std::lock_guard<std::mutex> g(RegistryLock());
  for (ModuleRec *rec : Registry()) {
    if ((rec->kind == RecKind::Library || rec->kind == RecKind::Program) && rec->desc &&
        strcasecmp(rec->desc->name, want.c_str()) == 0)
      return rec->handle;
  }
  return 0;
}

int GetModuleFileName(HINSTANCE hInstance, LPSTR lpszFileName, int cbFileName) {
  if (!lpszFileName || cbFileName <= 0)
    return 0;
  std::string path;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    ModuleRec *rec = RecordOf(hInstance);
    if (!rec || rec->kind == RecKind::Process)
      return 0;
    path = rec->path;
  }
  std::string dos = LinuxToDos(path);
  int n = std::min<int>((int)dos.size(), cbFileName - 1);
  std::memcpy(lpszFileName, dos.data(), n);
  lpszFileName[n] = 0;
  return n;
}

int GetModuleUsage(HINSTANCE hInstance) {
  std::lock_guard<std::mutex> g(RegistryLock());
  ModuleRec *rec = RecordOf(hInstance);
  if (!rec)
    return 0;
  return rec->kind == RecKind::Instance ? rec->program->usage : rec->usage;
}

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE) { return lpProc; }

void FreeProcInstance(FARPROC) {}
