/* The LZW encoder. The string table is a node per code, chained by a
 * 13-bit hash of (byte, low five bits of the prefix), so that each input
 * byte costs one short chain walk. Codes are packed most significant bit
 * first into a bit accumulator; a partial last byte is carried to the
 * next call. */
#include "lzwapi.h"

#include <kmisc.h>

#include <cstring>
#include <initializer_list>

namespace {

const int kClear = 256, kEnd = 257, kFirstFree = 258, kTableEnd = 4094;
const int kHashHeads = 8192;
const WORD kModule = 277;
const WORD kNoMemory = 7015;
const DWORD kBlockBytes = 32776;

struct Node {
  WORD prefix;  /* code of the string without its last byte */
  WORD code;    /* this string's code */
  DWORD next;   /* next node of the same chain, as node number + 1; 0 ends it */
};

struct Encoder {
  HGLOBAL nodeMem, headMem;
  Node *nodes;        /* 4096 nodes */
  DWORD *heads;       /* 8192 chain heads, node number + 1 */
  int nextCode;       /* next free code */
  int width;          /* code width in bits */
  int limit;          /* 2^width - 1: the width grows when nextCode reaches it */
  int prefix;         /* current string's code, -1 none */
  DWORD acc;          /* pending bits of a partial byte, right-aligned */
  int bits;           /* their number, 0..7 */
  bool first;         /* the clear code is still to be written */
  short status;
};

Encoder gLzw;
HINSTANCE gInstance;

void FreeBlocks(void) {
  for (HGLOBAL *h : {&gLzw.nodeMem, &gLzw.headMem})
    if (*h) {
      GlobalUnlock(*h);
      GlobalFree(*h);
      *h = 0;
    }
  gLzw.nodes = nullptr;
  gLzw.heads = nullptr;
}

void *AllocBlock(HGLOBAL *h) {
  *h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBlockBytes);
  void *p = *h ? GlobalLock(*h) : nullptr;
  if (*h && !p) {
    GlobalFree(*h);
    *h = 0;
  }
  return p;
}

void ResetTable(void) {
  std::memset(gLzw.heads, 0, kHashHeads * sizeof(DWORD));
  gLzw.nextCode = kFirstFree;
  gLzw.width = 9;
  gLzw.limit = 511;
}

struct Output {
  BYTE *p, *start;
};

inline void Emit(Output &o, int code) {
  gLzw.acc = (gLzw.acc << gLzw.width) | (DWORD)code;
  gLzw.bits += gLzw.width;
  while (gLzw.bits >= 8) {
    gLzw.bits -= 8;
    *o.p++ = (BYTE)(gLzw.acc >> gLzw.bits);
  }
  gLzw.acc &= (1u << gLzw.bits) - 1;
}

/* After a code has been written: grow the width one code early and add
 * the string (prefix, byte) to the table, or start a new table when it is
 * full. */
inline void AddString(Output &o, int hash) {
  if (gLzw.nextCode == gLzw.limit) {
    gLzw.width++;
    gLzw.limit = 2 * gLzw.limit + 1;
  }
  Node &n = gLzw.nodes[gLzw.nextCode];
  n.prefix = (WORD)gLzw.prefix;
  n.code = (WORD)gLzw.nextCode;
  n.next = gLzw.heads[hash];
  gLzw.heads[hash] = (DWORD)gLzw.nextCode + 1;
  gLzw.nextCode++;
  if (gLzw.nextCode == kTableEnd) {
    Emit(o, kClear);
    ResetTable();
  }
}

} // namespace

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  gInstance = hInstance;
  return 1;
}

extern "C" short FAR PASCAL KFLZWINIT(void) {
  FreeBlocks();
  gLzw.nodes = static_cast<Node *>(AllocBlock(&gLzw.nodeMem));
  if (gLzw.nodes)
    gLzw.heads = static_cast<DWORD *>(AllocBlock(&gLzw.headMem));
  if (!gLzw.nodes || !gLzw.heads) {
    KXERRSETERRINFO(gInstance, kModule, 1, gLzw.nodes ? 2 : 1, kNoMemory);
    FreeBlocks();
    gLzw.status = 0;
    return 0;
  }
  ResetTable();
  gLzw.prefix = -1;
  gLzw.acc = 0;
  gLzw.bits = 0;
  gLzw.first = true;
  gLzw.status = 1;
  return 1;
}

extern "C" short FAR PASCAL KFLZWCOMPRESS(WORD count, const BYTE FAR *input, WORD outSize, LPWORD outCount,
                                          LPBYTE out, WORD last) {
  if (outCount)
    *outCount = 0;
  if (!gLzw.nodes || !outCount || !out || (count && !input))
    return 0;
  /* worst case: a code per byte, the clear codes, the pending prefix, the
   * end code and the pending bits, at 12 bits a code */
  DWORD codes = count + count / 3836 + 4;
  if ((codes * 12 + 7) / 8 + 1 > outSize)
    return 0;
  std::memset(out, 0, outSize);
  Output o{out, out};
  if (gLzw.first) {
    Emit(o, kClear);
    gLzw.first = false;
  }
  for (WORD i = 0; i < count; i++) {
    int b = input[i];
    if (gLzw.prefix < 0) {
      gLzw.prefix = b;
      continue;
    }
    int hash = (b << 5) | (gLzw.prefix & 31);
    DWORD n = gLzw.heads[hash];
    while (n && gLzw.nodes[n - 1].prefix != gLzw.prefix)
      n = gLzw.nodes[n - 1].next;
    if (n) {
      gLzw.prefix = gLzw.nodes[n - 1].code;
      continue;
    }
    Emit(o, gLzw.prefix);
    AddString(o, hash);
    gLzw.prefix = b;
  }
  if (last) {
    if (gLzw.prefix >= 0) {
      Emit(o, gLzw.prefix);
      /* the decoder adds a string for this code too, so its width may grow
       * before the end code: grow ours as after any other code */
      if (gLzw.nextCode == gLzw.limit && gLzw.nextCode < kTableEnd) {
        gLzw.width++;
        gLzw.limit = 2 * gLzw.limit + 1;
      }
    }
    Emit(o, kEnd);
    if (gLzw.bits)
      *o.p++ = (BYTE)(gLzw.acc << (8 - gLzw.bits));
    gLzw.bits = 0;
    gLzw.acc = 0;
    FreeBlocks();
    gLzw.status = 1;
  }
  /* otherwise a partial last byte stays pending for the next call */
  *outCount = (WORD)(o.p - o.start);
  return gLzw.status;
}
