/* Declarations of disks, sections and files, and COPY: each source read as
 * a package of LZW blocks, or through the expand service as a compressed
 * or plain file, a file declared over several disks joined from its parts
 * in disk order; the target is the destination directory and the file
 * part of the expanded name only, so that no name in a package or on a
 * disk writes outside it. Progress, billboards and disk prompts. */
#include "insint.h"

#include <lzexpand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A package block expands to kBlock bytes, except the last, which may be shorter. kDecodeBuf is
// the size of the buffer for a block as read.
enum { kBlock = 16384, kDecodeBuf = 18432 };
// Twelve characters and the terminating zero; InsCopyFile compares all 13 bytes, so the zero is
// part of the signature.
const char kSignature[13] = "KORVA_ CORP.";

BOOL showProgress; /* a quoted source is copied without the bar */

int Fail(int id) { return ErrReport(Ins.main, ERRK_SOURCE, TRUE, id); }

// Low byte first: 34 12 (hex) gives 1234. Going byte by byte makes the alignment of p irrelevant.
WORD Word(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }

/* The pool offset of the token that starts at the current position. */
WORD TokenOffset(void) {
  // Works only before the token is read, since reading moves Ins.pos. What is kept is a place in
  // the pool, not a value, so PoolValue can evaluate the text later with the variables as they are
  // then.
  int p = Ins.pos;
  while (Ins.text[p] == ' ')
    ++p;
  // 0 stands for no text; PoolValue answers it with an empty string.
  if (!Ins.fromScript || !Ins.pool.ptr)
    return 0;
  return (WORD)((const BYTE *)Ins.text + p - Ins.pool.ptr);
}

/* A declared text, evaluated now. */
void PoolValue(WORD offset, char *out, int size) {
  out[0] = 0;
  if (!offset || offset >= Ins.pool.count)
    return;
  // A declared text may be evaluated while another statement is still being read, so the reader's
  // text, position and token strings are saved, pointed into the pool for one token, and put back.
  // A failed read leaves out empty.
  const char *text = Ins.text;
  int pos = Ins.pos;
  char tok[128], raw[128];
  std::memcpy(tok, Ins.tok, sizeof tok);
  std::memcpy(raw, Ins.raw, sizeof raw);
  Ins.text = (const char *)Ins.pool.ptr + offset;
  Ins.pos = 0;
  if (InsReadToken(TM_VALUE) != TK_ERROR)
    std::snprintf(out, (size_t)size, "%s", Ins.tok);
  Ins.text = text;
  Ins.pos = pos;
  std::memcpy(Ins.tok, tok, sizeof tok);
  std::memcpy(Ins.raw, raw, sizeof raw);
}

/* The source of one file: its parts on the disks from first to last,
 * read one after another as one stream. */
struct Source {
  // rel is the name as declared; path is built from it by SourcePath and changes when a disk
  // prompt changes SRCDIR.
  char rel[260];
  char path[260];
  HFILE h;
  int disk, lastDisk;
  // Index of the file's declaration, or -1 for a source given directly, which has no disk to
  // prompt for.
  int fileRec;
  WORD date, time;
};

BOOL FileExists(const char *path) {
  WORD attr = 0;
  return DosGetFileAttributes(path, &attr) == 0 && !(attr & DOSATTR_DIRECTORY);
}

// Has to run again after each disk prompt, because the user may have entered another source
// directory. A path with a drive or a leading backslash does not depend on SRCDIR.
void SourcePath(Source *s) {
  if (s->rel[0] == '\\' || (s->rel[0] && s->rel[1] == ':'))
    std::snprintf(s->path, sizeof s->path, "%s", s->rel);
  else
    std::snprintf(s->path, sizeof s->path, "%s%s", InsVarValue(VAR_SRCDIR), s->rel);
  AnsiLower(s->path);
}

/* Opens the part on disk s->disk, prompting for the disk when needed; 0
 * cancelled or failed (reported). */
