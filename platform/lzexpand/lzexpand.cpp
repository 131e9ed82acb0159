/* LZEXPAND: files written by the COMPRESS tool, read as their expanded
 * bytes, and plain files read unchanged.
 *
 * The format: a 14-byte header ("SZDD", 88 F0 27 33, method "A", the last
 * character of the expanded name, the expanded length), then LZSS data over
 * a 4,096-byte window of blanks whose writing starts at 4,080. Each flag byte
 * governs the eight items after it, lowest bit first: 1 a literal byte, 0 a
 * pair of bytes naming a window position (first byte + high nibble of the
 * second × 256) and a length (low nibble + 3).
 *
 * An expanded file's handle is a slot of this library's own table, numbered
 * from kFirstHandle so that it never equals a kernel HFILE; every other
 * handle passes through to the kernel's file functions. A slot decodes
 * forward; a seek backwards starts the decoding again from the header. Data
 * that ends before the expanded length, or goes on after it, is
 * LZERROR_READ.
 */
#include <lzexpand.h>

#include <cstring>
#include <mutex>

namespace {

constexpr int kFirstHandle = 400;
constexpr int kSlotCount = 16;
constexpr int kHeaderSize = 14;
constexpr int kWindowSize = 4096;
constexpr int kWindowStart = kWindowSize - 16;
constexpr int kInSize = 4096;
constexpr BYTE kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

struct LzState {
  bool used = false;
  HFILE file = HFILE_ERROR;
  LONG length = 0;          /* expanded length from the header */
  LONG outPos = 0;          /* expanded bytes decoded so far */
  LONG wantPos = 0;         /* where LZRead reads next */
  BYTE window[kWindowSize];
  int winPos = kWindowStart;
  BYTE flags = 0;           /* flag byte being worked through */
  int flagBits = 0;         /* its items still to come */
  int copyFrom = 0;         /* window position of the pair being copied */
  int copyLeft = 0;         /* its bytes still to come */
  BYTE in[kInSize];
  int inPos = 0;
  int inLen = 0;
  bool inEnd = false;       /* the file has no more bytes */
  bool damaged = false;
  bool endChecked = false;  /* the data's end was checked at the length */
};

std::mutex gMutex;
LzState gSlots[kSlotCount];

LzState *Slot(HFILE hf) {
  int i = hf - kFirstHandle;
  if (i < 0 || i >= kSlotCount || !gSlots[i].used)
    return nullptr;
  return &gSlots[i];
}

void Restart(LzState *s) {
  std::memset(s->window, ' ', sizeof s->window);
  s->winPos = kWindowStart;
  s->outPos = 0;
  s->flagBits = 0;
  s->copyLeft = 0;
  s->inPos = s->inLen = 0;
  s->inEnd = false;
  s->endChecked = false;
  s->damaged = _llseek(s->file, kHeaderSize, 0) != kHeaderSize;
}

/* The next byte of the compressed data, -1 at its end. */
int NextIn(LzState *s) {
  if (s->inPos == s->inLen) {
    if (s->inEnd)
      return -1;
    UINT n = _lread(s->file, s->in, kInSize);
    if (n == (UINT)HFILE_ERROR || n == 0) {
      s->inEnd = true;
      s->inLen = s->inPos = 0;
      return -1;
    }
    s->inLen = (int)n;
    s->inPos = 0;
  }
  return s->in[s->inPos++];
}

void Put(LzState *s, BYTE b) {
  s->window[s->winPos] = b;
  s->winPos = (s->winPos + 1) & (kWindowSize - 1);
  ++s->outPos;
}

/* Decodes one byte; -1 when the data ends first. */
int DecodeByte(LzState *s) {
  if (s->copyLeft == 0) {
    if (s->flagBits == 0) {
      int f = NextIn(s);
      if (f < 0)
        return -1;
      s->flags = (BYTE)f;
      s->flagBits = 8;
    }
    bool literal = s->flags & 1;
    s->flags >>= 1;
    --s->flagBits;
    int a = NextIn(s);
    if (a < 0)
      return -1;
    if (literal) {
      Put(s, (BYTE)a);
      return a;
    }
    int b = NextIn(s);
    if (b < 0)
      return -1;
    s->copyFrom = a | ((b & 0xF0) << 4);
    s->copyLeft = (b & 0x0F) + 3;
  }
  BYTE c = s->window[s->copyFrom];
  s->copyFrom = (s->copyFrom + 1) & (kWindowSize - 1);
  --s->copyLeft;
  Put(s, c);
  return c;
}

/* Whether the data ends where the expanded length does: no pair cut short
 * and no item after it. */
bool EndsAtLength(LzState *s) {
  if (s->copyLeft)
    return false;
  if (s->inPos < s->inLen)
    return false;
  return NextIn(s) < 0;
}

} // namespace

