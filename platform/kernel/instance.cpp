/* Program instances. Each instance of a program runs from a private copy
 * of the program's file, loaded on its own, so that the program's globals
 * are its own as the old platform gave each instance its own data segment,
 * while the libraries it links stay shared. The copy lives in a private
 * temporary directory only until dlopen has mapped it.
 *
 * GetInstanceData reads another instance's copy of a variable: both
 * instances map the same file, so a variable lies at the same offset from
 * each mapping's load bias. The caller names the variable by its address in
 * its own data, which must lie inside a writable segment of its own copy.
 */
#include "internal/modrec.h"
#include "internal/task.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace lv {
namespace {

unsigned gSerial = 0; /* guarded by RegistryLock() */

/* Copies a file into a new private directory; answers the copy's path, or
 * "" when the copy cannot be made (full disk, no temporary directory). */
std::string PrivateCopy(const std::string &path, std::string *dir) {
  const char *tmp = getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/lvinst.XXXXXX";
  if (!mkdtemp(templ.data()))
    return "";
  *dir = templ;
  std::string copy = templ + path.substr(path.rfind('/'));
  int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  bool ok = in >= 0 && out >= 0;
  char buf[65536];
  while (ok) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(out, buf + done, n - done);
      ok = w > 0;
      done += w;
    }
  }
  if (in >= 0)
    close(in);
  if (out >= 0 && close(out) != 0)
    ok = false;
  if (!ok) {
    unlink(copy.c_str());
    rmdir(templ.c_str());
    return "";
  }
  return copy;
}

void DropProgramIfUnused(ModuleRec *prog) {
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    if (prog->usage > 0)
      return;
    RemoveRecord(prog);
  }
  CloseModule(prog);
}

/* The writable segment of a loaded object that holds [addr, addr + n). */
struct SegFind {
  uintptr_t bias, addr;
  size_t n;
  bool found;
};

int FindSegment(struct dl_phdr_info *info, size_t, void *data) {
  auto *f = static_cast<SegFind *>(data);
  if (info->dlpi_addr != f->bias)
    return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr) &ph = info->dlpi_phdr[i];
    uintptr_t lo = f->bias + ph.p_vaddr;
    if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W) && f->addr >= lo && f->addr - lo <= ph.p_memsz &&
        f->n <= ph.p_memsz - (f->addr - lo))
      f->found = true;
  }
  return f->found ? 1 : 0;
}

} // namespace

HINSTANCE LoadInstance(const std::string &linuxPath) {
  std::string path = ResolvedPath(linuxPath);
  switch (ModuleFileKindOf(path)) {
  case ModuleFileKind::Missing:
    return 2;
  case ModuleFileKind::Foreign:
  case ModuleFileKind::Library:
    return 11;
  case ModuleFileKind::Program:
    break;
  }
  int err = 11;
  ModuleRec *prog = nullptr;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    for (ModuleRec *rec : Registry())
      if (rec->kind == RecKind::Program && rec->path == path)
        prog = rec;
  }
  /* The program's own file stays open while it has instances: the copies
   * find the libraries it needs, which its rpath located, already loaded. */
  if (!prog && !(prog = OpenModule(path, &err)))
    return (HINSTANCE)err;
  std::string dir;
  std::string copy = PrivateCopy(path, &dir);
  if (copy.empty()) {
    DropProgramIfUnused(prog);
    return 8;
  }
  ModuleRec *inst = OpenModule(ResolvedPath(copy), &err);
  unlink(copy.c_str());
  rmdir(dir.c_str());
  if (!inst) {
    DropProgramIfUnused(prog);
    return (HINSTANCE)err;
  }
  std::lock_guard<std::mutex> g(RegistryLock());
  inst->kind = RecKind::Instance;
  inst->path = path;
  inst->program = prog;
  inst->serial = ++gSerial;
  ++prog->usage;
  return inst->handle;
}

void FreeInstance(HINSTANCE h) {
  ModuleRec *inst;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    inst = RecordOf(h);
    if (!inst || inst->kind != RecKind::Instance)
      return;
    RemoveRecord(inst);
    --inst->program->usage;
  }
  ModuleRec *prog = inst->program;
  CloseModule(inst);
  DropProgramIfUnused(prog);
}

FARPROC InstanceEntry(HINSTANCE h) {
  std::lock_guard<std::mutex> g(RegistryLock());
  ModuleRec *rec = RecordOf(h);
  return rec && rec->kind == RecKind::Instance ? rec->desc->entry : nullptr;
}

HMODULE InstanceModule(HINSTANCE h) {
  std::lock_guard<std::mutex> g(RegistryLock());
  ModuleRec *rec = RecordOf(h);
  return rec && rec->kind == RecKind::Instance ? rec->program->handle : 0;
}

HINSTANCE PreviousInstance(HINSTANCE h) {
  std::lock_guard<std::mutex> g(RegistryLock());
  ModuleRec *self = RecordOf(h);
  if (!self || self->kind != RecKind::Instance)
    return 0;
  ModuleRec *best = nullptr;
  for (ModuleRec *rec : Registry())
    if (rec != self && rec->kind == RecKind::Instance && rec->program == self->program &&
        (!best || rec->serial > best->serial))
      best = rec;
  return best ? best->handle : 0;
}

} // namespace lv

using namespace lv;

int GetInstanceData(HINSTANCE hInstance, BYTE *pData, int cbData) {
  if (!pData || cbData <= 0)
    return 0;
  HINSTANCE mine = CurrentTask()->instance;
  std::lock_guard<std::mutex> g(RegistryLock());
  ModuleRec *self = RecordOf(mine);
  ModuleRec *other = RecordOf(hInstance);
  if (!self || !other || self->kind != RecKind::Instance || other->kind != RecKind::Instance ||
      other->program != self->program)
    return 0;
  SegFind f{self->bias, reinterpret_cast<uintptr_t>(pData), (size_t)cbData, false};
  dl_iterate_phdr(FindSegment, &f);
  if (!f.found)
    return 0;
  std::memmove(pData, reinterpret_cast<const void *>(other->bias + (f.addr - self->bias)), (size_t)cbData);
  return cbData;
}
