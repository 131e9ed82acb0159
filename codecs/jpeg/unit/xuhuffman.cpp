/* Baseline Huffman coding (ITU-T T.81 Annex F) with byte stuffing and
 * restart markers. The encoder keeps pending bits in a 64-bit buffer and
 * writes whole bytes straight into the application's buffer; the decoder
 * looks codes up through two-level tables from a 64-bit window. */
#include "xustate.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif


/* ---- tables ---- */

bool XuHuffmanFits(const BYTE *counts) {
  /* T.81 Annex C: the codes of length L stay below 2^L */
  uint32_t code = 0;
  for (int len = 1; len <= 16; len++) {
    code += counts[len - 1];
    if (code > (1u << len))
      return false;
    code <<= 1;
  }
  return true;
}

/* Codes in the order of T.81 Annex C: lengths in order, codes counting up,
 * shifted left at each length change. */
static int GenerateCodes(const BYTE *table, BYTE *lengths, WORD *codes) {
  int k = 0;
  WORD code = 0;
  for (int len = 1; len <= 16; len++) {
    for (int i = 0; i < table[len - 1]; i++) {
      lengths[k] = (BYTE)len;
      codes[k++] = code++;
    }
    code <<= 1;
  }
  return k;
}

void XuBuildHuffEnc(const BYTE *table, XuHuffEnc *form) {
  BYTE lengths[256];
  WORD codes[256];
  int n = GenerateCodes(table, lengths, codes);
  std::memset(form, 0, sizeof *form);
  for (int i = 0; i < n; i++) {
    BYTE sym = table[16 + i];
    form->length[sym] = lengths[i];
    form->code[sym] = codes[i];
  }
}

/* An entry no code reaches decodes as a 16-bit symbol 0, so that damaged
 * data still moves on and ends its block. */
static const WORD kNoCode = 16 << 8;

WORD *XuBuildHuffDec(const BYTE *table, int bits) {
  BYTE lengths[256];
  WORD codes[256];
  int n = GenerateCodes(table, lengths, codes);
  int first = 1 << bits, second = 1 << (16 - bits);
  /* distinct first-level prefixes of long codes */
  int longPrefixes = 0;
  int lastPrefix = -1;
  for (int i = 0; i < n; i++)
    if (lengths[i] > bits) {
      int prefix = codes[i] >> (lengths[i] - bits);
      if (prefix != lastPrefix) {
        longPrefixes++;
        lastPrefix = prefix;
      }
    }
  long words = first + (long)longPrefixes * second;
  WORD *e = static_cast<WORD *>(XUJEPALLOCMEM((WORD)(words * 2)));
  if (!e)
    return nullptr;
  for (long i = 0; i < words; i++)
    e[i] = kNoCode;
  int tables = 0;
  lastPrefix = -1;
  for (int i = 0; i < n; i++) {
    int len = lengths[i];
    WORD entry = (WORD)((len << 8) | table[16 + i]);
    if (len <= bits) {
      int start = codes[i] << (bits - len), count = 1 << (bits - len);
      for (int j = 0; j < count; j++)
        e[start + j] = entry;
    } else {
      int prefix = codes[i] >> (len - bits);
      if (prefix != lastPrefix) {
        e[prefix] = (WORD)(0x8000 | tables++);
        lastPrefix = prefix;
      }
      WORD *t = e + first + (long)(e[prefix] & 0x7FFF) * second;
      int rest = codes[i] & ((1 << (len - bits)) - 1);
      int start = rest << (16 - len), count = 1 << (16 - len);
      for (int j = 0; j < count; j++)
        t[start + j] = entry;
    }
  }
  return e;
}

/* ---- output ---- */

static void NextBuffer(void) {
  XuOut &o = gXu.out;
  LPBYTE p = o.start;
  WORD count = (WORD)(o.p - o.start);
  short rc = XUJEPPUTCOMPRESSED(&p, JEP_POS_CURRENT, &count, XUSTREAM_INPLACE);
  if (rc || !p || count == 0) {
    /* keep going into a scratch area; the failure ends the call */
    static BYTE scratch[64];
    if (!o.status)
      o.status = rc ? rc : JEPERR_NOBUFFER;
    o.start = o.p = scratch;
    o.end = scratch + sizeof scratch;
    return;
  }
  o.start = o.p = p;
  o.end = p + count;
}

