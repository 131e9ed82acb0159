/* The expand library against the COMPRESS format's independent tools
 * (mscompress writes the files, msexpand expands them) and a file made by
 * hand: reading, seeking, copying, expanded names, cut and damaged data. */
#include "scratchdir.h"

#include <lzexpand.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

// Checks opening, reading, seeking, copying and name expansion on files that each test puts in its
// own ScratchDir. Payload makes the contents, Compress packs them into a second file with an
// underscore added to the name, and Open with ReadAll brings them back through the library. The
// result is compared with the payload or with what msexpand writes. The constant here is a packed
// file that needs no compressor; the error and name tests change single header bytes of it.
const std::string kHandMade("SZDD\x88\xF0\x27\x33" "AX\x08\x00\x00\x00" "\x0F" "ABCD\xF0\xF1", 21);

/* Compresses host path with mscompress; answers the compressed file's path. */
std::string Compress(const std::string &host) {
  std::string cmd = "mscompress '" + host + "' >/dev/null 2>&1";
  // EXPECT and not ASSERT: the fatal macros return without a value, so they do not compile in a
  // function that answers a string.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "the test needs mscompress (Debian package mscompress)";
  return host + "_";
}

// The generator is seeded from size and kind, so a case gets the same bytes on every run. Kind 0
// is random, kind 1 repeats an 11-character pattern, and any other kind gives runs of seven:
// indexes 0 to 6 are blanks, 7 to 13 are '!', 14 to 20 are '"', then blanks again.
std::string Payload(size_t n, int kind) {
  std::string s(n, '\0');
  std::mt19937 rng((unsigned)n + kind);
  for (size_t i = 0; i < n; ++i)
    s[i] = kind == 0 ? (char)rng() : kind == 1 ? "abcabcabd  "[i % 11] : (char)(' ' + (i / 7) % 3);
  return s;
}

std::string ReadAll(HFILE hf, int chunk) {
  std::string out;
  std::string buf(chunk, '\0');
  for (;;) {
    int n = LZRead(hf, buf.data(), chunk);
    EXPECT_GE(n, 0);
    // An error ends the loop just as the end of the file does; the check above has then already
    // failed the test.
    if (n <= 0)
      return out;
    out.append(buf, 0, n);
  }
}

HFILE Open(const ScratchDir &d, const std::string &rel) {
  OFSTRUCT of;
  return LZOpenFile(d.Dos(rel).c_str(), &of, OF_READ);
}

} // namespace

TEST(LzExpand, HandMadeFileExpands) {
  ScratchDir d;
  d.Write("hand.tx_", kHandMade);
  HFILE hf = Open(d, "hand.tx_");
  ASSERT_GE(hf, 0);
  // The flag byte 0F announces four literals, ABCD, and then a pair. F0 F1 stands for window
  // position FF0, where the first literal went, and length 1 + 3 = 4, so ABCD is copied once more.
  // Reads of 3 return 3, 3, 2 and 0 bytes, which makes one read stop in the middle of the pair.
  EXPECT_EQ(ReadAll(hf, 3), "ABCDABCD");
  LZClose(hf);
  std::string cmd = "cd '" + d.host + "' && msexpand hand.tx_ >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "the test needs msexpand (Debian package mscompress)";
  EXPECT_EQ(d.Read("hand.tx"), "ABCDABCD");
}

/* Random bytes (no matches), repeats that reach across the window's end, and
 * runs of blanks that match the window's initial contents. (mscompress
 * writes files under 16 bytes wrongly; the hand-made file covers those.) */
TEST(LzExpand, ReadsWhatMscompressWrote) {
  ScratchDir d;
  struct Case {
    size_t size;
    int kind;
  } cases[] = {{16, 0}, {17, 1}, {5000, 0}, {70000, 1}, {100000, 2}, {40000, 0}};
  for (const Case &c : cases) {
    std::string name = "f" + std::to_string(c.size) + "k" + std::to_string(c.kind);
    std::string data = Payload(c.size, c.kind);
    d.Write(name, data);
    Compress(d.Host(name));
    HFILE hf = Open(d, name + "_");
    ASSERT_GE(hf, 0) << name;
    // Comparing to true keeps a failure from printing up to 100000 bytes.
    EXPECT_EQ(ReadAll(hf, 16384) == data, true) << name;
    EXPECT_EQ(LZSeek(hf, 0, 2), (LONG)c.size) << name;
    LZClose(hf);
  }
}

TEST(LzExpand, SeeksForwardAndBackInExpandedAndPlainFiles) {
  ScratchDir d;
  std::string data = Payload(30000, 1) + Payload(30000, 0);
  d.Write("big", data);
  d.Write("plain", data);
  Compress(d.Host("big"));
  for (const char *name : {"big_", "plain"}) {
    HFILE hf = Open(d, name);
    ASSERT_GE(hf, 0);
    struct Step {
      LONG offset;
      int origin;
      int count;
    } steps[] = {{50000, 0, 100}, {10, 0, 5000}, {-4000, 1, 1}, {-10, 2, 100}, {0, 0, 60000}};
    // The steps leave the position at 50100, 5010, 1011, 60000 and 60000. The third seeks from
    // 5010 back to 1010, and the fourth starts at 59990, so only 10 of its 100 bytes are there to
    // read.
    for (const Step &s : steps) {
      LONG at = LZSeek(hf, s.offset, s.origin);
      ASSERT_GE(at, 0) << name;
      std::string buf(s.count, '\0');
      int n = LZRead(hf, buf.data(), s.count);
      size_t want = std::min<size_t>(s.count, data.size() - at);
      ASSERT_EQ(n, (int)want) << name << " at " << at;
      EXPECT_EQ(buf.substr(0, n) == data.substr(at, want), true) << name << " at " << at;
      EXPECT_EQ(LZSeek(hf, 0, 1), at + n) << name;
    }
    LZClose(hf);
  }
  HFILE hf = Open(d, "big_");
  EXPECT_EQ(LZSeek(hf, 1, 2), LZERROR_BADVALUE);
  EXPECT_EQ(LZSeek(hf, -1, 0), LZERROR_BADVALUE);
  LZClose(hf);
}

