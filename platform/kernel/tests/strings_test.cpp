/*
 * These tests compare, copy, change the case of and convert single-byte strings through the
 * Windows string functions. Bytes above 0x7F are written as escapes and follow code page 1252 on
 * the ANSI side and 437 on the OEM side. Expected results are mostly small tables, but the full
 * code page tables are checked against Python's codecs, for which the helper starts python3
 * through a shell. Null pointers and buffers without room are tried along the way.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Comparison functions promise just the sign of their result, so it is brought down to -1, 0 or 1
// before checking.
int Sign(int v) { return (v > 0) - (v < 0); }
} // namespace

// Letters decide first, then accents, and case last, so a capital matters only between otherwise
// equal strings. A null string compares like an empty one.
TEST(Strings, Collation) {
  struct Case {
    const char *a, *b;
    int cmp, cmpi;
  } cases[] = {
      {"abc", "abc", 0, 0},
      {"abc", "ABC", -1, 0},        /* small before capital, equal without case */
      {"a", "B", -1, -1},           /* dictionary order, not byte order */
      {"Zebra", "apple", 1, 1},
      {"ab", "abc", -1, -1},
      {"", "a", -1, -1},
      {"_x", "ax", -1, -1},         /* punctuation before letters */
      {"9", "a", -1, -1},
      {"\xE9t\xE9", "ete", 1, 1},   /* été after ete: accents second */
      {"\xE9t\xE9", "etz", -1, -1}, /* but before etz: letters first */
      {"\xC9T\xC9", "\xE9t\xE9", 1, 0},
      {"\xFF", "\x9F", -1, 0},      /* y diaeresis pair from the 0x80 row */
      {nullptr, "", 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Sign(lstrcmp(c.a, c.b)), c.cmp) << c.a << " / " << c.b;
    // Swapping the arguments must turn the sign around, or sorting with this order would not be
    // consistent.
    EXPECT_EQ(Sign(lstrcmp(c.b, c.a)), -c.cmp) << c.b << " / " << c.a;
    EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.cmpi) << c.a << " / " << c.b;
  }
}

TEST(Strings, CopyConcatLength) {
  char buf[16];
  EXPECT_EQ(lstrcpy(buf, "hello"), buf);
  EXPECT_EQ(lstrcat(buf, ", you"), buf);
  EXPECT_STREQ(buf, "hello, you");
  EXPECT_EQ(lstrlen(buf), 10);
  EXPECT_EQ(lstrlen(nullptr), 0);

  // max includes the NUL, so 4 leaves room for "abc". The value 50 is larger than buf, which works
  // because copying stops at the source's own NUL after 6 bytes.
  struct Case {
    int max;
    const char *out;
  } cases[] = {{1, ""}, {4, "abc"}, {6, "abcde"}, {50, "abcde"}};
  for (const Case &c : cases) {
    std::memset(buf, '#', sizeof buf);
    lstrcpyn(buf, "abcde", c.max);
    EXPECT_STREQ(buf, c.out) << c.max;
  }
  std::memset(buf, '#', sizeof buf);
  lstrcpyn(buf, "abc", 0);
  EXPECT_EQ(buf[0], '#') << "no room, nothing written";
  EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
  lstrcpy(buf, nullptr);
  EXPECT_STREQ(buf, "");
}

TEST(Strings, CaseAndClasses) {
  // The last three bytes are the odd ones: 0xFF has its capital at 0x9F and 0x9A at 0x8A, not 0x20
  // below, and 0xF7 is the division sign, which has no case.
  char s[] = "Caf\xE9 na\xEFve \xFF\x9A\xF7";
  EXPECT_EQ(AnsiUpper(s), s);
  EXPECT_STREQ(s, "CAF\xC9 NA\xCFVE \x9F\x8A\xF7");
  AnsiLower(s);
  EXPECT_STREQ(s, "caf\xE9 na\xEFve \xFF\x9A\xF7");

  /* One character in the low byte of the pointer. */
  EXPECT_EQ(uintptr_t(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t('q')))), uintptr_t('Q'));
  EXPECT_EQ(uintptr_t(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t(0xC4)))), uintptr_t(0xE4));
  EXPECT_EQ(AnsiUpper(nullptr), nullptr);

  // There is no NUL in this array; the Buff functions go by the count alone.
  char b[] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(AnsiUpperBuff(b, 2), 2);
  EXPECT_EQ(std::string(b, 4), "ABcd");
  AnsiLowerBuff(b, 4);
  EXPECT_EQ(std::string(b, 4), "abcd");

  // 0xDF, the sharp s, is lower case although the code page has no capital for it. 0xD7 and 0xF7
  // are the times and division signs, which sit among the letters.
  struct Class {
    BYTE c;
    bool alpha, upper, lower;
  } classes[] = {
      {'a', 1, 0, 1}, {'Z', 1, 1, 0}, {'5', 0, 0, 0}, {'_', 0, 0, 0}, {0xC0, 1, 1, 0},
      {0xDF, 1, 0, 1}, {0xD7, 0, 0, 0}, {0xF7, 0, 0, 0}, {0x8A, 1, 1, 0}, {0xA9, 0, 0, 0},
  };
  for (const Class &c : classes) {
    // Where char is signed, bytes from 0x80 up arrive as negative values, so the functions must
    // not use them directly as a table index.
    char ch = char(c.c);
    EXPECT_EQ(bool(IsCharAlpha(ch)), c.alpha) << int(c.c);
    EXPECT_EQ(bool(IsCharUpper(ch)), c.upper) << int(c.c);
    EXPECT_EQ(bool(IsCharLower(ch)), c.lower) << int(c.c);
  }
  EXPECT_TRUE(IsCharAlphaNumeric('7'));
  EXPECT_FALSE(IsCharAlphaNumeric('-'));
  EXPECT_FALSE(IsDBCSLeadByte(0x81));
}

