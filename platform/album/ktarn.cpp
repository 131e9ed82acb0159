/* kTarn.DLL: the album engine's side of the exchange with the editor.
 *
 * The records a sender offers are kept here, one set per sending window,
 * in the library's own data (one copy for every task that loads it, as a
 * library's data segment was). An album save appends the block it is
 * handed to album.log in the home directory, so that its caller can be
 * seen to have passed the record on. */
#include "album.h"

#include "internal/desktop.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex &Lock() {
  static std::mutex m;
  return m;
}

std::map<HWND, std::vector<BYTE>> &Offered() {
  static std::map<HWND, std::vector<BYTE>> m;
  return m;
}

} // namespace

extern "C" {

int WINAPI WEP(int) { return 1; }

LONG WINAPI ktdGetIacDataLength(HWND sender) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Offered().find(sender);
  return it == Offered().end() ? 0 : (LONG)it->second.size();
}

LONG WINAPI ktdGetIacData(HWND sender, void FAR *buffer) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Offered().find(sender);
  if (it == Offered().end() || !buffer)
    return 0;
  std::memcpy(buffer, it->second.data(), it->second.size());
  return (LONG)it->second.size();
}

short WINAPI ktdSetIacData(HWND sender, const void FAR *data, LONG count) {
  std::lock_guard<std::mutex> g(Lock());
  if (count <= 0 || !data) {
    Offered().erase(sender);
    return 1;
  }
  const BYTE *p = static_cast<const BYTE *>(data);
  Offered()[sender].assign(p, p + count);
  return 1;
}

short WINAPI ktdSaveAlbum(HINSTANCE, HWND, WORD, WORD, HGLOBAL block) {
  const BYTE FAR *p = block ? (const BYTE FAR *)GlobalLock(block) : nullptr;
  if (!p)
    return 0;
  short result = 0;
  if (GlobalSize(block) >= ALBUM_RECORD_BYTES) {
    std::string path = lv::HomeDir() + "/album.log";
    if (FILE *f = std::fopen(path.c_str(), "ab")) {
      result = std::fwrite(p, 1, ALBUM_RECORD_BYTES, f) == ALBUM_RECORD_BYTES ? 1 : 0;
      if (std::fclose(f) != 0)
        result = 0;
    }
  }
  GlobalUnlock(block);
  return result;
}

} // extern "C"
