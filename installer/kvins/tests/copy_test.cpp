/* Copying: the LZW decoder against strips that libtiff wrote and against
 * damaged streams, packages written by inspack with and without a stored
 * name and with stored blocks, damaged packages, expand-format files by
 * mscompress checked with msexpand, the target's file part, and the
 * progress with its billboards. */
#include "insfixture.h"

#include <memory>
#include <random>

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string Random(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char &c : s)
    c = (char)(g() & 255);
  return s;
}

/* A bit writer for hand-made LZW streams, most significant bit first. */
std::string Codes(const std::vector<std::pair<int, int>> &codes) {
  // The codes 256 and 65 at nine bits each are 100000000 001000001, which is written as 0x80, 0x10
  // and, with the last two bits filled up by zeros, 0x40.
  std::string out;
  unsigned long long acc = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    // Bits already written are never masked out of the accumulator; "bits" counts those still
    // pending, at most seven between codes.
    acc = (acc << width) | (unsigned)code;
    bits += width;
    while (bits >= 8) {
      out.push_back((char)((acc >> (bits - 8)) & 255));
      bits -= 8;
    }
  }
  if (bits)
    out.push_back((char)((acc << (8 - bits)) & 255));
  return out;
}

/* Decodes into a buffer of exactly outLen bytes, so that the sanitizers
 * see any write past it. */
int Decode(const std::string &in, std::string *out, int outLen) {
  std::unique_ptr<BYTE[]> buf(new BYTE[(size_t)outLen]);
  int r = InsLzwDecode((const BYTE *)in.data(), (int)in.size(), buf.get(), outLen);
  // The whole buffer is handed back whatever the result; the tests compare it only after a result
  // of 1.
  out->assign((const char *)buf.get(), (size_t)outLen);
  return r;
}