TEST(Strings, NextAndPrev) {
  const char *s = "ab";
  EXPECT_EQ(AnsiNext(s), s + 1);
  EXPECT_EQ(AnsiNext(s + 2), s + 2) << "stops at the terminator";
  EXPECT_EQ(AnsiPrev(s, s + 2), s + 1);
  EXPECT_EQ(AnsiPrev(s, s), s) << "stops at the start";
  EXPECT_EQ(AnsiNext(nullptr), nullptr);
}

namespace {
/* Each byte's counterpart in the other code page, from Python's codecs;
 * -1 where there is none. */
std::vector<int> PythonTable(const char *from, const char *to) {
  // The script prints one number for each byte from 128 to 255, with -1 on failure, so position i
  // in the result stands for byte 0x80 + i.
  std::string cmd = std::string("python3 -c \"import sys\nfor b in range(128,256):\n"
                                " try: print(bytes([b]).decode('") +
                    from + "').encode('" + to + "')[0])\n except Exception: print(-1)\"";
  std::vector<int> t;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return t;
  int v;
  // Without python3 there is nothing to read and the table stays empty, which the caller catches
  // by its size.
  while (std::fscanf(p, "%d", &v) == 1)
    t.push_back(v);
  pclose(p);
  return t;
}
} // namespace

TEST(Strings, CodePagesAgreeWithPython) {
    /* Characters without an equal whose nearest is not plain ASCII: the
   * bullet, the reversed not sign and the bullet operator. */
  struct Dir {
    const char *from, *to;
    void (*conv)(LPCSTR, LPSTR, UINT);
    // These bytes have no exact counterpart and are left out of the rule that the substitute must
    // be plain ASCII.
    std::vector<int> near;
  } dirs[] = {{"cp1252", "cp437", AnsiToOemBuff, {0x95}},
              {"cp437", "cp1252", OemToAnsiBuff, {0xA9, 0xF9}}};
  for (const Dir &d : dirs) {
    std::vector<int> want = PythonTable(d.from, d.to);
    ASSERT_EQ(want.size(), 128u) << "python3 is needed to check the code page tables";
    char buf[128];
    for (int i = 0; i < 128; ++i)
      buf[i] = char(0x80 + i);
    // Source and target are the same buffer, so this also covers conversion in place.
    d.conv(buf, buf, 128);
    for (int i = 0; i < 128; ++i) {
      bool near = std::find(d.near.begin(), d.near.end(), 0x80 + i) != d.near.end();
      if (want[i] >= 0) {
        EXPECT_EQ(BYTE(buf[i]), want[i]) << d.from << " byte " << std::hex << 0x80 + i;
      } else if (!near) {
        EXPECT_LT(BYTE(buf[i]), 0x80) << d.from << " byte " << std::hex << 0x80 + i
                                      << " becomes a plain character";
      }
    }
  }
}

TEST(Strings, AnsiOemStrings) {
  char oem[16];
  // The u umlaut and sharp s exist in both code pages as 0x81 and 0xE1 on the OEM side; the A with
  // grave is missing from 437 and becomes a plain A.
  AnsiToOem("Gr\xFC\xDF \xC0!", oem);
  EXPECT_STREQ(oem, "Gr\x81\xE1 A!");
  char ansi[16];
  // Box-drawing characters have no place in 1252, so lines turn into '-' and '|' and the full
  // block into '#'.
  OemToAnsi("\x81\xC4\xB3\xDB", ansi);
  EXPECT_STREQ(ansi, "\xFC-|#");
  char same[] = "\xE9t\xE9";
  AnsiToOem(same, same);
  OemToAnsi(same, same);
  EXPECT_STREQ(same, "\xE9t\xE9") << "in place and back";
  // Neither call has a result to check; getting past them is the test.
  AnsiToOem(nullptr, oem);
  AnsiToOem("x", nullptr);
}