static inline void PutByte(BYTE b) {
  XuOut &o = gXu.out;
  if (o.p == o.end)
    NextBuffer();
  *o.p++ = b;
}

static inline void EmitBytes(void) {
  XuOut &o = gXu.out;
  while (o.bits >= 8) {
    o.bits -= 8;
    BYTE b = (BYTE)(o.acc >> o.bits);
    PutByte(b);
    if (b == 0xFF)
      PutByte(0);
  }
}

/* Four whole bytes at once when none is FF and the buffer has room. */
static inline void EmitWord(void) {
  XuOut &o = gXu.out;
  uint32_t w = (uint32_t)(o.acc >> (o.bits - 32));
  uint32_t inv = ~w;
  if (((inv - 0x01010101u) & ~inv & 0x80808080u) == 0 && o.end - o.p >= 4) {
    o.p[0] = (BYTE)(w >> 24);
    o.p[1] = (BYTE)(w >> 16);
    o.p[2] = (BYTE)(w >> 8);
    o.p[3] = (BYTE)w;
    o.p += 4;
    o.bits -= 32;
    return;
  }
  EmitBytes();
}

static inline void PutBits(uint32_t value, int n) {
  XuOut &o = gXu.out;
  o.acc = (o.acc << n) | (value & ((1u << n) - 1));
  o.bits += n;
  if (o.bits >= 32)
    EmitWord();
}

/* By row r of a block and the non-zero map of its 8 values: their bits in
 * the zig-zag map. */
static uint64_t gZigzagBits[8][256];

static void BuildZigzagBits(void) {
  int rank[64];
  for (int k = 0; k < 64; k++)
    rank[kXuZigzag[k]] = k;
  for (int r = 0; r < 8; r++)
    for (int m = 0; m < 256; m++) {
      uint64_t bits = 0;
      for (int j = 0; j < 8; j++)
        if (m & (1 << j))
          bits |= (uint64_t)1 << rank[r * 8 + j];
      gZigzagBits[r][m] = bits;
    }
}

void XuOutStart(void) {
  static bool zigzagBits;
  if (!zigzagBits) {
    BuildZigzagBits();
    zigzagBits = true;
  }
  XuOut &o = gXu.out;
  o.acc = 0;
  o.bits = 0;
  o.status = 0;
  LPBYTE p = nullptr;
  WORD count = 0;
  short rc = XUJEPPUTCOMPRESSED(&p, JEP_POS_CURRENT, &count, XUSTREAM_INPLACE);
  if (rc || !p || !count) {
    o.start = o.p = o.end = nullptr;
    o.status = rc ? rc : JEPERR_NOBUFFER;
    NextBuffer();
    return;
  }
  o.start = o.p = p;
  o.end = p + count;
}

static inline int Category(int v) {
  unsigned a = (unsigned)(v < 0 ? -v : v);
  return a ? 32 - __builtin_clz(a) : 0;
}

/* Bit k set: the value at zig-zag position k (k >= 1) is non-zero. */
static inline uint64_t NonZeroAc(const int16_t *coef) {
  uint64_t zz = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 64; i += 16) {
    __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(coef + i)), zero);
    __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(coef + i + 8)), zero);
    unsigned rows = (unsigned)_mm_movemask_epi8(_mm_packs_epi16(a, b)) ^ 0xFFFFu;
    zz |= gZigzagBits[i >> 3][rows & 255] | gZigzagBits[(i >> 3) + 1][rows >> 8];
  }
#else
  for (int r = 0; r < 8; r++) {
    unsigned row = 0;
    for (int j = 0; j < 8; j++)
      row |= (unsigned)(coef[r * 8 + j] != 0) << j;
    zz |= gZigzagBits[r][row];
  }
#endif
  return zz & ~(uint64_t)1;
}

