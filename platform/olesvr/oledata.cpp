/* What both libraries share: the data blocks they pass between tasks
 * (shared copies, the picture's metafile with them), the registered
 * formats and the registration of their window classes. */
#include "oleproto.h"

#include <cstring>

namespace ole {

// Copies, frees and merges the global blocks that carry an object's data between tasks, and
// registers formats and window classes for both libraries. A picture needs its own pair of
// functions, because its block only holds a handle to a metafile that must be copied and deleted
// with it. FreeData and MergeData leave their source empty, so each block keeps a single owner.
OLECLIPFORMAT NativeFormat() { return (OLECLIPFORMAT)RegisterClipboardFormat("Native"); }
OLECLIPFORMAT OwnerLinkFormat() { return (OLECLIPFORMAT)RegisterClipboardFormat("OwnerLink"); }
OLECLIPFORMAT ObjectLinkFormat() { return (OLECLIPFORMAT)RegisterClipboardFormat("ObjectLink"); }

HGLOBAL CopyBlock(HANDLE h) {
  DWORD size = h ? GlobalSize((HGLOBAL)h) : 0;
  const void *from = size ? GlobalLock((HGLOBAL)h) : nullptr;
  if (!from)
    return 0;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  void *to = copy ? GlobalLock(copy) : nullptr;
  if (to) {
    std::memcpy(to, from, size);
    GlobalUnlock(copy);
  } else if (copy) {
    GlobalFree(copy);
    copy = 0;
  }
  GlobalUnlock((HGLOBAL)h);
  return copy;
}

HGLOBAL CopyPicture(HANDLE h) {
  if (!h || GlobalSize((HGLOBAL)h) < sizeof(METAFILEPICT))
    return 0;
  const METAFILEPICT *from = (const METAFILEPICT *)GlobalLock((HGLOBAL)h);
  if (!from)
    return 0;
  METAFILEPICT pict = *from;
  GlobalUnlock((HGLOBAL)h);
  // A null file name makes the copy in memory. Until the new block holds it, each failure below
  // has to delete it.
  pict.hMF = CopyMetaFile(pict.hMF, nullptr);
  if (!pict.hMF)
    return 0;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof pict);
  METAFILEPICT *to = copy ? (METAFILEPICT *)GlobalLock(copy) : nullptr;
  if (!to) {
    if (copy)
      GlobalFree(copy);
    DeleteMetaFile(pict.hMF);
    return 0;
  }
  *to = pict;
  GlobalUnlock(copy);
  return copy;
}

void FreePicture(HGLOBAL h) {
  if (!h)
    return;
  if (GlobalSize(h) >= sizeof(METAFILEPICT))
    if (const METAFILEPICT *p = (const METAFILEPICT *)GlobalLock(h)) {
      // The metafile goes first, as its handle can be read only while the block exists.
      DeleteMetaFile(p->hMF);
      GlobalUnlock(h);
    }
  GlobalFree(h);
}

void FreeData(Data &d) {
  if (d.native)
    GlobalFree(d.native);
  if (d.dib)
    GlobalFree(d.dib);
  FreePicture(d.picture);
  d = Data{};
}

void MergeData(Data &into, Data &from) {
  if (from.native) {
    if (into.native)
      GlobalFree(into.native);
    // The handle moves without copying, after the old block is freed; formats missing from the
    // source keep their old data.
    into.native = from.native;
  }
  if (from.dib) {
    if (into.dib)
      GlobalFree(into.dib);
    into.dib = from.dib;
  }
  if (from.picture) {
    FreePicture(into.picture);
    into.picture = from.picture;
  }
  from = Data{};
}

bool RegisterLibraryClass(LPCSTR name, WNDPROC proc, HINSTANCE instance) {
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.lpszClassName = name;
  if (RegisterClass(&wc))
    return true;
  WNDCLASS old{};
  // The old class must be removed under the instance that registered it, which GetClassInfo
  // supplies.
  return GetClassInfo(0, name, &old) && UnregisterClass(name, old.hInstance) && RegisterClass(&wc) != 0;
}

} // namespace ole
