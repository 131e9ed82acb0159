#include <windows.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

TEST(Wsprintf, IntegerConversions) {
  struct Case {
    const char *fmt;
    int arg;
    const char *out;
  } cases[] = {
      {"%d", 32767, "32767"},
      {"%d", 32768, "-32768"},        /* 16-bit int wraps */
      {"%d", 70000, "4464"},
      {"%d", -1, "-1"},
      {"%i", -42, "-42"},
      {"%u", -1, "65535"},
      {"%u", 65536 + 7, "7"},
      {"%x", 0x12345, "2345"},
      {"%X", 0xBEEF, "BEEF"},
      {"%#x", 0xab, "0xab"},
      {"%#X", 0xab, "0XAB"},
      {"%ld", -2147483647 - 1, "-2147483648"},
      {"%ld", 70000, "70000"},
      {"%lu", -1, "4294967295"},
      {"%lx", 0x12345678, "12345678"},
      {"%lX", int(0xDEADBEEF), "DEADBEEF"},
      {"%5d", 42, "   42"},
      {"%-5d|", 42, "42   |"},
      {"%05d", 42, "00042"},
      {"%05d", -42, "-0042"},
      {"%-05d|", 42, "42   |"},          /* left justification wins over 0 */
      {"%#06x", 0x1f, "0x001f"},
      {"%.4d", 7, "0007"},
      {"%8.4d", -7, "   -0007"},
      {"%1d", 12345, "12345"},            /* width never truncates */
      {"%c", 'A' + 0x100, "A"},
      {"%3c|", 'z', "  z|"},
      {"%-3c|", 'z', "z  |"},
      {"100%%", 0, "100%"},
  };
  for (const Case &c : cases) {
    char buf[64];
    int n = wsprintf(buf, c.fmt, c.arg);
    EXPECT_STREQ(buf, c.out) << c.fmt;
    EXPECT_EQ(n, int(std::string(c.out).size())) << c.fmt;
  }
}

TEST(Wsprintf, Strings) {
  struct Case {
    const char *fmt;
    const char *arg;
    const char *out;
  } cases[] = {
      {"%s", "abc", "abc"},
      {"[%6s]", "abc", "[   abc]"},
      {"[%-6s]", "abc", "[abc   ]"},
      {"[%.2s]", "abc", "[ab]"},
      {"[%5.1s]", "abc", "[    a]"},
      {"[%.0s]", "abc", "[]"},
      {"[%s]", "", "[]"},
      {"[%s]", nullptr, "[(null)]"},
  };
  for (const Case &c : cases) {
    char buf[64];
    wsprintf(buf, c.fmt, c.arg);
    EXPECT_STREQ(buf, c.out) << c.fmt;
  }
}

TEST(Wsprintf, MixedArgumentsKeepTheirPlaces) {
  char buf[128];
  LONG big = 100000;
  DWORD mask = 0xFFFF0000u;
  wsprintf(buf, "%s=%d,%ld,%lX,%c,%u", "k", -3, big, mask, 'q', 40000);
  EXPECT_STREQ(buf, "k=-3,100000,FFFF0000,q,40000");
}

TEST(Wsprintf, OutputStopsAt1024Bytes) {
  std::string big(3000, 'x');
  char buf[2048];
  std::memset(buf, '#', sizeof buf);
  int n = wsprintf(buf, "%s", big.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(buf[1023], '\0');
  EXPECT_EQ(buf[1024], '#') << "nothing written past the limit";

  std::memset(buf, '#', sizeof buf);
  n = wsprintf(buf, "%2000d", 5);
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(buf[1024], '#');
  EXPECT_EQ(buf[1022], ' ');
}

TEST(Wsprintf, OddFormatsAndNulls) {
  char buf[32];
  EXPECT_EQ(wsprintf(buf, "ab%"), 2) << "a lone % at the end ends the output";
  EXPECT_STREQ(buf, "ab");
  wsprintf(buf, "%q");
  EXPECT_STREQ(buf, "q");
  EXPECT_EQ(wsprintf(buf, nullptr), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(wsprintf(nullptr, "%d", 1), 0);
}

namespace {
int CallV(char *out, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintf(out, fmt, ap);
  va_end(ap);
  return n;
}
} // namespace

TEST(Wsprintf, VaListForm) {
  char buf[32];
  EXPECT_EQ(CallV(buf, "%04x-%s", 0x1ABCD, "z"), 6);
  EXPECT_STREQ(buf, "abcd-z");
}
