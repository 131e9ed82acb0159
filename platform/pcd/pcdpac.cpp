/* Image pac layout and loading (pcdpac.h). */
#include "pcdpac.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace lv::pcd {
namespace {

const char kSignature[] = "PCD_IPI";
constexpr long long kInfoAt = kSectorBytes;  /* the image pack information */
constexpr long long kRotationAt = 0xE02;

/* Where each uncompressed resolution begins, in sectors, and its stored
 * size (landscape: the width is the longer side). 0: not in an image pac. */
struct Layout {
  int sector, width, height;
};
constexpr Layout kLayout[kResolutions] = {
    {0, 96, 64}, {4, 192, 128}, {23, 384, 256}, {96, 768, 512}, {0, 1536, 1024}, {0, 3072, 2048},
};

long long PlaneBytes(const Layout &l) { return (long long)l.width * l.height * 3 / 2; }

bool ReadAt(int fd, long long at, void *buffer, size_t n) {
  auto *p = static_cast<uint8_t *>(buffer);
  while (n) {
    ssize_t got = pread(fd, p, n, (off_t)at);
    if (got <= 0)
      return false;
    p += got, at += got, n -= (size_t)got;
  }
  return true;
}

} // namespace

bool PacOpen(const std::string &path, Pac *pac) {
  *pac = Pac{};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  char sig[sizeof kSignature - 1];
  uint8_t rotation = 0;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAt(fd, kInfoAt, sig, sizeof sig) ||
      memcmp(sig, kSignature, sizeof sig) != 0 || !ReadAt(fd, kRotationAt, &rotation, 1)) {
    close(fd);
    return false;
  }
  pac->fd = fd;
  pac->size = st.st_size;
  pac->quarterTurns = rotation & 3;
  if (!(PacResolutionMask(*pac) & (1u << 1))) {
    PacClose(pac);
    return false;
  }
  return true;
}

void PacClose(Pac *pac) {
  if (pac->fd >= 0)
    close(pac->fd);
  *pac = Pac{};
}

uint32_t PacResolutionMask(const Pac &pac) {
  uint32_t mask = 0;
  for (int n = 0; n < kResolutions; n++) {
    const Layout &l = kLayout[n];
    if (l.sector && (long long)l.sector * kSectorBytes + PlaneBytes(l) <= pac.size)
      mask |= 1u << n;
  }
  return mask;
}

void PacSize(int resolution, int *width, int *height) {
  bool in = resolution >= 0 && resolution < kResolutions;
  *width = in ? kLayout[resolution].width : 0;
  *height = in ? kLayout[resolution].height : 0;
}

bool PacLoad(const Pac &pac, int resolution, Plane *plane) {
  if (!(PacResolutionMask(pac) & (1u << resolution)))
    return false;
  const Layout &l = kLayout[resolution];
  std::vector<uint8_t> raw((size_t)PlaneBytes(l));
  if (!ReadAt(pac.fd, (long long)l.sector * kSectorBytes, raw.data(), raw.size()))
    return false;
  int w = l.width, cw = w / 2, ch = l.height / 2;
  plane->width = w;
  plane->height = l.height;
  plane->luma.resize((size_t)w * l.height);
  plane->c1.resize((size_t)cw * ch);
  plane->c2.resize((size_t)cw * ch);
  /* Each group: two luma rows, a row of C1, a row of C2. */
  const uint8_t *p = raw.data();
  for (int r = 0; r < ch; r++) {
    memcpy(&plane->luma[(size_t)2 * r * w], p, (size_t)2 * w);
    p += 2 * w;
    memcpy(&plane->c1[(size_t)r * cw], p, (size_t)cw);
    p += cw;
    memcpy(&plane->c2[(size_t)r * cw], p, (size_t)cw);
    p += cw;
  }
  return true;
}

} // namespace lv::pcd
