/* Telling our module files from other files by their ELF headers and the
 * mark section the build adds, without loading them: a foreign or damaged
 * file is refused before any of its code could run. Every offset and size
 * read from the file is checked against the file's length. */
#include "internal/module.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace lv {
namespace {

bool ReadAt(int fd, uint64_t off, void *buf, size_t n, uint64_t fileSize) {
  if (off > fileSize || n > fileSize - off)
    return false;
  return pread(fd, buf, n, (off_t)off) == (ssize_t)n;
}

ModuleFileKind Inspect(int fd, uint64_t size) {
  ElfW(Ehdr) eh;
  if (!ReadAt(fd, 0, &eh, sizeof eh, size) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
    return ModuleFileKind::Foreign;
  if (eh.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32) || eh.e_type != ET_DYN ||
      eh.e_shentsize != sizeof(ElfW(Shdr)) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
    return ModuleFileKind::Foreign;
  std::vector<ElfW(Shdr)> sh(eh.e_shnum);
  if (!ReadAt(fd, eh.e_shoff, sh.data(), sh.size() * sizeof(ElfW(Shdr)), size))
    return ModuleFileKind::Foreign;
  const ElfW(Shdr) &strs = sh[eh.e_shstrndx];
  if (strs.sh_size > size)
    return ModuleFileKind::Foreign;
  std::vector<char> names(strs.sh_size + 1, 0);
  if (!ReadAt(fd, strs.sh_offset, names.data(), strs.sh_size, size))
    return ModuleFileKind::Foreign;
  for (const ElfW(Shdr) &s : sh) {
    if (s.sh_name >= strs.sh_size || std::strcmp(&names[s.sh_name], LV_MODULE_SECTION) != 0)
      continue;
    char mark[sizeof LV_MODULE_MARK + 1];
    if (s.sh_size < sizeof mark || !ReadAt(fd, s.sh_offset, mark, sizeof mark, size) ||
        std::memcmp(mark, LV_MODULE_MARK, sizeof LV_MODULE_MARK) != 0)
      return ModuleFileKind::Foreign;
    if (mark[sizeof LV_MODULE_MARK] == 'L')
      return ModuleFileKind::Library;
    if (mark[sizeof LV_MODULE_MARK] == 'P')
      return ModuleFileKind::Program;
    return ModuleFileKind::Foreign;
  }
  return ModuleFileKind::Foreign;
}

} // namespace

ModuleFileKind ModuleFileKindOf(const std::string &linuxPath) {
  int fd = open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return ModuleFileKind::Missing;
  struct stat st;
  ModuleFileKind kind = ModuleFileKind::Foreign;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    kind = Inspect(fd, (uint64_t)st.st_size);
  close(fd);
  return kind;
}

} // namespace lv
