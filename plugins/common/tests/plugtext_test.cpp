/* The Information dialog's texts on their own: thousands separators and
 * the two path shorteners, at the edges where they differ. */
#include "plugdlg.h"
#include "plugdlgtest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PlugText, Thousands) {
  struct {
    DWORD v;
    const char *comma, *dot;
  } cases[] = {
      {0, "0", "0"},
      {999, "999", "999"},
      {1000, "1,000", "1.000"},
      {1005, "1,005", "1.005"},
      {1005000, "1,005,000", "1.005.000"},
      {1234567, "1,234,567", "1.234.567"},
      {4294967295UL, "4,294,967,295", "4.294.967.295"},
  };
  char out[16];
  for (const auto &c : cases) {
    PlugFormatThousands(out, c.v);
    EXPECT_STREQ(out, c.comma);
  }
  plugt::IntlSetting sep("sThousand", ".");
  for (const auto &c : cases) {
    PlugFormatThousands(out, c.v);
    EXPECT_STREQ(out, c.dot);
  }
}

TEST(PlugText, ShortenedPaths) {
  struct {
    const char *path;
    WORD n;
    const char *ansi, *bytes;
  } cases[] = {
      {"c:\\images\\scans\\1994\\march\\portrait.tga", 30, "c:\\...\\1994\\march\\portrait.tga",
       "c:\\...\\1994\\march\\portrait.tga"},
      {"c:\\images\\scans\\1994\\march\\portrait.tga", 12, "c:\\...\\1994\\march\\portrait.tga",
       "c:\\...\\1994\\march\\portrait.tga"},
      {"c:\\images\\scans\\1994\\march\\portrait.tga", 40, "c:\\images\\scans\\1994\\march\\portrait.tga",
       "c:\\images\\scans\\1994\\march\\portrait.tga"},
      {"c:\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o.tga", 30, "c:\\...\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o.tga",
       "c:\\...\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o.tga"},
      /* A long name: 23 characters kept in one, 12 in the other. */
      {"c:\\photos\\averyveryverylongname_of_a_file.tga", 30, "c:\\...\\averyveryverylongname_o",
       "c:\\...\\photos\\averyveryver"},
      /* Nothing to split at: left as it is. */
      {"abcdefghijklmnopqrstuvwxyz0123456789", 30, "abcdefghijklmnopqrstuvwxyz0123456789",
       "abcdefghijklmnopqrstuvwxyz0123456789"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    char a[260], b[260];
    strcpy(a, c.path);
    strcpy(b, c.path);
    EXPECT_EQ(PlugShortenPath(a, c.n), 1);
    EXPECT_EQ(PlugShortenPathBytes(b, c.n), 1);
    EXPECT_STREQ(a, c.ansi);
    EXPECT_STREQ(b, c.bytes);
    if (strchr(c.path, '\\')) {
      EXPECT_LE(strlen(a), std::max<size_t>(30, c.n));
    }
  }
}

} // namespace