void XuEncodeBlock(const int16_t *coef, int *prediction, const XuHuffEnc *dc, const XuHuffEnc *ac) {
  int diff = coef[0] - *prediction;
  *prediction = coef[0];
  int k = Category(diff);
  if (k > 11)
    k = 11;
  int bits = diff < 0 ? diff - 1 : diff;
  PutBits(((uint32_t)dc->code[k] << k) | (k ? (uint32_t)bits & ((1u << k) - 1) : 0), dc->length[k] + k);
  /* visit only the non-zero AC values: at common qualities most are 0 */
  uint64_t nonzero = NonZeroAc(coef);
  int last = 0;
  while (nonzero) {
    int i = __builtin_ctzll(nonzero);
    nonzero &= nonzero - 1;
    int run = i - last - 1, v = coef[kXuZigzag[i]];
    last = i;
    while (run > 15) {
      PutBits(ac->code[0xF0], ac->length[0xF0]);
      run -= 16;
    }
    int s = Category(v);
    if (s > 10)
      s = 10;
    int b = v < 0 ? v - 1 : v;
    int sym = (run << 4) | s;
    PutBits(((uint32_t)ac->code[sym] << s) | ((uint32_t)b & ((1u << s) - 1)), ac->length[sym] + s);
  }
  if (last != 63)
    PutBits(ac->code[0], ac->length[0]);
}

/* Completes the current byte with 1-bits. */
static void PadByte(void) {
  XuOut &o = gXu.out;
  EmitBytes();
  if (o.bits) {
    int n = 8 - o.bits;
    o.acc = (o.acc << n) | ((1u << n) - 1);
    o.bits = 8;
    EmitBytes();
  }
}

void XuRestartMarker(int number) {
  PadByte();
  PutByte(0xFF);
  PutByte((BYTE)(0xD0 + number));
}

void XuOutEndTile(void) {
  XuOut &o = gXu.out;
  PadByte();
  if (o.status)
    return;
  LPBYTE p = o.start;
  WORD count = (WORD)(o.p - o.start);
  short rc = XUJEPPUTCOMPRESSED(&p, JEP_POS_CURRENT, &count, XUSTREAM_INPLACE_END);
  if (rc) {
    o.status = rc;
    return;
  }
  o.start = o.p = p;
  o.end = p + count;
}

/* ---- input ---- */

/* Takes the next piece of the tile's data; false when there is none. */
static bool NextPiece(void) {
  XuIn &in = gXu.in;
  if (in.last || in.status)
    return false;
  for (;;) {
    LPBYTE p = nullptr;
    WORD count = 0, mode = XUSTREAM_INPLACE;
    short rc = XUJEPGETCOMPRESSED(&p, JEP_POS_CURRENT, &count, &mode);
    if (rc) {
      in.status = rc;
      return false;
    }
    if (count == 0 && mode != 0) {
      in.last = true;
      return false;
    }
    if (count == 0)
      continue;
    in.p = p;
    in.end = p + count;
    if (mode != 0)
      in.last = true;
    return true;
  }
}

static inline bool GetByte(BYTE *b) {
  XuIn &in = gXu.in;
  if (in.p == in.end && !NextPiece())
    return false;
  *b = *in.p++;
  return true;
}

/* Fills the window to at least 57 bits: FF 00 gives FF, FF FF is a fill
 * byte, FF and any other byte is a marker, after which (as after the last
 * piece) zero bits follow. */
static void Fill(void) {
  XuIn &in = gXu.in;
  if (in.marker) {
    in.bits = 64;
    return;
  }
  /* whole bytes at once while none of the next eight is FF */
  if (in.end - in.p >= 8) {
    uint64_t next;
    std::memcpy(&next, in.p, 8);
    uint64_t inv = ~next;
    if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) == 0) {
      int take = (63 - in.bits) >> 3;
      next = __builtin_bswap64(next);
      in.acc |= (next >> in.bits) & ~(~0ull >> (in.bits + 8 * take));
      in.p += take;
      in.bits += 8 * take;
    }
  }
  while (in.bits <= 56) {
    if (in.p < in.end && *in.p != 0xFF) {
      in.acc |= (uint64_t)*in.p++ << (56 - in.bits);
      in.bits += 8;
      continue;
    }
    BYTE b;
    if (in.marker || !GetByte(&b)) {
      in.bits = 64;
      return;
    }
    if (b == 0xFF) {
      BYTE next;
      do {
        if (!GetByte(&next)) {
          in.bits = 64;
          return;
        }
      } while (next == 0xFF);
      if (next != 0) {
        in.marker = true;
        in.markerCode = next;
        in.bits = 64;
        return;
      }
    }
    in.acc |= (uint64_t)b << (56 - in.bits);
    in.bits += 8;
  }
}