int OpenPart(Source *s) {
  SourcePath(s);
  if (s->fileRec >= 0) {
    // No prompt appears when the right disk is current and the file is found on it.
    BOOL ask = s->disk != Ins.currentDisk || !FileExists(s->path);
    if (ask) {
      int answer = InsDiskPrompt(s->disk, nullptr, FALSE);
      if (answer != 1)
        return 0;
      SourcePath(s);
    }
    Ins.diskAsked = TRUE;
  }
  // A declared file gets up to ten attempts with a prompt between them; a source without a
  // declaration fails on the first.
  for (int tries = 1;; ++tries) {
    OFSTRUCT of;
    // The file is opened plainly first to read its date and time, because the handle LZOpenFile
    // returns need not be a DOS handle that file time calls accept. It is closed again before the
    // expand service opens it.
    HFILE plain = _lopen(s->path, READ | OF_SHARE_DENY_WRITE);
    if (plain != HFILE_ERROR) {
      DosGetFileTime(plain, &s->date, &s->time);
      _lclose(plain);
      s->h = LZOpenFile(s->path, &of, OF_READ);
      if (s->h >= 0 && s->h != HFILE_ERROR)
        return 1;
    }
    if (tries >= 10 || s->fileRec < 0 || InsDiskPrompt(s->disk, nullptr, FALSE) != 1)
      return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_OPEN, s->path);
    SourcePath(s);
  }
}

/* Reads up to n bytes of the joined stream; -1 on a read failure. */
long ReadSource(Source *s, BYTE *buf, long n) {
  // A short read marks the end of one part, and reading goes on with the next disk's part. With
  // 16384 wanted and 6000 left on disk 1, the other 10384 come from disk 2. After the last disk
  // the smaller count is returned.
  long got = 0;
  while (got < n) {
    int r = LZRead(s->h, buf + got, (int)(n - got));
    if (r < 0)
      return -1;
    got += r;
    if (got < n) {
      if (s->disk >= s->lastDisk)
        break;
      LZClose(s->h);
      // Marks the handle as closed, so that InsCopyFile does not close it a second time if the
      // next part cannot be opened.
      s->h = HFILE_ERROR;
      ++s->disk;
      // -2 sets this case apart from a read error: OpenPart has already reported it or the user
      // cancelled, so CopyPlain and InsCopyFile stop without another message.
      if (!OpenPart(s))
        return -2;
    }
  }
  return got;
}

// Up to 48 characters stay as they are. A longer path keeps its first 12 characters and its last
// name, as in "C:\PROGRAMS\......\BIN". The trailing backslash goes first, or the last name would
// be empty.
void ShortenForLine(const char *in, char *out, int size) {
  if ((int)std::strlen(in) <= 48) {
    std::snprintf(out, (size_t)size, "%s", in);
    return;
  }
  char copy[260];
  std::snprintf(copy, sizeof copy, "%s", in);
  size_t n = std::strlen(copy);
  if (n && copy[n - 1] == '\\')
    copy[--n] = 0;
  const char *last = std::strrchr(copy, '\\');
  std::snprintf(out, (size_t)size, "%.12s......\\%s", copy, last ? last + 1 : copy);
}

/* Progress after a block; 0 when the copy is to end. */
int Progress(long bytes) {
  // Handling messages here keeps the window alive during a copy and may end the run, which is why
  // Ins.ended is tested straight afterwards.
  InsPumpMessages();
  if (Ins.ended)
    return 0;
  Ins.done += (DWORD)bytes;
  // Multiplied in 64 bits because done * 100 would overflow 32 bits beyond about 42 MB. An unknown
  // total counts as 100 percent, and the cap below covers a declared size smaller than the data.
  int percent = Ins.total ? (int)((unsigned long long)Ins.done * 100 / Ins.total) : 100;
  if (percent > 100)
    percent = 100;
  if (percent != Ins.lastPercent && showProgress) {
    Ins.lastPercent = percent;
    InsSetProgress(percent);
  }
  // Spreads the billboards evenly: with three, they appear at 25, 50 and 75 percent. It is a loop
  // because one block can pass several marks. billNext advances before the subroutine runs, so the
  // same billboard is not started twice.
  while (Ins.billNext < Ins.billCount && percent >= (Ins.billNext + 1) * 100 / (Ins.billCount + 1)) {
    char label[32];
    std::strcpy(label, Ins.billboards[Ins.billNext++]);
    if (!InsRunSubroutine(label))
      return 0;
    if (Ins.main)
      InvalidateRect(Ins.main, &Ins.textArea, TRUE);
  }
  return 1;
}