// One picture is written twice, packed and plain, with 16 rows to a strip in both, so strip k of
// one must decode to strip k of the other. Its 200 rows make 13 strips, the last with 8 rows.
TEST_F(InsTest, LzwDecodesTheStripsLibtiffWrites) {
  ASSERT_TRUE(HaveTool("tiffcp")) << "tiffcp (libtiff-tools) is needed";
  ASSERT_EQ(Tool("/usr/bin/convert -size 300x200 plasma:fractal -depth 8 -type TrueColor " + dir + "in.tif"), 0);
  ASSERT_EQ(Tool("tiffcp -c lzw -r 16 " + dir + "in.tif " + dir + "lzw.tif"), 0);
  ASSERT_EQ(Tool("tiffcp -c none -r 16 " + dir + "in.tif " + dir + "raw.tif"), 0);
  /* The strips of a little-endian TIFF: offsets (273) and counts (279). */
  auto strips = [](const std::string &t) {
    // The cast to unsigned char keeps bytes above 127 from being extended as negative numbers.
    auto u16 = [&](size_t at) { return (unsigned)(unsigned char)t[at] | ((unsigned)(unsigned char)t[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    // Byte 4 of a TIFF holds the offset of its directory: a 16-bit number of entries, then entries
    // of 12 bytes each.
    size_t ifd = u32(4);
    std::vector<unsigned> offsets, counts;
    for (unsigned i = 0, n = u16(ifd); i < n; ++i) {
      size_t e = ifd + 2 + 12 * i;
      unsigned tag = u16(e), type = u16(e + 2), count = u32(e + 4);
      if (tag != 273 && tag != 279)
        continue;
      std::vector<unsigned> &v = tag == 273 ? offsets : counts;
      // A single value is stored in the entry itself at byte 8; for a longer list that field holds
      // the list's offset in the file.
      size_t at = count == 1 ? e + 8 : u32(e + 8);
      // Type 3 is a list of 16-bit numbers; the other type expected for these tags has 32 bits.
      for (unsigned k = 0; k < count; ++k)
        v.push_back(type == 3 ? u16(at + 2 * k) : u32(at + 4 * k));
    }
    std::vector<std::string> out;
    for (size_t k = 0; k < offsets.size(); ++k)
      out.push_back(t.substr(offsets[k], counts[k]));
    return out;
  };
  std::vector<std::string> packed = strips(ReadFile(dir + "lzw.tif")), raw = strips(ReadFile(dir + "raw.tif"));
  ASSERT_EQ(packed.size(), raw.size());
  // Guards against a pass without work: if the reader found no strips in either file, the sizes
  // would agree and the loop would check nothing.
  ASSERT_GT(packed.size(), 5u);
  for (size_t k = 0; k < packed.size(); ++k) {
    std::string out;
    ASSERT_EQ(Decode(packed[k], &out, (int)raw[k].size()), 1) << "strip " << k;
    EXPECT_TRUE(out == raw[k]) << "strip " << k;
  }
}

// 256 clears the table, 257 ends the stream and 258 is the first free code. After 65 and 66, code
// 258 stands for "AB", which gives "ABAB". Sent directly after 65, 258 is not yet in the table and
// means the last string plus its own first character, "AA", which gives "AAA". Code 300 at that
// point is beyond the next free one and must be refused.
TEST_F(InsTest, LzwRefusesDamagedStreams) {
  const struct {
    const char *what;
    std::vector<std::pair<int, int>> codes;
    // outLen is the exact size the block must decode to: one byte more or less than the codes
    // produce is a refusal too.
    int outLen, result;
    const char *text;
  } cases[] = {
      {"a repeated pair", {{256, 9}, {65, 9}, {66, 9}, {258, 9}, {257, 9}}, 4, 1, "ABAB"},
      {"the string plus its first character", {{256, 9}, {65, 9}, {258, 9}, {257, 9}}, 3, 1, "AAA"},
      {"a code past the next free one", {{256, 9}, {65, 9}, {300, 9}, {257, 9}}, 2, -1, ""},
      {"a first code after a clear that is no byte", {{256, 9}, {258, 9}, {257, 9}}, 2, -1, ""},
      {"a first code after a later clear", {{256, 9}, {65, 9}, {256, 9}, {259, 9}, {257, 9}}, 3, -1, ""},
      {"output past the block", {{256, 9}, {65, 9}, {66, 9}, {257, 9}}, 1, -1, ""},
      {"a block decoding short", {{256, 9}, {65, 9}, {257, 9}}, 2, -1, ""},
      {"a stream cut before its end", {{256, 9}, {65, 9}}, 2, -1, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    EXPECT_EQ(Decode(Codes(c.codes), &out, c.outLen), c.result);
    if (c.result == 1) {
      EXPECT_EQ(out, c.text);
    }
  }
}

// Each source is built by an outside tool or written plain, then copied by its short name; the
// target's name and its content are both checked.
TEST_F(InsTest, PackagesPlainAndExpandFilesCopyToTheirExpandedNames) {
  ASSERT_TRUE(HaveTool("mscompress") && HaveTool("msexpand")) << "mscompress is needed (scripts/deps.sh)";
  std::filesystem::create_directories(dir + "dest");
  std::string text;
  // These lines come to 110,890 bytes, which is seven blocks of 16,384, the last one partly
  // filled.
  for (int i = 0; i < 4000; ++i)
    text += "line " + std::to_string(i) + " of the help text\r\n";
  // Two full blocks and one of 700 bytes. Random bytes do not shrink under LZW, which is what
  // brings stored blocks into the package.
  std::string random = Random(16384 * 2 + 700, 7);
  WriteFile(dir + "app.exe", text);
  WriteFile(dir + "noise.dat", random);
  WriteFile(dir + "readme.txt", "plain\r\n");
  WriteFile(dir + "tools.dll", text.substr(0, 20000));
  std::string bin = LV_BIN_DIR;
  ASSERT_EQ(Tool(bin + "/inspack " + dir + "app.exe " + dir + "setup.ex~ --stored setup.exe"), 0);
  // Packed without a stored name and from a file called app.exe, so the expected help.hlp can come
  // from neither.
  ASSERT_EQ(Tool(bin + "/inspack " + dir + "app.exe " + dir + "help.hl~"), 0);
  ASSERT_EQ(Tool(bin + "/inspack " + dir + "noise.dat " + dir + "noise.da~ --stored noise.dat"), 0);
  // Byte 9 of an expand-format file holds the character its shortened name lost. The dd step puts
  // "l" there without cutting the file, so that tools.dl_ can become tools.dll again.
  ASSERT_EQ(Tool("cd " + dir + " && mscompress tools.dll > /dev/null 2>&1 && printf l | dd of=tools.dll_ bs=1 seek=9 conv=notrunc status=none && mv tools.dll_ tools.dl_"), 0);
  std::string expanded;
  // Shows that the patched file still expands, so a failure further down lies in the installer's
  // own reading.
  ASSERT_EQ(Tool("msexpand < " + dir + "tools.dl_", &expanded), 0);
  ASSERT_EQ(expanded, text.substr(0, 20000));
  const struct {
    const char *source, *target;
    std::string content;
  } cases[] = {
      {"setup.ex~", "setup.exe", text},
      {"help.hl~", "help.hlp", text},
      {"noise.da~", "noise.dat", random},
      {"readme.txt", "readme.txt", "plain\r\n"},
      {"tools.dl_", "tools.dll", text.substr(0, 20000)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_EQ(InsCopyFile(c.source, FALSE, -1, (dos + "dest\\").c_str()), 1) << LastBox();
    EXPECT_TRUE(ReadFile(dir + "dest/" + c.target) == c.content);
  }
  EXPECT_TRUE(Boxes().empty()) << LastBox();
}

TEST_F(InsTest, DamagedPackagesAreReadFailures) {
  std::filesystem::create_directories(dir + "dest");
  // Builds a package header: the 13-byte mark with its ending zero, zeros up to byte 24, then
  // 16-bit numbers, low byte first: the number of blocks, the decoded size of the last block and
  // the packed size of each block.
  auto header = [](unsigned count, unsigned last, std::vector<unsigned> sizes) {
    std::string h("KORVA_ CORP.\0", 13);
    h.resize(24, '\0');
    auto w = [&](unsigned v) {
      h.push_back((char)(v & 255));
      h.push_back((char)(v >> 8));
    };
    w(count);
    w(last);
    for (unsigned s : sizes)
      w(s);
    return h;
  };
  // Decoded blocks are at most 16,384 bytes. A packed size of 20,000 exceeds that, 200 packed
  // bytes are too many for a block of 100, a last size of 16,385 is one too large, and a count of
  // 2 with data for one block runs out of file.
  const struct {
    const char *what;
    std::string file;
  } cases[] = {
      {"a block larger than the buffer", header(1, 100, {20000}) + std::string(20000, 'x')},
      {"a block larger than it decodes to", header(1, 100, {200}) + std::string(200, 'x')},
      {"a last size past a block", header(1, 16385, {100}) + std::string(100, 'x')},
      {"more blocks than the file holds", header(2, 100, {16384, 100}) + std::string(16384, 'x')},
      {"a block that decodes short", header(1, 100, {5}) + Codes({{256, 9}, {65, 9}, {257, 9}})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case ends in a fatal error, so the boxes and the ended flag are reset before the next
    // one.
    Boxes().clear();
    Ins.ended = FALSE;
    WriteFile(dir + "bad.ex~", c.file);
    EXPECT_EQ(InsCopyFile("bad.ex~", FALSE, -1, (dos + "dest\\").c_str()), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    // The message shows the path in lower case. AnsiLower changes the text in place, so it works
    // on a copy of its own.
    std::string path = dos + "bad.ex~";
    AnsiLower(path.data());
    EXPECT_EQ(Boxes()[0], "Fatal error: Reading '" + path + "' failed");
  }
}

// Both kinds of slash and a drive's colon separate the file part. For "..", "." and an empty part
// the result is false, yet the part is still filled in, and the test checks both.
TEST_F(InsTest, TheTargetIsTheFilePartInTheDestinationOnly) {
  const struct {
    const char *name, *part;
    bool ok;
  } cases[] = {
      {"sub/../../x.txt", "x.txt", true}, {"A:\\DISK1\\setup.exe", "setup.exe", true}, {"C:x.dll", "x.dll", true},
      {"a\\..", "..", false},             {"b/.", ".", false},                        {"dir\\", "", false},
  };
  for (const auto &c : cases) {
    char part[64];
    EXPECT_EQ(InsFilePart(c.name, part, sizeof part), c.ok) << c.name;
    EXPECT_STREQ(part, c.part) << c.name;
  }
  /* A source read from SRCDIR through "sub/../../x.txt" lands in the
   * destination, not two levels above it. */
  std::filesystem::create_directories(dir + "a/disk1/sub");
  std::filesystem::create_directories(dir + "a/app");
  WriteFile(dir + "a/x.txt", "outside");
  // From a/disk1/ the name goes into sub and up two levels to a/, where x.txt was written. The
  // directory sub was made because the path passes through it.
  InsSetVar(VAR_SRCDIR, (dos + "a\\disk1\\").c_str());
  ASSERT_EQ(InsCopyFile("sub/../../x.txt", FALSE, -1, (dos + "a\\app\\").c_str()), 1) << LastBox();
  EXPECT_EQ(ReadFile(dir + "a/app/x.txt"), "outside");
  EXPECT_FALSE(std::filesystem::exists(dir + "x.txt"));
}

// Four files of equal size make each one a quarter of the section, so the three billboard routines
// are due after the first, second and third file.
TEST_F(InsTest, BillboardsRunAtAQuarterAHalfAndThreeQuarters) {
  std::filesystem::create_directories(dir + "dest");
  for (int i = 1; i <= 4; ++i)
    WriteFile(dir + "f" + std::to_string(i) + ".txt", std::string(1000, 'a' + i));
  const std::string d = dos + "dest\\";
  // GOTO end keeps the script from running on into the billboard routines, which are meant to be
  // entered from COPY and left by RETURN.
  std::string script = "1 DISK \"one\"\n"
                       "files SECTION 4\n"
                       "FILE \"f1.txt\" 1\nFILE \"f2.txt\" 1\nFILE \"f3.txt\" 1\nFILE \"f4.txt\" 1\n"
                       "ENDSEC\n"
                       "DEST = \"" + d + "\"\n"
                       "COPY files TO DEST b1 b2 b3\n"
                       "DONE = \"yes\"\n"
                       "GOTO end\n";
  // Each routine appends to SEEN the numbers of the files already in the destination, then a
  // comma, so SEEN records how far the copy was at each billboard.
  for (int b = 1; b <= 3; ++b) {
    script += "b" + std::to_string(b) + ":\n";
    for (int f = 1; f <= 4; ++f)
      script += "IF FILE \"" + d + "f" + std::to_string(f) + ".txt\" EXIST\nSEEN = SEEN + \"" + std::to_string(f) +
                "\"\nENDIF\n";
    script += "SEEN = SEEN + \",\"\nRETURN\n";
  }
  script += "end:\n";
  ASSERT_TRUE(Run(script));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  // The first routine saw file 1, the second files 1 and 2, the third files 1 to 3. A routine run
  // early, late or twice would change this text.
  EXPECT_EQ(Var("SEEN"), "1,12,123,");
  EXPECT_EQ(Var("DONE"), "yes");
  // The fourth file follows the last billboard, so its presence shows that copying went on after
  // the routines returned.
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(ReadFile(dir + "dest/f" + std::to_string(i) + ".txt"), std::string(1000, 'a' + i));
}

// Section size and file size are both zero, so a percentage worked out by plain division would
// divide by zero. DONE shows that the script got past COPY.
TEST_F(InsTest, ASectionOfNoSizeWithAnEmptyFirstFileShowsAHundredPercent) {
  std::filesystem::create_directories(dir + "dest");
  WriteFile(dir + "empty.txt", "");
  ASSERT_TRUE(Run("1 DISK \"one\"\nnone SECTION 0\nFILE \"empty.txt\" 1\nENDSEC\nDEST = \"" + dos +
                  "dest\\\"\nCOPY none TO DEST\nDONE = \"yes\"\n"));
  EXPECT_TRUE(Boxes().empty()) << LastBox();
  EXPECT_EQ(Var("DONE"), "yes");
  EXPECT_TRUE(std::filesystem::exists(dir + "dest/empty.txt"));
}

} // namespace

namespace {

/* Bad input never crashes: damaged scripts load or are refused, and
 * random LZW streams decode or are refused, always within their buffers. */
TEST_F(InsTest, RandomDamageIsRefusedOrReadWithinBounds) {
  ASSERT_TRUE(Compile("A = \"one\"\nlabel:\nIF A == \"one\" GOTO label\nDISPLAY \"x\"\n"));
  const std::string good = ReadFile(dir + "install.inf");
  // Fixed seeds here and in the streams below make a failing round repeatable.
  std::mt19937 g(44);
  for (int round = 0; round < 400; ++round) {
    std::string bad = good;
    // Changes one to four bytes. The first eight are left alone, so the damage falls on what comes
    // after them.
    for (int k = 0, n = 1 + (int)(g() % 4); k < n; ++k)
      bad[8 + g() % (bad.size() - 8)] = (char)(g() & 255);
    // About one round in four also cuts the file, at the earliest right after those eight bytes.
    if (g() % 4 == 0)
      bad.resize(8 + g() % (bad.size() - 8));
    Boxes().clear();
    if (ScriptLoadBuffer((const BYTE *)bad.data(), (long)bad.size(), "x")) {
      // For a damaged script that still loads, each line's text must start inside the pool and the
      // pool must end in a zero, so reading a line as a string stops within it.
      for (int i = 0; i < Ins.lines.count; ++i)
        ASSERT_LT(INS_AT(Ins.lines, InsLine, i)->offset, Ins.pool.count);
      ASSERT_EQ(Ins.pool.ptr[Ins.pool.count - 1], 0);
    } else {
      // A refusal has to be reported, and reported once.
      ASSERT_EQ(Boxes().size(), 1u);
    }
  }
  for (int round = 0; round < 2000; ++round) {
    std::string in = Random(1 + g() % 3000, (unsigned)round);
    in[0] = (char)0x80; /* the clear code first, as every block begins */
    // 256 in nine bits is a one and eight zeros: 0x80 supplies the first eight bits and the
    // cleared top bit of this byte the ninth. In a stream of one byte this is the string's ending
    // zero, which stays zero.
    in[1] &= 0x7F;
    std::string out;
    int len = 1 + (int)(g() % 16384);
    int r = Decode(in, &out, len);
    // Random data may happen to decode, so either result is accepted; what counts is that no other
    // value comes back and no buffer is overrun.
    ASSERT_TRUE(r == 1 || r == -1);
  }
}

} // namespace