static inline void Consume(int n) {
  gXu.in.acc <<= n;
  gXu.in.bits -= n;
}

static inline int Extend(unsigned v, int s) { return (v < (1u << (s - 1))) ? (int)v - (1 << s) + 1 : (int)v; }

/* The window while one block decodes: in registers, handed back to
 * gXu.in around each refill and at the block's end. */
struct Window {
  uint64_t acc;
  int bits;
  void Need(int n) {
    if (bits < n) {
      gXu.in.acc = acc;
      gXu.in.bits = bits;
      Fill();
      acc = gXu.in.acc;
      bits = gXu.in.bits;
    }
  }
  unsigned Peek(int n) const { return (unsigned)(acc >> (64 - n)); }
  void Consume(int n) {
    acc <<= n;
    bits -= n;
  }
};

static inline int DecodeSymbol(Window &w, const XuHuffDec &t) {
  w.Need(32);
  WORD e = t.entries[w.Peek(t.bits)];
  if (e & 0x8000) {
    int rest = 16 - t.bits;
    WORD *second = t.entries + (1 << t.bits) + (long)(e & 0x7FFF) * (1 << rest);
    e = second[w.Peek(16) & ((1u << rest) - 1)];
  }
  w.Consume(e >> 8);
  return e & 0xFF;
}

static inline int Receive(Window &w, int s) {
  w.Need(s);
  int v = Extend(w.Peek(s), s);
  w.Consume(s);
  return v;
}

bool XuDecodeBlock(int32_t *coef, int *prediction, const XuHuffDec &dc, const XuHuffDec &ac, const XuQuantDec *q) {
#if defined(__SSE2__)
  for (int i = 0; i < 64; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i *>(coef + i), _mm_setzero_si128());
#else
  std::memset(coef, 0, 64 * sizeof *coef);
#endif
  Window w = {gXu.in.acc, gXu.in.bits};
  int s = DecodeSymbol(w, dc);
  if (s > 15)
    s = 0;
  int diff = s ? Receive(w, s) : 0;
  int pred = *prediction + diff;
  pred = pred > 32767 ? 32767 : pred < -32768 ? -32768 : pred;
  *prediction = pred;
  coef[0] = XuDequantise(pred, 0, q);
  bool dcOnly = true;
  for (int k = 1; k < 64;) {
    int sym = DecodeSymbol(w, ac);
    int run = sym >> 4, size = sym & 15;
    if (size == 0) {
      if (sym == 0)
        break;
      k += 16;
      continue;
    }
    k += run;
    if (k > 63)
      break;
    int pos = kXuZigzag[k];
    coef[pos] = XuDequantise(Receive(w, size), pos, q);
    dcOnly = false;
    k++;
  }
  gXu.in.acc = w.acc;
  gXu.in.bits = w.bits;
  return dcOnly;
}

void XuInStart(bool keep) {
  XuIn &in = gXu.in;
  in.marker = false;
  in.status = 0;
  if (keep) {
    /* whole bytes already taken stay; the partial byte is padding */
    int drop = in.bits % 8;
    Consume(drop);
  } else {
    in.p = in.end = nullptr;
    in.acc = 0;
    in.bits = 0;
    in.last = false;
  }
  Fill();
}

/* At the end of a restart interval: find the marker, step past it and
 * any markers that follow, and refill. */
void XuInRestart(void) {
  XuIn &in = gXu.in;
  in.acc = 0;
  in.bits = 0;
  while (!in.marker) {
    BYTE b, next;
    if (!GetByte(&b))
      break;
    if (b != 0xFF)
      continue;
    bool ok;
    do
      ok = GetByte(&next);
    while (ok && next == 0xFF);
    if (!ok)
      break;
    in.marker = next != 0;
  }
  /* further marker pairs at this point */
  for (;;) {
    if (in.p == in.end && !NextPiece())
      break;
    if (*in.p != 0xFF)
      break;
    if (in.p + 1 == in.end) {
      /* the pair is split over two pieces: take the FF and look on */
      in.p++;
      BYTE next;
      if (!GetByte(&next))
        break;
      if (next == 0) {
        in.acc = (uint64_t)0xFF << 56;
        in.bits = 8;
        break;
      }
      continue;
    }
    if (in.p[1] == 0)
      break;
    in.p += 2;
  }
  in.marker = false;
  Fill();
}
