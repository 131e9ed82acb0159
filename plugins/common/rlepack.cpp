/* The run-length packet encoder. A packet stays undecided until its second
 * element shows whether it repeats; a literal that meets a repeat gives its
 * last element to the run that starts there, so runs of two are never
 * spent inside literals. */
#include "pixrows.h"

#include <cstring>

namespace {

enum Kind { UNDECIDED, RUN, LITERAL };

struct Packer {
  LPBYTE out;
  const BYTE FAR *in;
  WORD e;
  bool packBits;
  DWORD written = 0;

  /* k elements of the packet that starts at element `start`. */
  void Emit(Kind kind, DWORD start, DWORD k) {
    const BYTE FAR *src = in + start * e;
    if (kind == LITERAL) {
      out[written++] = (BYTE)(k - 1);
      memcpy(out + written, src, k * e);
      written += k * e;
    } else {
      out[written++] = packBits ? (BYTE)(257 - k) : (BYTE)(0x80 | (k - 1));
      memcpy(out + written, src, e);
      written += e;
    }
  }
};

DWORD Pack(LPBYTE out, const BYTE FAR *in, DWORD n, WORD e, bool packBits) {
  Packer p{out, in, e, packBits};
  DWORD count = n / e;
  if (count == 0)
    return 0;
  DWORD start = 0, k = 1;
  Kind kind = UNDECIDED;
  for (DWORD i = 1; i < count; i++) {
    if (k == 0) { /* the packet before was full: this element begins one */
      start = i;
      k = 1;
      kind = UNDECIDED;
      continue;
    }
    bool equal = memcmp(in + i * e, in + (i - 1) * e, e) == 0;
    Kind now = equal ? RUN : LITERAL;
    if (kind == UNDECIDED) {
      kind = now;
      k++;
    } else if (kind != now) {
      if (kind == RUN) {
        p.Emit(RUN, start, k);
        start = i;
        k = 1;
        kind = UNDECIDED;
      } else {
        p.Emit(LITERAL, start, k - 1);
        start = i - 1;
        k = 2;
        kind = RUN;
      }
    } else {
      k++;
    }
    if (k == 128) {
      p.Emit(kind, start, k);
      k = 0;
    }
  }
  if (k > 0)
    p.Emit(kind == UNDECIDED ? RUN : kind, start, k);
  return p.written;
}

} // namespace

DWORD RlePackRowTga(LPBYTE out, const BYTE FAR *in, DWORD n, WORD e) { return Pack(out, in, n, e, false); }

DWORD RlePackRowPackBits(LPBYTE out, const BYTE FAR *in, DWORD n) { return Pack(out, in, n, 1, true); }
