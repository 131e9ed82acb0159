/* Command 4354 from another instance or a partner program: the global
 * block at lParam holds a full path, with "/P " before it for a print
 * request, which the open road reads. The path is read within the block's
 * 260 bytes, to its NUL; a block without one is refused. */
#include "progstandins.h"

#include "fopen.h"

#include "msgbox.h"

#include <cstring>

namespace {

constexpr WORD CMD_OPENFILE = 4354;
constexpr size_t kBlockBytes = 260;

} // namespace

short IacServeOpenFile(HWND frame, WORD id, LPARAM lParam, LONG *result) {
  if (id != CMD_OPENFILE)
    return 0;
  *result = 0;
  LPCSTR block = (LPCSTR)lParam;
  if (!block)
    return 1;
  const void *end = std::memchr(block, 0, kBlockBytes);
  if (!end) {
    ErrShowCode(frame, -8, 0, 0);
    return 1;
  }
  *result = FileOpenByName(frame, OPEN_ROAD_WINDOW, block);
  return 1;
}