/* Writes the blocks of a package; 1 done, 0 failed (reported). */
int CopyPackage(Source *s, HFILE target, const char *targetPath, const BYTE *head) {
  (void)head;
  BYTE words[4];
  if (ReadSource(s, words, 4) != 4)
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, s->path);
  // A package continues with the block count, the expanded size of the last block, one packed size
  // per block, and then the blocks. A last size of 0 or above 16384 is refused, since it sizes the
  // writes from copyBuf.
  WORD count = Word(words), lastSize = Word(words + 2);
  if (count && (lastSize == 0 || lastSize > kBlock))
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, s->path);
  // Three blocks with a last size of 1000 add 2 * 16384 + 1000 = 33768 bytes to the total.
  if (Ins.sumTotal && count)
    Ins.total += (DWORD)(count - 1) * kBlock + lastSize;
  WORD *sizes = new WORD[count ? count : 1];
  BYTE pair[2];
  for (WORD i = 0; i < count; ++i) {
    if (ReadSource(s, pair, 2) != 2) {
      delete[] sizes;
      return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, s->path);
    }
    sizes[i] = Word(pair);
    WORD decoded = i + 1 == count ? lastSize : (WORD)kBlock;
    // A block may be as large as its expanded size but not larger, so each one accepted here fits
    // the input buffer. All sizes are checked before any block is written.
    if (sizes[i] == 0 || sizes[i] > kDecodeBuf || sizes[i] > decoded) {
      delete[] sizes;
      return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, s->path);
    }
  }
  BYTE *in = new BYTE[kDecodeBuf];
  int ok = 1;
  for (WORD i = 0; i < count && ok; ++i) {
    WORD decoded = i + 1 == count ? lastSize : (WORD)kBlock;
    if (ReadSource(s, in, sizes[i]) != sizes[i]) {
      ok = ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, s->path);
      break;
    }
    const BYTE *data = in;
    // Equal sizes mean that the block was stored unpacked and is written as read. A smaller one is
    // decoded into copyBuf and must give exactly the expected length.
    if (sizes[i] < decoded) {
      if (InsLzwDecode(in, sizes[i], Ins.copyBuf, decoded) != 1) {
        ok = ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, s->path);
        break;
      }
      data = Ins.copyBuf;
    }
    if (_lwrite(target, data, decoded) != decoded) {
      ok = ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_WRITE, targetPath);
      break;
    }
    // Counts expanded bytes, the same measure as the total. A 0 ends the copy without a message,
    // and the buffers are still freed below.
    if (!Progress(decoded))
      ok = 0;
  }
  delete[] in;
  delete[] sizes;
  return ok;
}

int CopyPlain(Source *s, HFILE target, const char *targetPath) {
  for (;;) {
    long got = ReadSource(s, Ins.copyBuf, kBlock);
    if (got == -2)
      return 0;
    if (got < 0)
      return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, s->path);
    if (got && _lwrite(target, Ins.copyBuf, (UINT)got) != (UINT)got)
      return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_WRITE, targetPath);
    if (!Progress(got))
      return 0;
    // A short block is the end: 40000 bytes arrive as 16384, 16384 and 7232. A file of exactly
    // 16384 bytes takes a second read that returns 0.
    if (got < kBlock)
      return 1;
  }
}

} // namespace

// Searches the whole table and returns the first match. Callers compare the index with declBase[2]
// to tell whether the section belongs to the current declarations.
int InsFindSection(const char *name) {
  for (int i = 0; i < Ins.sections.count; ++i)
    if (std::strcmp(INS_AT(Ins.sections, InsSection, i)->name, name) == 0)
      return i;
  return -1;
}

// An empty name never matches, because files declared inside a section by the FILE command are
// recorded without one.
int InsFindFileRec(const char *name) {
  for (int i = 0; i < Ins.files.count; ++i)
    if (name[0] && std::strcmp(INS_AT(Ins.files, InsFile, i)->name, name) == 0)
      return i;
  return -1;
}

