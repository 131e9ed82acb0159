/* Row kernels of the block transfers on byte-stored surfaces.
 *
 * Every ternary table gets a loop of its own, made from its boolean
 * function split on the pattern (the high and low halves of the table are
 * binary functions of source and destination), so each loop reads only
 * the operands it needs and the compiler turns it into vector code. */
#include "bltrows.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace lv {
namespace {

/* A binary function of s and d by its 4-bit table (index s * 2 + d). */
template <unsigned T> inline uint8_t F2(uint8_t s, uint8_t d) {
  switch (T) {
  case 0x0: return 0;
  case 0x1: return (uint8_t) ~(s | d);
  case 0x2: return (uint8_t)(~s & d);
  case 0x3: return (uint8_t)~s;
  case 0x4: return (uint8_t)(s & ~d);
  case 0x5: return (uint8_t)~d;
  case 0x6: return (uint8_t)(s ^ d);
  case 0x7: return (uint8_t) ~(s & d);
  case 0x8: return (uint8_t)(s & d);
  case 0x9: return (uint8_t) ~(s ^ d);
  case 0xA: return d;
  case 0xB: return (uint8_t)(~s | d);
  case 0xC: return s;
  case 0xD: return (uint8_t)(s | ~d);
  case 0xE: return (uint8_t)(s | d);
  default: return 0xFF;
  }
}

template <unsigned T> inline uint8_t F3(uint8_t p, uint8_t s, uint8_t d) {
  constexpr unsigned H = T >> 4, L = T & 15;
  if constexpr (H == L)
    return F2<L>(s, d);
  else if constexpr (H == (~L & 15))
    return (uint8_t)(p ^ F2<L>(s, d));
  else if constexpr (L == 0)
    return (uint8_t)(p & F2<H>(s, d));
  else if constexpr (H == 0)
    return (uint8_t)(~p & F2<L>(s, d));
  else if constexpr (H == 15)
    return (uint8_t)(p | F2<L>(s, d));
  else if constexpr (L == 15)
    return (uint8_t)(~p | F2<H>(s, d));
  else
    return (uint8_t)((p & F2<H>(s, d)) | (~p & F2<L>(s, d)));
}

constexpr bool UsesS(unsigned t) { return ((t >> 2) & 0x33) != (t & 0x33); }
constexpr bool UsesP(unsigned t) { return ((t >> 4) & 0x0F) != (t & 0x0F); }

template <unsigned T>
void RopLoop(const uint8_t *__restrict p, const uint8_t *__restrict s, uint8_t *__restrict d,
             size_t n) {
  if constexpr (T == 0xCC) {
    memcpy(d, s, n);
  } else if constexpr (T == 0xF0) {
    memcpy(d, p, n);
  } else {
    for (size_t i = 0; i < n; ++i) {
      uint8_t pv = 0, sv = 0;
      if constexpr (UsesP(T))
        pv = p[i];
      if constexpr (UsesS(T))
        sv = s[i];
      d[i] = F3<T>(pv, sv, d[i]);
    }
  }
}

using RopFn = void (*)(const uint8_t *, const uint8_t *, uint8_t *, size_t);

template <size_t... I> constexpr auto MakeTable(std::index_sequence<I...>) {
  return std::array<RopFn, sizeof...(I)>{&RopLoop<(unsigned)I>...};
}

} // namespace

bool BltRowKernels() {
  const char *e = getenv("LV_GDI_KERNELS");
  return !(e && strcmp(e, "scalar") == 0);
}

void RopBytes(unsigned table, const uint8_t *p, const uint8_t *s, uint8_t *d, size_t n) {
  static constexpr auto kLoops = MakeTable(std::make_index_sequence<256>());
  kLoops[table & 0xFF](p, s, d, n);
}

void FillValueBytes(uint8_t *d, size_t n, int bpp, uint32_t v) {
  if (bpp == 1) {
    memset(d, (int)(v & 0xFF), n);
    return;
  }
  uint8_t b[3] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16)};
  size_t bytes = n * (size_t)bpp, done = 0;
  for (; done < bytes && done < (size_t)bpp; ++done)
    d[done] = b[done];
  RepeatBytes(d, done, bytes);
}

