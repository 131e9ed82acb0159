/* The library loader: finding a module file as the old loader searched
 * for it, opening it with dlopen, its library entry and WEP, and the
 * LoadLibrary and FreeLibrary calls.
 *
 * A 16-bit NE library cannot run here; in its place LoadLibrary takes the
 * library of the platform beside it whose name is the NE file's with
 * ".so" appended, and refuses the NE file (11) when there is none. */
#include "internal/desktop.h"
#include "internal/dospath.h"
#include "internal/modrec.h"
#include "internal/resource.h"
#include "internal/task.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lv {

thread_local std::vector<ModuleRec *> *tOpening = nullptr;

namespace {

bool IsFile(const std::string &path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDir(const std::string &path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/* The directory part of a Linux path, "/" for a file at the root. */
std::string DirOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

/* The directory of the current task's program file; for a thread that runs
 * no program, the directory of the process's executable. */
std::string ProgramDir() {
  std::string path;
  if (HINSTANCE inst = CurrentTask()->instance) {
    std::lock_guard<std::mutex> g(RegistryLock());
    if (ModuleRec *rec = RecordOf(inst))
      path = rec->path;
  }
  if (path.empty())
    path = ResolvedPath("/proc/self/exe");
  return DirOf(path);
}

/* The platform's own directory: where this library lies, beside the
 * platform's programs (PROGMAN.EXE among them). */
std::string PlatformDir() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void *>(&PlatformDir), &info) || !info.dli_fname)
    return "";
  return DirOf(ResolvedPath(info.dli_fname));
}

/* The directories a bare name is looked for in, as Linux paths; the
 * platform's directory comes last. */
std::vector<std::string> SearchDirs() {
  std::vector<std::string> dirs;
  dirs.push_back(DosToLinux("."));
  std::string win = WindowsDirLinux();
  dirs.push_back(win);
  dirs.push_back(DosToLinux((LinuxToDos(win) + "\\SYSTEM").c_str()));
  dirs.push_back(ProgramDir());
  if (const char *path = getenv("PATH")) {
    for (const char *p = path;;) {
      const char *e = std::strchr(p, ':');
      std::string d = e ? std::string(p, e - p) : std::string(p);
      if (!d.empty() && d[0] == '/')
        dirs.push_back(d);
      if (!e)
        break;
      p = e + 1;
    }
  }
  dirs.push_back(PlatformDir());
  return dirs;
}

bool HasExtension(const std::string &name) {
  size_t sep = name.find_last_of("\\/:");
  size_t dot = name.rfind('.');
  return dot != std::string::npos && (sep == std::string::npos || dot > sep);
}

/* The library entry of every library that came with one dlopen, in the
 * order they registered (the libraries a module needs come first). */
bool RunEntries(const std::vector<ModuleRec *> &recs) {
  for (ModuleRec *rec : recs) {
    if (rec->kind != RecKind::Library || !rec->desc->entry)
      continue;
    auto entry = reinterpret_cast<int (*)(HINSTANCE, WORD, WORD, LPSTR)>(rec->desc->entry);
    char empty[] = "";
    if (!entry(rec->handle, rec->handle, rec->desc->heapSize, empty))
      return false;
  }
  return true;
}

uint16_t Le16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }

/* An NE library that the running Windows would take: the DOS and new
 * headers' signatures, offsets, target system and expected version (major
 * in the high byte). Only the two headers are read. */
bool IsNeLibrary(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
    return false;
  unsigned char dos[0x40], ne[0x40];
  bool ok = std::fread(dos, 1, sizeof dos, f) == sizeof dos && dos[0] == 'M' && dos[1] == 'Z' &&
            Le16(dos + 0x18) >= 0x40;
  uint32_t at = ok ? uint32_t(Le16(dos + 0x3C) | uint32_t(Le16(dos + 0x3E)) << 16) : 0;
  ok = ok && at >= 0x40 && std::fseek(f, long(at), SEEK_SET) == 0 && std::fread(ne, 1, sizeof ne, f) == sizeof ne;
  std::fclose(f);
  if (!ok || ne[0] != 'N' || ne[1] != 'E' || ne[0x36] != 2)
    return false;
  DWORD running = GetVersion();
  uint16_t version = Le16(ne + 0x3E);
  return version >= 0x0300 && version <= (LOBYTE(running) << 8 | HIBYTE(LOWORD(running))) &&
         Le16(ne + 0x24) != 0;
}

} // namespace