// fileRec is the file's declaration, or -1 for a quoted source. destDir must already end in a
// backslash, as the file name is joined straight to it. Opens the source, tells a package from
// other files, creates the target, and leaves the copying to CopyPackage or CopyPlain.
int InsCopyFile(const char *source, BOOL progress, int fileRec, const char *destDir) {
  showProgress = progress;
  Source s{};
  std::snprintf(s.rel, sizeof s.rel, "%s", source);
  s.h = HFILE_ERROR;
  s.fileRec = fileRec;
  // With both numbers equal, a quoted source ends at its own end of file and never moves to
  // another disk.
  s.disk = s.lastDisk = Ins.currentDisk;
  if (fileRec >= 0) {
    InsFile *f = INS_AT(Ins.files, InsFile, fileRec);
    s.disk = f->firstDisk;
    s.lastDisk = f->lastDisk;
  }
  if (!OpenPart(&s))
    return 0;
  // Enough for the 24-byte header and the 16-byte name that may follow it.
  BYTE head[40] = {};
  long got = ReadSource(&s, head, 40);
  if (got < 0) {
    LZClose(s.h);
    return got == -2 ? 0 : ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_READ, s.path);
  }
  BOOL package = got >= 24 && std::memcmp(head, kSignature, 13) == 0;
  char baseName[260], expanded[260];
  InsFilePart(s.path, baseName, sizeof baseName);
  if (package) {
    char stored[17];
    std::memcpy(stored, head + 24, 16);
    stored[16] = 0;
    char a[260], b[260];
    std::snprintf(a, sizeof a, "%s", stored);
    std::snprintf(b, sizeof b, "%s", baseName);
    AnsiLower(a);
    AnsiLower(b);
    size_t na = std::strlen(a), nb = std::strlen(b);
    // The stored name is believed when it has the length of the package's own name and differs at
    // most in the last character, as "README.TXT" does for "readme.tx_". The stream then already
    // stands at 40, where the block count follows.
    if (got == 40 && na && na == nb && std::strncmp(a, b, na - 1) == 0) {
      std::strcpy(expanded, stored);
    } else {
      InsExpandName(baseName, expanded, sizeof expanded);
      /* Without a stored name the header ends at 24: the count follows. */
      LZSeek(s.h, 24, 0);
    }
  } else {
    if (GetExpandedName(s.path, expanded) < 0)
      std::strcpy(expanded, baseName);
    // The 40 bytes read for the test belong to the file's contents, so reading starts over.
    LZSeek(s.h, 0, 0);
  }
  char part[260], target[520];
  if (!InsFilePart(expanded, part, sizeof part)) {
    LZClose(s.h);
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_WRITEFILE, destDir);
  }
  std::snprintf(target, sizeof target, "%s%s", destDir, part);
  AnsiLower(target);
  // An older read-only copy of the target would otherwise make _lcreat fail.
  DosSetFileAttributes(target, 0);
  HFILE t = _lcreat(target, 0);
  if (t == HFILE_ERROR) {
    LZClose(s.h);
    return ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_WRITEFILE, destDir);
  }
  // Adds the expanded length, found by seeking to the end and back. A package is left out here
  // because CopyPackage adds its size from the block count.
  if (Ins.sumTotal && !package) {
    LONG length = LZSeek(s.h, 0, 2);
    LZSeek(s.h, 0, 0);
    if (length > 0)
      Ins.total += (DWORD)length;
  }
  char fmt[64], line[200], shortDest[80];
  InsString(INSSTR_COPYTO, fmt, sizeof fmt);
  ShortenForLine(destDir, shortDest, sizeof shortDest);
  std::snprintf(line, sizeof line, "Copying ");
  size_t n = std::strlen(line);
  // The text from the resources serves as the format, so it must take exactly two strings, the
  // file name and then the directory.
  std::snprintf(line + n, sizeof line - n, fmt[0] ? fmt : "%s to %s...", part, shortDest);
  InsProgressText(line);
  int ok = package ? CopyPackage(&s, t, target, head) : CopyPlain(&s, t, target);
  // The handle is already closed when opening a further part failed in the middle of the copy.
  if (s.h != HFILE_ERROR && s.h >= 0)
    LZClose(s.h);
  // Must come before the close, since it works on the open handle. The date is that of the part
  // opened last.
  if (ok)
    DosSetFileTime(t, s.date, s.time);
  _lclose(t);
  if (ok)
    InsLog("  Write file OK.\r\n");
  Ins.lastResult = ok;
  return ok;
}

