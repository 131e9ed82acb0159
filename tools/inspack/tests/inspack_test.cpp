/* inspack's packages: the header as the installer reads it, blocks stored
 * or LZW-encoded as they shrink, and every LZW block decoded by libtiff
 * (through Pillow) as a TIFF strip back to its part of the file. */
#include "inspack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// Tests the package writer both through its functions and by running the inspack program in a
// shell. The first test walks a package as a reader would, from the counts to the size table to
// the blocks, and joins the decoded blocks to compare them with the input. Encoded blocks pass
// through DecodeByLibtiff, which wraps each in a TIFF for Python to read. Scratch files go to one
// directory under LUMIVEX_HOME, which must be set; strip.tif and strip.raw are rewritten for each
// block.
unsigned Word(const std::string &b, size_t at) {
  return (unsigned char)b[at] | (unsigned)(unsigned char)b[at + 1] << 8;
}

std::string Dir() {
  std::string d = std::string(std::getenv("LUMIVEX_HOME")) + "/inspack";
  std::filesystem::create_directories(d);
  return d;
}

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put16(std::string *b, unsigned v) {
  *b += (char)(v & 0xFF);
  *b += (char)(v >> 8);
}
void Put32(std::string *b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

/* One LZW block as the only strip of a one-row 8-bit gray TIFF, read back
 * by Pillow (through libtiff) as raw gray bytes. */
std::string DecodeByLibtiff(const std::string &block, size_t width) {
  // TIFF wants its tags in ascending order. 259 = 5 selects LZW, and 273 is the strip's offset: 8
  // bytes of header, 2 of entry count, 9 entries of 12 and 4 for the next directory make 122.
  // Adding a tag moves it by 12.
  const unsigned tags[][2] = {{256, (unsigned)width}, {257, 1}, {258, 8}, {259, 5}, {262, 1},
                              {273, 122},             {277, 1}, {278, 1}, {279, (unsigned)block.size()}};
  std::string t = "II*";
  t += '\0';
  Put32(&t, 8);
  Put16(&t, 9);
  for (const auto &tag : tags) {
    Put16(&t, tag[0]);
    Put16(&t, 4); /* LONG */
    Put32(&t, 1);
    // A single LONG fits the entry's 4-byte value field, so the value stands here instead of an
    // offset.
    Put32(&t, tag[1]);
  }
  Put32(&t, 0);
  t += block;
  std::string dir = Dir();
  // The temporary stream closes at the end of the statement, so the file is complete before Python
  // opens it.
  std::ofstream(dir + "/strip.tif", std::ios::binary) << t;
  std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                    "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).tobytes())\" '" +
                    dir + "/strip.tif' '" + dir + "/strip.raw'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "the test needs Pillow (python3-pil)";
  return Slurp(dir + "/strip.raw");
}

std::string Data(size_t n, bool random) {
  std::string s(n, '\0');
  // Seeding with the size gives the same bytes on every run.
  std::mt19937 rng((unsigned)n);
  // The text repeats every 17 characters and moves up by 0, 1 or 2 character codes from one
  // 5000-byte stretch to the next, so it shrinks well; the random bytes are there to stay raw.
  for (size_t i = 0; i < n; ++i)
    s[i] = random ? (char)rng() : (char)("Lumivex installs "[i % 17] + (i / 5000) % 3);
  return s;
}

TEST(InsPack, BlocksDecodeToTheFile) {
  const struct {
    size_t size;
    bool random;
    const char *stored;
    size_t lzwBlocks; /* how many blocks shrink */
  } cases[] = {
      {70000, false, "app.exe", 5}, {70000, false, "", 5}, {16384, false, "", 1}, {16384, true, "", 0},
      {40000, true, "", 0},         {1, false, "", 0},     {0, false, "", 0},
  };
  for (const auto &c : cases) {
    std::string data = Data(c.size, c.random), pkg;
    ASSERT_TRUE(InsPackBytes(data, c.stored, &pkg));
    ASSERT_EQ(std::string(pkg.c_str()), "KORVA_ CORP.");
    // Offset of the block count: 24 without a stored name, 24 + 16 = 40 with one.
    size_t h = 24;
    if (*c.stored) {
      EXPECT_EQ(std::string(pkg.c_str() + 24), c.stored);
      h = 40;
    }
    size_t count = Word(pkg, h), last = Word(pkg, h + 2);
    ASSERT_EQ(count, c.size ? (c.size + 16383) / 16384 : 1) << c.size;
    EXPECT_EQ(last, c.size - (count - 1) * 16384) << c.size;
    size_t at = h + 4 + 2 * count, lzw = 0;
    std::string back;
    for (size_t i = 0; i < count; ++i) {
      // full is the block's decoded size, the value that tells an encoded block from a raw one.
      size_t stored = Word(pkg, h + 4 + 2 * i), full = i + 1 < count ? 16384 : last;
      ASSERT_LE(at + stored, pkg.size());
      std::string block = pkg.substr(at, stored);
      if (stored < full) {
        ++lzw;
        // Codes start 9 bits wide, high bit first, so the clear code 256 (1 0000 0000) puts 0x80
        // in the first byte.
        EXPECT_EQ((unsigned char)block[0], 0x80) << "a clear code first";
        back += DecodeByLibtiff(block, full);
      } else {
        EXPECT_EQ(stored, full);
        back += block;
      }
      at += stored;
    }
    // The blocks must end exactly where the package does, with nothing after them.
    EXPECT_EQ(at, pkg.size());
    EXPECT_EQ(lzw, c.lzwBlocks) << c.size;
    EXPECT_TRUE(back == data) << c.size;
  }
}

TEST(InsPack, StoredNamesAndTheCommandLine) {
  // The long names probe the limit: a123456789ab.exe has 16 characters and leaves no room for the
  // zero, a12345678ab.exe has 15 and fits.
  const struct {
    const char *package, *stored;
    bool ok;
  } names[] = {
      {"app.ex~", "app.exe", true},   {"APP.EX~", "app.exe", true},  {"app.ex~", "apq.exe", false},
      {"app.ex~", "app.exex", false}, {"a123456789ab.ex~", "a123456789ab.exe", false},
      {"a12345678ab.ex~", "a12345678ab.exe", true},
  };
  for (const auto &n : names)
    EXPECT_EQ(InsPackNameProblem(n.package, n.stored).empty(), n.ok) << n.package << " " << n.stored;

  std::string dir = Dir();
  std::ofstream(dir + "/app.exe", std::ios::binary) << Data(70000, false);
  const struct {
    std::string args;
    int code;
  } runs[] = {
      {"'" + dir + "/app.exe' '" + dir + "/app.ex~' --stored app.exe", 0},
      {"'" + dir + "/app.exe' '" + dir + "/help.hl~'", 0},
      {"'" + dir + "/app.exe' '" + dir + "/app.ex~' --stored other.exe", 1},
      {"'" + dir + "/missing' '" + dir + "/x.ex~'", 1},
      {"'" + dir + "/app.exe'", 2},
      {"--bogus a b", 2},
  };
  // The third run names the same app.ex~ as the first but must fail on its stored name before the
  // output is opened, since the comparison at the end reads the first run's package.
  for (const auto &r : runs) {
    int rc = std::system((std::string(INSPACK) + " " + r.args + " 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), r.code) << r.args;
  }
  std::string pkg;
  ASSERT_TRUE(InsPackBytes(Data(70000, false), "app.exe", &pkg));
  EXPECT_TRUE(Slurp(dir + "/app.ex~") == pkg);
}

} // namespace