std::string SearchModuleFile(const char *name, const char *defExt, bool keepBare, int *err) {
  *err = 2;
  if (!name)
    return "";
  std::string n = name;
  while (!n.empty() && (n.back() == ' ' || n.back() == '\t'))
    n.pop_back();
  if (n.empty())
    return "";
  std::vector<std::string> names;
  if (HasExtension(n)) {
    names.push_back(n);
  } else {
    names.push_back(n + defExt);
    if (keepBare)
      names.push_back(n);
  }
  if (n.find_first_of("\\/:") != std::string::npos) {
    for (const std::string &c : names) {
      std::string path = DosToLinux(c.c_str());
      if (IsFile(path))
        return ResolvedPath(path);
    }
    std::string path = DosToLinux(names[0].c_str());
    *err = IsDir(DirOf(path)) ? 2 : 3;
    return "";
  }
  for (const std::string &dir : SearchDirs()) {
    if (!IsDir(dir))
      continue;
    for (const std::string &c : names) {
      std::string path = DosToLinux((LinuxToDos(dir) + "\\" + c).c_str());
      if (IsFile(path))
        return ResolvedPath(path);
    }
  }
  return "";
}

ModuleRec *OpenModule(const std::string &path, int *err) {
  std::vector<ModuleRec *> opened;
  std::vector<ModuleRec *> *outer = tOpening;
  tOpening = &opened;
  void *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  tOpening = outer;
  if (!dl) {
    *err = 11;
    return nullptr;
  }
  ModuleRec *target = nullptr;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    for (ModuleRec *rec : opened) {
      if (rec->path == path && !target) {
        target = rec;
        rec->dl = dl;
        rec->loadTime = false;
      }
    }
  }
  if (!target) {
    dlclose(dl);
    *err = 11;
    return nullptr;
  }
  if (!RunEntries(opened)) {
    {
      std::lock_guard<std::mutex> g(RegistryLock());
      RemoveRecord(target);
    }
    CloseModule(target);
    *err = 20;
    return nullptr;
  }
  return target;
}

void CloseModule(ModuleRec *rec) {
  /* Copies of its resources handed out by LoadResource die with the
   * module: their handles must not outlive the data they were made from. */
  if (rec->desc && rec->desc->resources)
    ReleaseModuleResources(rec->desc->resources);
  if (rec->dl)
    dlclose(rec->dl);
  delete rec;
}

} // namespace lv

using namespace lv;

HINSTANCE LoadLibrary(LPCSTR lpszLibFileName) {
  int err = 2;
  std::string path = SearchModuleFile(lpszLibFileName, ".DLL", false, &err);
  if (path.empty())
    return (HINSTANCE)err;
  if (IsNeLibrary(path)) {
    std::string native = path + ".so";
    if (ModuleFileKindOf(native) != ModuleFileKind::Library) {
      OutputDebugString(("LoadLibrary: no stand-in library " + native + "\n").c_str());
      return (HINSTANCE)11;
    }
    path = native;
  }
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    for (ModuleRec *rec : Registry()) {
      if (rec->path != path)
        continue;
      if (rec->kind == RecKind::Library) {
        ++rec->usage;
        return rec->handle;
      }
      return (HINSTANCE)5; /* a program's file: the old "link to a task" refusal */
    }
  }
  switch (ModuleFileKindOf(path)) {
  case ModuleFileKind::Missing:
    return (HINSTANCE)2;
  case ModuleFileKind::Foreign:
    return (HINSTANCE)11;
  case ModuleFileKind::Program:
    return (HINSTANCE)5;
  case ModuleFileKind::Library:
    break;
  }
  ModuleRec *rec = OpenModule(path, &err);
  return rec ? rec->handle : (HINSTANCE)err;
}

void FreeLibrary(HINSTANCE hInstance) {
  ModuleRec *rec;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    rec = RecordOf(hInstance);
    if (!rec || rec->kind != RecKind::Library)
      return;
    /* A library linked at load time stays for as long as its importer. */
    if (rec->usage > 1 || rec->loadTime) {
      if (rec->usage > 1)
        --rec->usage;
      return;
    }
  }
  if (auto wep = reinterpret_cast<int (*)(int)>(GetProcAddress(hInstance, "WEP")))
    wep(WEP_FREE_DLL);
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    RemoveRecord(rec);
  }
  CloseModule(rec);
}

namespace lv {

void ShutdownLibraries() {
  std::vector<HINSTANCE> libs;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    for (ModuleRec *rec : Registry())
      if (rec->kind == RecKind::Library)
        libs.push_back(rec->handle);
  }
  /* The newest first, so that a library ends before the ones it uses. */
  for (auto it = libs.rbegin(); it != libs.rend(); ++it)
    if (auto wep = reinterpret_cast<int (*)(int)>(GetProcAddress(*it, "WEP")))
      wep(WEP_SYSTEM_EXIT);
}

} // namespace lv