extern "C" {

HFILE LZInit(HFILE hfSource) {
  BYTE head[kHeaderSize];
  if (_llseek(hfSource, 0, 1) == HFILE_ERROR)
    return LZERROR_BADINHANDLE;
  UINT n = _lread(hfSource, head, kHeaderSize);
  if (n == (UINT)HFILE_ERROR)
    return LZERROR_READ;
  if (n < sizeof kMagic || std::memcmp(head, kMagic, sizeof kMagic) != 0) {
    if (_llseek(hfSource, 0, 0) != 0)
      return LZERROR_READ;
    return hfSource;
  }
  if (n < (UINT)kHeaderSize)
    return LZERROR_READ;
  if (head[8] != 'A')
    return LZERROR_UNKNOWNALG;
  LONG length = (LONG)((DWORD)head[10] | (DWORD)head[11] << 8 | (DWORD)head[12] << 16 |
                       (DWORD)head[13] << 24);
  if (length < 0)
    return LZERROR_READ;
  std::lock_guard<std::mutex> lock(gMutex);
  for (int i = 0; i < kSlotCount; ++i) {
    LzState *s = &gSlots[i];
    if (s->used)
      continue;
    s->used = true;
    s->file = hfSource;
    s->length = length;
    s->wantPos = 0;
    Restart(s);
    return kFirstHandle + i;
  }
  return LZERROR_GLOBALLOC;
}

HFILE LZOpenFile(LPCSTR lpszFile, LPOFSTRUCT lpof, UINT style) {
  HFILE hf = OpenFile(lpszFile, lpof, style);
  if (hf == HFILE_ERROR || (style & (OF_WRITE | OF_READWRITE)) ||
      (style & (OF_PARSE | OF_DELETE | OF_EXIST | OF_CREATE)))
    return hf;
  HFILE lz = LZInit(hf);
  if (lz < 0)
    _lclose(hf);
  return lz;
}

LONG LZSeek(HFILE hf, LONG lOffset, int nOrigin) {
  std::lock_guard<std::mutex> lock(gMutex);
  LzState *s = Slot(hf);
  if (!s)
    return _llseek(hf, lOffset, nOrigin);
  long long base = nOrigin == 0 ? 0 : nOrigin == 1 ? s->wantPos : nOrigin == 2 ? s->length : -1;
  if (base < 0)
    return LZERROR_BADVALUE;
  long long to = base + lOffset;
  if (to < 0 || to > s->length)
    return LZERROR_BADVALUE;
  s->wantPos = (LONG)to;
  return s->wantPos;
}

int LZRead(HFILE hf, void FAR *lpvBuf, int cb) {
  if (cb < 0 || (cb > 0 && !lpvBuf))
    return LZERROR_BADVALUE;
  std::unique_lock<std::mutex> lock(gMutex);
  LzState *s = Slot(hf);
  if (!s) {
    lock.unlock();
    UINT n = _lread(hf, lpvBuf, (UINT)cb);
    return n == (UINT)HFILE_ERROR ? LZERROR_BADINHANDLE : (int)n;
  }
  if (s->wantPos < s->outPos)
    Restart(s);
  if (s->damaged)
    return LZERROR_READ;
  while (s->outPos < s->wantPos)
    if (DecodeByte(s) < 0) {
      s->damaged = true;
      return LZERROR_READ;
    }
  BYTE *out = static_cast<BYTE *>(lpvBuf);
  int got = 0;
  while (got < cb && s->outPos < s->length) {
    int c = DecodeByte(s);
    if (c < 0) {
      s->damaged = true;
      return LZERROR_READ;
    }
    out[got++] = (BYTE)c;
  }
  if (s->outPos == s->length && !s->endChecked) {
    s->endChecked = true;
    if (!EndsAtLength(s)) {
      s->damaged = true;
      return LZERROR_READ;
    }
  }
  s->wantPos = s->outPos;
  return got;
}

void LZClose(HFILE hf) {
  std::lock_guard<std::mutex> lock(gMutex);
  LzState *s = Slot(hf);
  if (!s) {
    _lclose(hf);
    return;
  }
  _lclose(s->file);
  s->used = false;
  s->file = HFILE_ERROR;
}

LONG LZCopy(HFILE hfSource, HFILE hfDest) {
  if (_llseek(hfDest, 0, 1) == HFILE_ERROR)
    return LZERROR_BADOUTHANDLE;
  bool expanded;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    expanded = Slot(hfSource) != nullptr;
  }
  if (!expanded && _llseek(hfSource, 0, 1) == HFILE_ERROR)
    return LZERROR_BADINHANDLE;
  BYTE buf[8192];
  LONG total = 0;
  for (;;) {
    int n = LZRead(hfSource, buf, sizeof buf);
    if (n < 0)
      return expanded ? LZERROR_READ : LZERROR_BADINHANDLE;
    if (n == 0)
      break;
    if (_lwrite(hfDest, buf, (UINT)n) != (UINT)n)
      return LZERROR_WRITE;
    total += n;
  }
  return total;
}

int GetExpandedName(LPCSTR lpszSource, LPSTR lpszBuffer) {
  if (!lpszSource || !lpszBuffer)
    return LZERROR_BADVALUE;
  OFSTRUCT of;
  HFILE hf = OpenFile(lpszSource, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (hf == HFILE_ERROR)
    return LZERROR_BADINHANDLE;
  BYTE head[kHeaderSize];
  UINT n = _lread(hf, head, kHeaderSize);
  _lclose(hf);
  lstrcpy(lpszBuffer, lpszSource);
  if (n != (UINT)kHeaderSize || std::memcmp(head, kMagic, sizeof kMagic) != 0 || head[9] == 0)
    return TRUE;
  size_t len = std::strlen(lpszBuffer);
  const char *name = lpszBuffer;
  for (const char *p = lpszBuffer; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':')
      name = p + 1;
  const char *dot = std::strrchr(name, '.');
  if (!dot || lpszBuffer[len - 1] != '_')
    return TRUE;
  /* The stored character takes the case of the letter before it, so that a
   * lower-case Linux name stays lower-case. */
  char c = (char)head[9];
  char before = lpszBuffer[len - 2];
  if (before >= 'a' && before <= 'z' && c >= 'A' && c <= 'Z')
    c = (char)(c - 'A' + 'a');
  else if (before >= 'A' && before <= 'Z' && c >= 'a' && c <= 'z')
    c = (char)(c - 'a' + 'A');
  lpszBuffer[len - 1] = c;
  return TRUE;
}

} // extern "C"