/* A cut anywhere, a length that claims more or less than the data holds, and
 * a method other than "A" are refused; a file too short for the signature is
 * plain. */
TEST(LzExpand, CutAndWrongFilesAreReadErrors) {
  ScratchDir d;
  d.Write("src", Payload(9000, 1));
  // Compress answers a host path, while Read takes a name relative to the directory, so the
  // directory and its slash are cut off.
  std::string good = d.Read(Compress(d.Host("src")).substr(d.host.size() + 1));
  std::string longer = kHandMade, shorter = kHandMade, other = kHandMade;
  // Byte 10 is the lowest byte of the expanded length, which is 8 in the good file; byte 8 names
  // the method.
  longer[10] = 9;
  shorter[10] = 7;
  other[8] = 'B';
  struct Case {
    std::string bytes;
    int result;
  } cases[] = {
      {good.substr(0, good.size() - 1), LZERROR_READ},
      {good.substr(0, good.size() / 2), LZERROR_READ},
      {good.substr(0, 15), LZERROR_READ},
      {kHandMade.substr(0, 20), LZERROR_READ}, /* a pair cut after its first byte */
      {kHandMade.substr(0, 12), LZERROR_READ}, /* signature, but no whole header */
      {longer, LZERROR_READ},
      {shorter, LZERROR_READ},
      {good + "x", LZERROR_READ},
      {other, LZERROR_UNKNOWNALG},
      {kHandMade.substr(0, 5), 5},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    d.Write("cut", cases[i].bytes);
    OFSTRUCT of;
    HFILE hf = LZOpenFile(d.Dos("cut").c_str(), &of, OF_READ);
    // The expected code may come from the open or from the first read: a negative handle stays in
    // r as the result.
    int r = hf;
    if (hf >= 0) {
      std::string buf(20000, '\0');
      r = LZRead(hf, buf.data(), (int)buf.size());
      HFILE out = _lcreat(d.Dos("out").c_str(), 0);
      LZSeek(hf, 0, 0);
      LONG copied = LZCopy(hf, out);
      _lclose(out);
      EXPECT_EQ(copied < 0 ? copied : (LONG)r, (LONG)r) << "case " << i;
      LZClose(hf);
    }
    EXPECT_EQ(r, cases[i].result) << "case " << i;
  }
}

TEST(LzExpand, CopyWritesTheExpandedFileAsMsexpandDoes) {
  ScratchDir d;
  std::string data = Payload(50000, 1) + Payload(3000, 0);
  d.Write("app.exe", data);
  Compress(d.Host("app.exe"));
  OFSTRUCT of;
  HFILE in = LZOpenFile(d.Dos("app.exe_").c_str(), &of, OF_READ);
  HFILE out = _lcreat(d.Dos("copy").c_str(), 0);
  ASSERT_GE(in, 0);
  EXPECT_EQ(LZCopy(in, out), (LONG)data.size());
  LZClose(in);
  _lclose(out);
  // The original must go first, or the comparison with app.exe below could pass on the old file
  // without msexpand having written anything.
  std::filesystem::remove(d.Host("app.exe"));
  std::string cmd = "cd '" + d.host + "' && msexpand app.exe_ >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "the test needs msexpand (Debian package mscompress)";
  EXPECT_EQ(d.Read("copy") == d.Read("app.exe"), true);
  EXPECT_EQ(d.Read("copy") == data, true);

  in = LZOpenFile(d.Dos("app.exe").c_str(), &of, OF_READ);
  // app.exe is now msexpand's plain output, so this copy takes the path for files that are not
  // compressed.
  out = _lcreat(d.Dos("plain").c_str(), 0);
  EXPECT_EQ(LZCopy(in, out), (LONG)data.size());
  LZClose(in);
  _lclose(out);
  EXPECT_EQ(d.Read("plain") == data, true);
  // Both handles are closed by now, and the error expected is the one for the output handle.
  EXPECT_EQ(LZCopy(in, out), LZERROR_BADOUTHANDLE);
}

TEST(LzExpand, ExpandedNames) {
  ScratchDir d;
  std::string upper = kHandMade, lower = kHandMade, none = kHandMade;
  // Byte 9 holds the character that replaces the underscore. A stored 'L' must come out as 'l' in
  // tools.dll, following the case of the name, and a zero leaves the name as it is.
  upper[9] = 'T';
  none[9] = 0;
  lower[9] = 'L';
  d.Write("README.TX_", upper);
  d.Write("tools.dl_", lower);
  d.Write("plain.dl_", "not compressed");
  d.Write("none.dl_", none);
  d.Write("noext_", upper);
  struct Case {
    const char *name, *expanded;
  } cases[] = {
      {"README.TX_", "README.TXT"},
      {"tools.dl_", "tools.dll"},
      {"plain.dl_", "plain.dl_"},
      {"none.dl_", "none.dl_"},
      {"noext_", "noext_"},
  };
  for (const Case &c : cases) {
    char buf[260];
    EXPECT_EQ(GetExpandedName(d.Dos(c.name).c_str(), buf), TRUE) << c.name;
    EXPECT_EQ(std::string(buf), d.Dos(c.expanded));
  }
  char buf[260];
  EXPECT_LT(GetExpandedName(d.Dos("missing.tx_").c_str(), buf), 0);
}
