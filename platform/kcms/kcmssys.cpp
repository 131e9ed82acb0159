/* KCMS_SYS.DLL: the kit's memory and file services.
 *
 * Buffers are global memory blocks, locked for their whole life, so that a
 * buffer's address names its block. Files take DOS paths through the
 * kernel's file calls; a kit file is a small number standing for the
 * kernel's file handle. */
#include <kcms.h>

#include <map>
#include <mutex>

namespace {

std::mutex &Lock() {
  static std::mutex m;
  return m;
}

struct FileTable {
  std::map<KCMIOFILE, HFILE> open;
  KCMIOFILE next = 1;
};

FileTable &Files() {
  static FileTable t;
  return t;
}

/* The kernel handle of a kit file, HFILE_ERROR for none. */
HFILE KernelFile(KCMIOFILE file) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Files().open.find(file);
  return it == Files().open.end() ? HFILE_ERROR : it->second;
}

} // namespace

extern "C" {

int WEP(int) { return 1; }

void FAR *_ALLOCBUFFERPTR(DWORD size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
  if (!h)
    return nullptr;
  void *p = GlobalLock(h);
  if (!p)
    GlobalFree(h);
  return p;
}

KCMSTATUS _FREEBUFFERPTR(void FAR *buffer) {
  HGLOBAL h = buffer ? (HGLOBAL)LOWORD(GlobalHandle(buffer)) : 0;
  if (!h)
    return KCM_ERR_BAD_ARGUMENT;
  GlobalUnlock(h);
  return GlobalFree(h) ? KCM_ERR_BAD_ARGUMENT : KCM_SUCCESS;
}

KCMSTATUS _IOFILEOPEN(LPCSTR path, LPCSTR mode, DWORD FAR *dosError, KCMIOFILE FAR *file) {
  if (dosError)
    *dosError = 0;
  if (file)
    *file = 0;
  if (!path || !mode || !file || (mode[0] != 'r' && mode[0] != 'w') || mode[1])
    return KCM_ERR_BAD_ARGUMENT;
  OFSTRUCT of{};
  HFILE h = OpenFile(path, &of, mode[0] == 'r' ? OF_READ : OF_CREATE | OF_WRITE);
  if (h == HFILE_ERROR) {
    if (dosError)
      *dosError = of.nErrCode;
    return KCM_ERR_FILE;
  }
  std::lock_guard<std::mutex> g(Lock());
  *file = Files().next++;
  Files().open[*file] = h;
  return KCM_SUCCESS;
}

KCMSTATUS _IOFILEREAD(KCMIOFILE file, void FAR *buffer, DWORD FAR *length) {
  HFILE h = KernelFile(file);
  if (h == HFILE_ERROR || !buffer || !length || *length > 0x7FFFFFFF)
    return KCM_ERR_BAD_ARGUMENT;
  LONG got = _hread(h, buffer, (LONG)*length);
  if (got < 0) {
    *length = 0;
    return KCM_ERR_FILE;
  }
  *length = (DWORD)got;
  return KCM_SUCCESS;
}

KCMSTATUS _IOFILEWRITE(KCMIOFILE file, const void FAR *buffer, DWORD length) {
  HFILE h = KernelFile(file);
  if (h == HFILE_ERROR || (!buffer && length) || length > 0x7FFFFFFF)
    return KCM_ERR_BAD_ARGUMENT;
  if (!length)
    return KCM_SUCCESS;
  return _hwrite(h, buffer, (LONG)length) == (LONG)length ? KCM_SUCCESS : KCM_ERR_FILE;
}

KCMSTATUS _IOFILECLOSE(KCMIOFILE file) {
  HFILE h;
  {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Files().open.find(file);
    if (it == Files().open.end())
      return KCM_ERR_BAD_ARGUMENT;
    h = it->second;
    Files().open.erase(it);
  }
  return _lclose(h) == HFILE_ERROR ? KCM_ERR_FILE : KCM_SUCCESS;
}

} // extern "C"
