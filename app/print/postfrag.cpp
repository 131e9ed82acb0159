/* The PostScript fragments and how one text reaches the printer.
 *
 * The fragments resource LVTSTR is copied once into the small heap on
 * first use and kept for the run: senders write each fragment's count
 * over its "xx" placeholder in that copy. Every text goes out through the
 * driver's PASSTHROUGH escape as a counted buffer (16-bit little-endian
 * count, then the bytes). Formatted texts are made in a small-heap block
 * of exactly their size and freed after sending, whatever the result.
 *
 * Numbers are written with integer arithmetic only, so that they carry a
 * period whatever the Windows locale's decimal character is. */
#include "post.h"

#include "appinstance.h"
#include "print.h"
#include "printjob.h"
#include "smallheap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

/* The resource's copy in the small heap; null until it has been loaded. */
BYTE FAR *Fragments;
DWORD FragmentsSize;

WORD GetWord(const BYTE FAR *p) { return (WORD)(p[0] | (p[1] << 8)); }

/* Loads LVTSTR into the small heap; true when the copy exists. */
bool LoadFragments() {
  if (Fragments)
    return true;
  HRSRC found = FindResource(AppInstance, "LVTSTR", "Data");
  if (!found)
    return false;
  DWORD size = SizeofResource(AppInstance, found);
  HGLOBAL loaded = LoadResource(AppInstance, found);
  const BYTE *data = loaded ? (const BYTE *)LockResource(loaded) : nullptr;
  /* The table alone takes 4 bytes per fragment after the count; a
   * resource too short for it, or too long for the heap, is not ours. */
  BYTE FAR *copy = nullptr;
  if (data && size >= 4u * (POST_FRAGMENTS + 1) && size <= 0xFFFFu - 4u)
    copy = (BYTE FAR *)AppHeapAlloc((WORD)(size + 4));
  if (copy) {
    memcpy(copy, data, size);
    memset(copy + size, 0, 4); /* a text at the very end still ends */
  }
  if (data)
    UnlockResource(loaded);
  if (loaded)
    FreeResource(loaded);
  if (!copy)
    return false;
  Fragments = copy;
  FragmentsSize = size;
  return true;
}

} // namespace

LPSTR PostGetFragment(short index) {
  if (!LoadFragments())
    return nullptr;
  WORD count = GetWord(Fragments);
  if (index < 1 || index > count || index > POST_FRAGMENTS)
    return nullptr;
  WORD offset = GetWord(Fragments + 4 * index + 2);
  /* An entry pointing outside the copy would hand out foreign memory. */
  if (offset < 4u * (POST_FRAGMENTS + 1) || offset >= FragmentsSize)
    return nullptr;
  return (LPSTR)(Fragments + offset);
}

short PostLoadFragments(void) {
  Fragments = nullptr;
  FragmentsSize = 0;
  return PostGetFragment(1) ? 1 : 0;
}

void PostReleaseFragments(void) {
  if (Fragments)
    AppHeapFree(Fragments);
  Fragments = nullptr;
  FragmentsSize = 0;
}

short PostPassThrough(HDC dc, LPSTR counted) {
  if (!counted)
    return PRINT_ERR_FAILED;
  WORD count = GetWord((const BYTE FAR *)counted);
  int r = Escape(dc, PASSTHROUGH, (int)count + 2, counted, nullptr);
  /* Once the user cancelled, every send ends the output, the one in
   * progress included. */
  if (PrintJob.abort)
    return PRINT_ERR_CANCEL;
  /* A failed send says why as the page's escapes do: a full disk is
   * D004, not a printer failure. */
  return r > 0 ? (short)PRINT_OK : PrintEscapeResult((short)r);
}

/* The text is measured after its placeholder: a fragment sent before
 * carries its count there already, whose bytes may be zero. */
short PostSendText(HDC dc, LPSTR text) {
  if (!text)
    return PRINT_ERR_FAILED;
  size_t length = strlen(text + 2);
  if (length > 0xFFFFu)
    return PRINT_ERR_FAILED;
  WORD count = (WORD)length;
  text[0] = (char)LOBYTE(count);
  text[1] = (char)HIBYTE(count);
  return PostPassThrough(dc, text);
}

/* "%d" takes an int and "%s" a string: the C formatter writes neither with
 * a locale's characters. */
short PostSendf(HDC dc, LPCSTR format, ...) {
  if (!format)
    return PRINT_ERR_FAILED;
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 2 || length >= 0xFFFF) {
    va_end(again);
    return length < 2 ? PRINT_ERR_FAILED : PRINT_ERR_MEMORY;
  }
  LPSTR block = (LPSTR)AppHeapAlloc((WORD)(length + 1));
  if (!block) {
    va_end(again);
    return PRINT_ERR_MEMORY;
  }
  vsnprintf(block, (size_t)length + 1, format, again);
  va_end(again);
  short r = PostSendText(dc, block);
  AppHeapFree(block);
  return r;
}

void PostTenths(short tenths, LPSTR out) {
  int v = tenths;
  char *p = out;
  if (v < 0) {
    *p++ = '-';
    v = -v;
  }
  char digits[8];
  int n = 0;
  int whole = v / 10;
  do {
    digits[n++] = (char)('0' + whole % 10);
    whole /= 10;
  } while (whole);
  while (n)
    *p++ = digits[--n];
  *p++ = '.';
  *p++ = (char)('0' + v % 10);
  *p = '\0';
}
