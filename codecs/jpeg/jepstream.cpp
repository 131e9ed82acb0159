/* Buffered compressed data over the application's PUT and GET call-backs
 * (XUJEPPUTCOMPRESSED, XUJEPGETCOMPRESSED), with absolute stream positions
 * so that containers can go back and fill in offsets and the decoder can
 * jump from tile to tile. In-place modes let the entropy coder write and
 * read straight in the application's buffers. A call-back's failure leaves
 * the buffer state as it was before the call. */
#include "jepstate.h"

#include <cstring>

// Both read-ahead values go back to the default after the struct is cleared, because clearing
// would otherwise wipe them as well.
void JepStreamReset(void) {
  JepStream &s = gJep.stream;
  s = JepStream{};
  s.readAhead = JEP_READAHEAD;
  s.inPlaceAhead = JEP_READAHEAD;
}

/* ---- writing ---- */

static DWORD WriteHigh(const JepStream &s) { return s.start + s.capacity - s.left; }

/* PUT writes count bytes of its last buffer (at pos unless current) and
 * hands out a new one, which becomes the buffer at stream position at. */
static short Put(DWORD pos, DWORD count, DWORD at) {
  // Works in both directions at once: the filled bytes go out and a fresh buffer comes back
  // through the same two variables, buf and n.
  JepStream &s = gJep.stream;
  if (!gJep.procs.put)
    return JEPERR_NOPROC;
  LPBYTE buf = s.buffer;
  // The narrowing loses nothing: callers pass 0 or at most s.capacity, which itself came from a
  // WORD.
  WORD n = (WORD)count;
  short rc = gJep.procs.put(&buf, pos, &n, 0);
  if (rc)
    return rc;
  // Success without a usable buffer counts as an error; the copy loop would otherwise never make
  // progress with a capacity of 0.
  if (!buf || n == 0)
    return JEPERR_NOBUFFER;
  // All fields change together, and only after success. With left equal to capacity, nothing in
  // the new buffer counts as written.
  s.buffer = buf;
  s.capacity = n;
  s.start = at;
  s.current = buf;
  s.left = n;
  return JEP_OK;
}

// The in-place modes commit *count bytes the caller has already stored at the last returned
// address, then return the next free address and its room. COPY copies *count bytes to pos, and
// SKIP only moves the write position.
extern "C" short FAR PASCAL XUJEPPUTCOMPRESSED(LPBYTE FAR *data, DWORD pos, LPWORD count, WORD mode) {
  JepStream &s = gJep.stream;
  // The read-ahead is shared with the reading side, so a write call puts it back to the default
  // even if it then fails.
  s.readAhead = JEP_READAHEAD;
  switch (mode) {
  case XUSTREAM_INPLACE:
  case XUSTREAM_INPLACE_END:
  case XUSTREAM_INPLACE_REQUEST: {
    // More than left cannot have been stored in the buffer. A count of 0 is allowed and simply
    // asks for the address and room.
    if (*count > s.left)
      return JEPERR_BADREQUEST;
    s.left -= *count;
    // Only in-place commits add to tileBytes, so headers written through COPY do not count towards
    // a tile.
    s.tileBytes += *count;
    // A full buffer is handed over at once, so a successful call does not return zero room. With
    // start 1000 and capacity 512 the next buffer starts at 1512.
    if (s.left == 0) {
      short rc = Put(JEP_POS_CURRENT, s.capacity, s.start + s.capacity);
      if (rc)
        return rc;
    }
    // The address is derived from left, not from current, so in-place writing resumes after the
    // highest byte written even if a COPY has gone back to patch earlier bytes.
    s.current = s.buffer + (s.capacity - s.left);
    *data = s.current;
    *count = (WORD)s.left;
    return JEP_OK;
  }
  case XUSTREAM_COPY:
  case XUSTREAM_SKIP: {
    // An explicit pos is absolute for COPY, while SKIP counts from the highest byte written. With
    // start 1000, capacity 512 and left 112 that is 1400, so a skip of 10 aims at 1410.
    DWORD target = pos;
    if (mode == XUSTREAM_SKIP)
      target = WriteHigh(s) + pos;
    else if (pos == JEP_POS_CURRENT)
      target = WriteHigh(s);
    if (s.capacity && target >= s.start && target < s.start + s.capacity) {
      // Only the pointer moves and left stays, so going back inside the buffer does not forget how
      // much of it is filled.
      s.current = s.buffer + (target - s.start);
    } else {
      DWORD used = s.capacity - s.left;
      // The target lies outside the buffer, so its filled part must go out before the buffer is
      // replaced.
      if (used) {
        short rc = Put(JEP_POS_CURRENT, used, s.start + s.capacity);
        if (rc)
          return rc;
      }
      bool append = target == s.start + s.capacity;
      // A count of 0 writes nothing and only obtains a buffer for the target. When start and
      // capacity are both 0, a target of 0 counts as appending and needs no repositioning.
      short rc = Put(append ? JEP_POS_CURRENT : target, 0, target);
      if (rc)
        return rc;
    }
    if (mode == XUSTREAM_SKIP)
      return JEP_OK;
    const BYTE *src = *data;
    DWORD rest = *count;
    while (rest) {
      // Room is measured from current, which may lie below the filled end, so left would be too
      // small here.
      DWORD room = s.capacity - (DWORD)(s.current - s.buffer);
      if (room == 0) {
        short rc = Put(JEP_POS_CURRENT, s.capacity, s.start + s.capacity);
        if (rc)
          return rc;
        room = s.capacity;
      }
      DWORD n = rest < room ? rest : room;
      std::memcpy(s.current, src, n);
      s.current += n;
      src += n;
      rest -= n;
      DWORD after = s.capacity - (DWORD)(s.current - s.buffer);
      // left may only shrink. With capacity 512 and left 112, patching 4 bytes at offset 20 gives
      // 488 after them, and left stays 112.
      if (after < s.left)
        s.left = after;
    }
    return JEP_OK;
  }
  default:
    return JEPERR_BADREQUEST;
  }
}