namespace {

int CopySection(int index, const char *dest) {
  InsSection *sec = INS_AT(Ins.sections, InsSection, index);
  // A declared size is an estimate counted in units of 1000 bytes. With 0, sumTotal makes each
  // file add its own length when it is opened, so the total grows during the copy.
  Ins.total = (DWORD)sec->sizeKb * 1000;
  Ins.sumTotal = sec->sizeKb == 0;
  char title[128] = "", caption[160] = "";
  if (sec->title) {
    PoolValue(sec->title, title, sizeof title);
    char fmt[64];
    InsString(INSSTR_COPYING, fmt, sizeof fmt);
    if (Ins.main) {
      GetWindowText(Ins.main, caption, sizeof caption);
      char text[200];
      std::snprintf(text, sizeof text, fmt[0] ? fmt : "Copying %s...", title);
      SetWindowText(Ins.main, text);
    }
  }
  char dir[128];
  PoolValue(sec->dir, dir, sizeof dir);
  int ok = 1;
  // A section's files are neighbours in the file table, from first to last. An empty section has
  // -1 and copies nothing, and the first failure ends the loop.
  for (int f = sec->first; ok && f >= 0 && f <= sec->last && f < Ins.files.count; ++f) {
    char src[128], rel[260];
    PoolValue(INS_AT(Ins.files, InsFile, f)->source, src, sizeof src);
    // Joined without a separator, so the section's directory has to bring its own trailing
    // backslash.
    std::snprintf(rel, sizeof rel, "%s%s", dir, src);
    ok = InsCopyFile(rel, TRUE, f, dest);
  }
  Ins.sumTotal = FALSE;
  if (ok)
    InsSetProgress(100);
  if (sec->title && Ins.main)
    SetWindowText(Ins.main, caption);
  return ok;
}

} // namespace

// Reads source, joining word, destination and billboard labels, checks them all before any copying
// starts, and then copies a section, a declared file or a plain path.
int InsCopy(void) {
  int kind = InsReadToken(TM_REQ | TM_VALUE);
  if (kind == TK_ERROR)
    return 0;
  char source[128], raw[128], dest[260];
  std::strcpy(source, Ins.tok);
  std::strcpy(raw, Ins.raw);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_VALUE) == TK_ERROR)
    return 0;
  // Without a destination, the files go to the start directory.
  std::snprintf(dest, sizeof dest, "%s", Ins.tok[0] ? Ins.tok : InsVarValue(VAR_STARTDIR));
  InsAddSlash(dest, sizeof dest);
  Ins.billCount = Ins.billNext = 0;
  for (;;) {
    int k = InsReadToken(TM_RAW);
    if (k == TK_ERROR)
      return 0;
    if (k == TK_END)
      break;
    BOOL known = FALSE;
    for (int i = 0; i < Ins.labels.count && !known; ++i)
      known = std::strcmp(InsPoolText(INS_AT(Ins.labels, InsLabel, i)->offset), Ins.raw) == 0;
    if (!known)
      return Fail(INSERR_LABEL);
    // Labels beyond INS_MAXBILL are still checked for existence but not shown.
    if (Ins.billCount < INS_MAXBILL)
      lstrcpyn(Ins.billboards[Ins.billCount++], Ins.raw, 32);
  }
  int section = kind == TK_WORD ? InsFindSection(raw) : -1;
  int fileRec = kind == TK_WORD && section < 0 ? InsFindFileRec(raw) : -1;
  // A record below declBase lies before the current set of declarations and cannot be copied, even
  // though the search by name finds it.
  if ((section >= 0 && section < Ins.declBase[2]) || (fileRec >= 0 && fileRec < Ins.declBase[1]))
    return Fail(INSERR_DISK);
  if (kind != TK_TEXT && section < 0 && fileRec < 0 && !source[0])
    return Fail(INSERR_EMPTY);
  // The style chosen here and any billboard may change the font settings, so they are saved and
  // put back after the copy, whether or not it succeeded.
  int font = Ins.fontHeight, face = Ins.fontFace, style = Ins.fontStyle, para = Ins.paraStyle;
  InsRunStatement("SELECT STYLE PARA3");
  Ins.copying = TRUE;
  Ins.done = Ins.total = 0;
  // -1 equals no percentage, so the first block updates the bar even at 0.
  Ins.lastPercent = -1;
  InsSetProgress(0);
  int ok;
  if (section >= 0) {
    ok = CopySection(section, dest);
  } else if (fileRec >= 0) {
    char src[128];
    PoolValue(INS_AT(Ins.files, InsFile, fileRec)->source, src, sizeof src);
    ok = InsCopyFile(src, TRUE, fileRec, dest);
  } else {
    ok = InsCopyFile(source, FALSE, -1, dest);
  }
  Ins.copying = FALSE;
  InsSetProgress(-1);
  InsProgressText("");
  Ins.fontHeight = font;
  Ins.fontFace = face;
  Ins.fontStyle = style;
  Ins.paraStyle = para;
  return ok && !Ins.ended;
}