void RepeatBytes(uint8_t *d, size_t filled, size_t total) {
  /* Doubling copies of the filled start keep its period. */
  if (!filled)
    return;
  while (filled < total) {
    size_t k = filled < total - filled ? filled : total - filled;
    memcpy(d + filled, d, k);
    filled += k;
  }
}

void CombineBytes(uint8_t *__restrict a, const uint8_t *__restrict b, size_t n, bool conjunctive) {
  if (conjunctive)
    for (size_t i = 0; i < n; ++i)
      a[i] &= b[i];
  else
    for (size_t i = 0; i < n; ++i)
      a[i] |= b[i];
}

namespace {

/* K > 0: every pixel combines K columns from a[i]; K == 0: b[i] - a[i]. */
template <int Bpp, bool Conj, int K>
void Gather(const uint8_t *__restrict in, const int *a, const int *b, int n,
            uint8_t *__restrict out) {
  constexpr size_t kLoad = Bpp == 3 ? 4 : Bpp;
  for (int i = 0; i < n; ++i) {
    const uint8_t *q = in + (size_t)a[i] * Bpp;
    uint32_t v = 0;
    memcpy(&v, q, kLoad);
    int cols = K ? K : b[i] - a[i];
    for (int c = 1; c < cols; ++c) {
      uint32_t w = 0;
      memcpy(&w, q + (size_t)c * Bpp, kLoad);
      v = Conj ? v & w : v | w;
    }
    memcpy(out + (size_t)i * Bpp, &v, kLoad);
  }
}

template <int Bpp, bool Conj>
void GatherWidth(const uint8_t *in, const int *a, const int *b, int n, int cols, uint8_t *out) {
  if (cols == 1)
    Gather<Bpp, Conj, 1>(in, a, b, n, out);
  else if (cols == 2)
    Gather<Bpp, Conj, 2>(in, a, b, n, out);
  else
    Gather<Bpp, Conj, 0>(in, a, b, n, out);
}

} // namespace

int UniformWidth(const int *a, const int *b, int n) {
  int k = n ? b[0] - a[0] : 0;
  for (int i = 1; i < n; ++i)
    if (b[i] - a[i] != k)
      return 0;
  return k;
}

void GatherPixels(const uint8_t *in, const int *a, const int *b, int n, int cols, int bpp,
                  bool conjunctive, uint8_t *out) {
  switch (bpp * 2 + (conjunctive ? 1 : 0)) {
  case 2: GatherWidth<1, false>(in, a, b, n, cols, out); break;
  case 3: GatherWidth<1, true>(in, a, b, n, cols, out); break;
  case 4: GatherWidth<2, false>(in, a, b, n, cols, out); break;
  case 5: GatherWidth<2, true>(in, a, b, n, cols, out); break;
  case 6: GatherWidth<3, false>(in, a, b, n, cols, out); break;
  default: GatherWidth<3, true>(in, a, b, n, cols, out); break;
  }
}

void IndexRowToBytes(const uint8_t *__restrict in, int n, const uint32_t *lut, int bpp,
                     uint8_t *__restrict out) {
  if (n <= 0)
    return;
  if (bpp == 1) {
    uint8_t b[256];
    for (int i = 0; i < 256; ++i)
      b[i] = (uint8_t)lut[i];
    for (int i = 0; i < n; ++i)
      out[i] = b[in[i]];
  } else if (bpp == 2) {
    for (int i = 0; i < n; ++i) {
      uint16_t v = (uint16_t)lut[in[i]];
      memcpy(out + 2 * i, &v, 2);
    }
  } else {
    /* Eight-byte stores of two (little-endian) values, each overwritten
     * in its last two bytes by the next; the last pixels store less. */
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    int i = 0;
    for (; i + 3 < n; i += 2) {
      uint64_t w = lut[in[i]] | (uint64_t)lut[in[i + 1]] << 24;
      memcpy(out + 3 * i, &w, 8);
    }
    for (; i + 1 < n; ++i)
      memcpy(out + 3 * i, &lut[in[i]], 4);
    memcpy(out + 3 * (n - 1), &lut[in[n - 1]], 3);
  }
}

} // namespace lv