short JepWriteBytes(const void *data, DWORD count, DWORD pos) {
  const BYTE *p = static_cast<const BYTE *>(data);
  // The loop body runs once even for a count of 0. Longer data is cut to what a WORD holds: 70000
  // bytes go out as 65535 and 4465.
  do {
    WORD n = (WORD)(count > 65535 ? 65535 : count);
    LPBYTE d = const_cast<LPBYTE>(p);
    short rc = XUJEPPUTCOMPRESSED(&d, pos, &n, XUSTREAM_COPY);
    if (rc)
      return rc;
    // JEP_POS_CURRENT is a marker, not a number to add to; an absolute position must advance with
    // each piece.
    if (pos != JEP_POS_CURRENT)
      pos += n;
    p += n;
    count -= n;
  } while (count);
  return JEP_OK;
}

// Hands over the filled part, or does nothing if there is none. The call-back must supply a new
// buffer even for the last flush, or Put reports JEPERR_NOBUFFER.
short JepFlushOutput(void) {
  JepStream &s = gJep.stream;
  DWORD used = s.capacity - s.left;
  if (!used)
    return JEP_OK;
  return Put(JEP_POS_CURRENT, used, s.start + s.capacity);
}

/* ---- reading ---- */

DWORD JepReadPosition(void) {
  // In reading, left counts the bytes from current to the buffer's end, so the two must always
  // move together; in writing, left counts from the highest byte written.
  const JepStream &s = gJep.stream;
  return s.start + (DWORD)(s.current - s.buffer);
}

/* GET at pos for want bytes; the delivery becomes the buffer at stream
 * position at. An empty delivery is kept as an empty buffer. */
static short Get(DWORD pos, DWORD want, DWORD at, WORD *endFlag, bool *empty) {
  JepStream &s = gJep.stream;
  if (!gJep.procs.get)
    return JEPERR_NOPROC;
  LPBYTE buf = nullptr;
  WORD n = (WORD)(want > 65535 ? 65535 : want);
  short rc = gJep.procs.get(&buf, pos, &n, endFlag);
  if (rc)
    return rc;
  *empty = !buf || n == 0;
  // An empty delivery gets capacity 0 but still takes its start position, so JepReadPosition stays
  // correct.
  s.buffer = *empty ? nullptr : buf;
  s.capacity = *empty ? 0 : n;
  s.start = at;
  s.current = s.buffer;
  s.left = s.capacity;
  return JEP_OK;
}

// Hands out a piece of the buffer without copying and takes it off the allowance. On return, a
// mode of 1 with count 0 means that nothing more is to come.
static short ReadInPlace(LPBYTE *data, WORD *count, WORD *mode, DWORD *allowance, DWORD ahead) {
  JepStream &s = gJep.stream;
  if (*allowance == 0) {
    *mode = 1;
    *count = 0;
    *data = s.current;
    return JEP_OK;
  }
  if (s.left == 0) {
    DWORD want = ahead + *allowance;
    bool empty;
    short rc = Get(JEP_POS_CURRENT, want > 65535 ? 65535 : want, s.start + s.capacity, mode, &empty);
    if (rc)
      return rc;
    if (empty) {
      // An empty delivery is the end of the data only if the flag is 0 after the call-back; with
      // another value it is an error.
      if (*mode != 0)
        return JEPERR_NOBUFFER;
      *mode = 1;
      *count = 0;
      *data = nullptr;
      return JEP_OK;
    }
    // After a fresh delivery, mode keeps what the call-back left there; only the branch below for
    // buffered data sets it from the allowance.
    DWORD n = s.left < *allowance ? s.left : *allowance;
    *data = s.current;
    s.current += n;
    s.left -= n;
    *allowance -= n;
    *count = (WORD)n;
    return JEP_OK;
  }
  // With left 40 and allowance 100 this hands out 40 with mode 0 and leaves 60; mode becomes 1
  // with the piece that uses up the allowance.
  DWORD n = s.left < *allowance ? s.left : *allowance;
  *mode = n == *allowance ? 1 : 0;
  *data = s.current;
  s.current += n;
  s.left -= n;
  *allowance -= n;
  *count = (WORD)n;
  return JEP_OK;
}