/* Declarations. */

int InsDeclare(const char *name, const char *word) {
  if (std::strcmp(word, "DISK") == 0) {
    char *end = nullptr;
    // Base 0 accepts "0x10" as 16 and "010" as 8. The whole name must be a number, so "1A" is
    // refused.
    long n = std::strtol(name, &end, 0);
    if (!name[0] || *end)
      return Fail(INSERR_VALUE);
    WORD label = TokenOffset();
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return 0;
    InsDisk *d = (InsDisk *)InsTableAdd(&Ins.disks);
    if (!d)
      return 0;
    d->label = label;
    d->number = (WORD)n;
    return 1;
  }
  if (std::strcmp(word, "SECTION") == 0) {
    // COPY and DELETE look a word up among sections and files alike, so one name must not stand
    // for both.
    if (InsFindFileRec(name) >= 0)
      return Fail(INSERR_SECTFILE);
    int index = InsFindSection(name);
    // A section found among the current declarations is declared anew in its own record. One not
    // found (-1) or found below the base gets a new record.
    if (index < Ins.declBase[2]) {
      InsSection *s = (InsSection *)InsTableAdd(&Ins.sections);
      if (!s)
        return 0;
      index = Ins.sections.count - 1;
    }
    InsSection *s = INS_AT(Ins.sections, InsSection, index);
    std::snprintf(s->name, sizeof s->name, "%s", name);
    s->dir = s->title = 0;
    s->sizeKb = 0;
    // Emptied also when a section is declared again, so it starts without its former files; -1
    // keeps the loops over them from starting.
    s->first = -1;
    s->last = -1;
    WORD at = TokenOffset();
    int kind = InsReadToken(TM_VALUE);
    if (kind == TK_ERROR)
      return 0;
    // Order is directory, size, title, and each may be left out, but a directory must be followed
    // by a size.
    if (kind == TK_TEXT || kind == TK_WORD) {
      s->dir = at;
      if (InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
        return 0;
      kind = TK_NUMBER;
    }
    if (kind == TK_NUMBER) {
      s->sizeKb = (WORD)Ins.tokNum;
      at = TokenOffset();
      kind = InsReadToken(TM_VALUE);
      if (kind == TK_ERROR)
        return 0;
      if (kind != TK_END)
        s->title = at;
    }
    // Stored one higher than the index, so that 0 can mean no open section.
    Ins.sectionOpen = index + 1;
    return 1;
  }
  /* FILE: name FILE source disk [last-disk] [0xsize | text size]. */
  WORD source = TokenOffset();
  if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR || InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
    return 0;
  InsFile *f = (InsFile *)InsTableAdd(&Ins.files);
  if (!f)
    return 0;
  std::snprintf(f->name, sizeof f->name, "%s", name);
  f->source = source;
  f->firstDisk = f->lastDisk = (BYTE)Ins.tokNum;
  for (;;) {
    WORD at = TokenOffset();
    int kind = InsReadToken(TM_VALUE);
    if (kind == TK_ERROR)
      return 0;
    if (kind == TK_END)
      break;
    // The "0x" prefix alone tells a size from a disk: "0x1F4" sets number to 500, while "2" sets
    // the last disk.
    if (kind == TK_NUMBER && (Ins.raw[1] == 'x' || Ins.raw[1] == 'X'))
      f->number = (WORD)Ins.tokNum;
    else if (kind == TK_NUMBER)
      f->lastDisk = (BYTE)Ins.tokNum;
    else {
      f->extra = at;
      if (InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
        return 0;
      f->number = (WORD)Ins.tokNum;
    }
  }
  if (f->lastDisk < f->firstDisk)
    return Fail(INSERR_LASTDISK);
  int index = Ins.files.count - 1;
  // The first file sets both ends of the section's range and each later one moves last, which
  // relies on files being appended to the table one after another.
  if (Ins.sectionOpen) {
    InsSection *s = INS_AT(Ins.sections, InsSection, Ins.sectionOpen - 1);
    if (s->first < 0)
      s->first = (short)index;
    s->last = (short)index;
  }
  Ins.currentFile = index;
  return 1;
}

int InsFileCommand(void) {
  if (!Ins.sectionOpen)
    return Fail(INSERR_FILEOUTSIDE);
  return InsDeclare("", "FILE");
}

int InsEndSec(void) {
  if (!Ins.sectionOpen)
    return Fail(INSERR_ENDSEC);
  // Becomes -1 when the section had no files.
  Ins.currentFile = INS_AT(Ins.sections, InsSection, Ins.sectionOpen - 1)->last;
  Ins.sectionOpen = 0;
  return 1;
}

/* The disk prompt: 0 cancelled, 1 ready, 2 skipped. */
int InsDiskPrompt(int disk, const char *label, BOOL skippable) {
  char text[128];
  if (!label) {
    int found = -1;
    // The search does not stop at a match, so the latest declaration of a disk number wins, and
    // disks below declBase[0] are ignored.
    for (int i = Ins.declBase[0]; i < Ins.disks.count; ++i)
      if (INS_AT(Ins.disks, InsDisk, i)->number == disk)
        found = i;
    if (found < 0) {
      char which[16];
      std::snprintf(which, sizeof which, "#%d", disk);
      return ErrReport(Ins.main, ERRK_SOURCE, TRUE, INSERR_DISK, "DISK", which);
    }
    PoolValue(INS_AT(Ins.disks, InsDisk, found)->label, text, sizeof text);
    label = text;
  }
  if (!Ins.main)
    return 0;
  char fmt[96], line[256];
  InsString(INSSTR_INSERTDISK, fmt, sizeof fmt);
  // The format must take a character, a character, a string and a character, in that order.
  std::snprintf(line, sizeof line, fmt, '`', '`', label, '`');
  InsProgressText("");
  InsRunStatement("DISPLAY \"%s\"", line);
  InsRunStatement("INQUIRE STRING INTO SRCDIR AS DIRECTORY");
  if (skippable)
    InsRunStatement("PAUSE TWOBUTTON \"%s\" \"%s\" INTO yesno", Ins.okText, Ins.skipText);
  else
    InsShowButtons(IDOK);
  MessageBeep(0);
  int button = 0;
  Ins.waiting = TRUE;
  // Cleared before the loop, as a button left from an earlier prompt would end the wait at once.
  InsPromptButton = 0;
  WORD keptRuns = Ins.runs.count;
  MSG msg;
  // Waits inside this call until a button is pressed or the run ends. IsDialogMessage takes the
  // keys that move between controls; other messages go the usual way.
  while (!InsPromptButton && !Ins.ended && GetMessage(&msg, 0, 0, 0)) {
    if (!IsDialogMessage(Ins.main, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  button = InsPromptButton;
  Ins.waiting = FALSE;
  if (Ins.ended || button == IDCANCEL)
    return 0;
  // Skipping leaves SRCDIR and the current disk as they were.
  if (button == IDNO) {
    InsDestroyControls();
    InsShowButtons(0);
    Ins.runs.count = keptRuns;
    InvalidateRect(Ins.main, nullptr, TRUE);
    return 2;
  }
  char dir[128] = "";
  // Has to be read before InsDestroyControls removes the field the user typed in.
  if (Ins.controlCount)
    GetWindowText(Ins.controls[0].wnd, dir, sizeof dir);
  size_t n = std::strlen(dir);
  // "A:\DISK2" becomes "A:\DISK2\", so that SourcePath can join a name directly. "A:" stays as it
  // is, and the length test leaves room for the added character.
  if (n && dir[n - 1] != ':' && dir[n - 1] != '\\' && n + 1 < sizeof dir)
    std::strcat(dir, "\\");
  InsSetVar(VAR_SRCDIR, dir);
  InsDestroyControls();
  InsShowButtons(0);
  Ins.runs.count = keptRuns;
  InvalidateRect(Ins.main, nullptr, TRUE);
  Ins.previousDisk = Ins.currentDisk;
  // A negative number marks a prompt that stands for no numbered disk, so the current one is kept.
  if (disk >= 0)
    Ins.currentDisk = disk;
  return 1;
}
