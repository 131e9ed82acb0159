/* The page title: the template's codes over a view titled with a file
 * name and its zoom, and the cuts at 80 name characters and at the
 * buffer's 256. */
#include "dlgprintfixture.h"

#include <cstring>

namespace {

using PrintTitleTest = PrintDialogTest;

// Describes weekday, month, two-digit day, time and year as a pattern, since the moment of the
// expansion cannot be known beforehand.
const char *kDate = "[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";

TEST_F(PrintTitleTest, TemplateCodes) {
  OpenImage(DOC_GRAY, 20, 10, 72, "name.tif (1:1)");
  struct Case {
    const char *templ, *pattern;
  };
  const std::string date = kDate;
  const Case cases[] = {
      {"&f - &t", "name\\.tif - "},   {"&F", "name\\.tif"},       {"&T", ""},
      {"a&xb", "a&xb"},               {"50&&f", "50&&f"},          {"end&", "end&"},
      {"", ""},
  };
  for (const Case &c : cases) {
    lstrcpy(PrintLayout.title, c.templ);
    short n = PrintExpandTitle();
    std::string want = c.pattern;
    // Appending the date to the end is enough, because &t or &T is the last thing in both
    // templates that use it.
    if (std::strstr(c.templ, "&t") || std::strstr(c.templ, "&T"))
      want += date;
    EXPECT_TRUE(std::regex_match(std::string(PrintPageTitle), std::regex(want))) << c.templ << " -> " << PrintPageTitle;
    EXPECT_EQ(n, (short)std::strlen(PrintPageTitle)) << c.templ;
  }
}

TEST_F(PrintTitleTest, NameAndTitleAreCut) {
  std::string longName(100, 'n');
  OpenImage(DOC_GRAY, 20, 10, 72, (longName + " (1:2)").c_str());
  char name[128];
  EXPECT_EQ(PrintDocumentName(name, 127), 80) << "at most 80 characters of the name";
  EXPECT_EQ(std::string(name), std::string(80, 'n'));
  // The caller's limit applies when it is smaller than 80, and the returned count is that of the
  // characters kept.
  EXPECT_EQ(PrintDocumentName(name, 5), 5);

  std::string templ;
  for (int i = 0; i < 64; i++)
    templ += "&f";
  // The 64 pairs make 128 characters, and memcpy fills the field without a closing zero, so the
  // expansion has to stop by count. At 80 characters for each &f the full text would be 5120 long,
  // far beyond the buffer.
  std::memcpy(PrintLayout.title, templ.data(), sizeof PrintLayout.title);
  EXPECT_EQ(PrintExpandTitle(), PRINT_TITLE_SIZE - 1) << "128 template characters read, the result cut";
  EXPECT_EQ(std::strlen(PrintPageTitle), (size_t)PRINT_TITLE_SIZE - 1);
}

TEST_F(PrintTitleTest, NameWithoutZoom) {
  struct Case {
    const char *title, *name;
  };
  // The cut takes the zoom and one blank before it, so the second blank of "two  (3:1)" stays. A
  // title that starts with the parenthesis leaves an empty name, and one without a zoom is kept
  // whole.
  const Case cases[] = {{"name.tif (1:1)", "name.tif"}, {"plain", "plain"}, {"two  (3:1)", "two "},
                        {"(x)", ""}};
  for (const Case &c : cases) {
    OpenImage(DOC_GRAY, 8, 8, 72, c.title);
    char name[100];
    PrintDocumentName(name, 99);
    EXPECT_STREQ(name, c.name) << c.title;
  }
}

} // namespace