extern "C" short FAR PASCAL XUJEPGETCOMPRESSED(LPBYTE FAR *data, DWORD pos, LPWORD count, LPWORD mode) {
  JepStream &s = gJep.stream;
  // The read-ahead holds for one call: it is taken here and put back to the default at once.
  DWORD ahead = s.readAhead;
  s.readAhead = JEP_READAHEAD;
  switch (*mode) {
  case XUSTREAM_INPLACE:
    // Reading counts tileBytes down, so in-place reads stop at the end of the tile even when the
    // buffer holds more.
    return ReadInPlace(data, count, mode, &s.tileBytes, s.inPlaceAhead);
  case XUSTREAM_INPLACE_REQUEST: {
    DWORD allowance = *count;
    // A request brings its own allowance and leaves tileBytes alone, but its read-ahead is
    // remembered for later plain in-place reads.
    s.inPlaceAhead = ahead;
    *mode = 4;
    return ReadInPlace(data, count, mode, &allowance, ahead);
  }
  case XUSTREAM_COPY:
  case XUSTREAM_SKIP: {
    DWORD here = JepReadPosition();
    DWORD target = *mode == XUSTREAM_SKIP ? here + pos : pos == JEP_POS_CURRENT ? here : pos;
    DWORD want = (*mode == XUSTREAM_COPY ? *count : 0) + ahead;
    if (want == 0)
      want = 1; /* a call-back asked for nothing could not tell where */
    DWORD end = s.start + s.capacity;
    WORD flag = 0;
    bool empty;
    // A target inside the buffer, forwards or backwards, needs no call-back.
    if (s.capacity && target >= s.start && target < end) {
      s.current = s.buffer + (target - s.start);
      s.left = end - target;
    } else if (target >= end && target - end <= 511) {
      /* read on; a call-back that delivers less than the gap is asked
       * again */
      DWORD skip = target - end;
      for (;;) {
        flag = 0;
        short rc = Get(JEP_POS_CURRENT, want + skip, s.start + s.capacity, &flag, &empty);
        if (rc)
          return rc;
        if (empty)
          return JEPERR_NOBUFFER;
        // The delivery must reach past the gap. With a gap of 300 and a delivery of 200, 100
        // remain; a following delivery of 512 then leaves current at offset 100.
        if (s.capacity > skip)
          break;
        skip -= s.capacity;
        // The whole delivery lay in the gap, so it is marked as used up; if the next call fails,
        // the read position is still right.
        s.left = 0;
        s.current = s.buffer + s.capacity;
      }
      s.current += skip;
      s.left -= skip;
    } else {
      // Targets behind the buffer or more than 511 bytes beyond it are reached by repositioning.
      // An empty delivery is accepted here; a COPY that needs bytes then asks once more below.
      short rc = Get(target, want, target, &flag, &empty);
      if (rc)
        return rc;
    }
    if (*mode == XUSTREAM_SKIP)
      return JEP_OK;
    BYTE *dst = *data;
    DWORD rest = *count;
    while (rest) {
      if (s.left == 0) {
        flag = 0;
        short rc = Get(JEP_POS_CURRENT, rest + ahead, s.start + s.capacity, &flag, &empty);
        if (rc)
          return rc;
        // COPY must deliver the full count, so running out of data is an error here, unlike in
        // JepReadBytes.
        if (empty)
          return JEPERR_NOBUFFER;
      }
      DWORD n = rest < s.left ? rest : s.left;
      std::memcpy(dst, s.current, n);
      dst += n;
      s.current += n;
      s.left -= n;
      rest -= n;
    }
    return JEP_OK;
  }
  default:
    return JEPERR_BADREQUEST;
  }
}

// Collects in-place pieces into dst. The end of the data is reported as success with *got below
// count, so callers have to check *got.
short JepReadBytes(void *dst, WORD count, WORD *got) {
  BYTE *out = static_cast<BYTE *>(dst);
  *got = 0;
  while (*got < count) {
    LPBYTE chunk;
    // Both variables are set afresh in each pass because the call overwrites them.
    WORD n = count - *got, mode = XUSTREAM_INPLACE_REQUEST;
    short rc = XUJEPGETCOMPRESSED(&chunk, JEP_POS_CURRENT, &n, &mode);
    if (rc)
      return rc;
    if (n == 0)
      return JEP_OK; /* the data has ended */
    std::memcpy(out + *got, chunk, n);
    *got += n;
  }
  return JEP_OK;
}

short JepSkipBytes(DWORD count) {
  LPBYTE none = nullptr;
  WORD n = 0, mode = XUSTREAM_SKIP;
  return XUJEPGETCOMPRESSED(&none, count, &n, &mode);
}

// Fails unless all count bytes arrive. With count 0, dst may be null and the call only moves the
// read position.
short JepReadAt(void *dst, WORD count, DWORD pos) {
  LPBYTE d = static_cast<LPBYTE>(dst);
  WORD n = count, mode = XUSTREAM_COPY;
  return XUJEPGETCOMPRESSED(&d, pos, &n, &mode);
}
