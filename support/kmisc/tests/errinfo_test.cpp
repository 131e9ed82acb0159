#include "kmisc.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

/* Taken while the test program starts, after KMISC's own start and before
 * any test writes the record. */
ERRINFO TakeRecord() {
  ERRINFO e;
  memset(&e, 0xAB, sizeof e);
  KXERRGETERRINFO(&e);
  return e;
}
const ERRINFO gAtLoad = TakeRecord();

TEST(ErrInfo, LayoutIsFixed) {
  EXPECT_EQ(sizeof(ERRINFO), 138u);
  EXPECT_EQ(offsetof(ERRINFO, Instance), 0u);
  EXPECT_EQ(offsetof(ERRINFO, Module), 2u);
  EXPECT_EQ(offsetof(ERRINFO, Place), 4u);
  EXPECT_EQ(offsetof(ERRINFO, Detail), 6u);
  EXPECT_EQ(offsetof(ERRINFO, MessageId), 8u);
  EXPECT_EQ(offsetof(ERRINFO, Text), 10u);
  EXPECT_EQ(sizeof(ERRINFO::Text), 128u);
}

TEST(ErrInfo, AllZeroWhenLoaded) {
  ERRINFO zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(memcmp(&gAtLoad, &zero, sizeof zero), 0);
}

ERRINFO Get() {
  ERRINFO e;
  memset(&e, 0xCD, sizeof e);
  EXPECT_EQ(KXERRGETERRINFO(&e), 1);
  return e;
}

TEST(ErrInfo, WritesAndReads) {
  const std::string longText(200, 'x');
  struct Case {
    const char *what;
    bool byId;               /* KXERRSETERRINFO, else KXERRSETERRSTRING */
    const char *text;        /* for KXERRSETERRSTRING */
    short result;
    std::string textAfter;   /* Text once written */
  } cases[] = {
      {"text of 5", false, "Disk!", 1, "Disk!"},
      {"text of 200 is cut to 127", false, longText.c_str(), 1, std::string(127, 'x')},
      {"null text keeps the earlier text", false, nullptr, 0, "earlier"},
      {"set by id clears the earlier text", true, nullptr, 9, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(KXERRSETERRSTRING(1, 1, 1, 1, "earlier"), 1);
    short r = c.byId ? KXERRSETERRINFO(77, 201, 3, 4, 9) : KXERRSETERRSTRING(201, 3, 4, 9, c.text);
    EXPECT_EQ(r, c.result);
    ERRINFO e = Get();
    EXPECT_EQ(e.Instance, c.byId ? 77 : 0);
    EXPECT_EQ(e.Module, 201);
    EXPECT_EQ(e.Place, 3);
    EXPECT_EQ(e.Detail, 4);
    EXPECT_EQ(e.MessageId, 9);
    EXPECT_EQ(std::string(e.Text), c.textAfter);
    if (c.byId) {
      for (char ch : e.Text)
        ASSERT_EQ(ch, 0) << "no byte of an older text is left";
    }
  }
}

TEST(ErrInfo, CopyTakesAll138BytesAndRefusesNull) {
  ASSERT_EQ(KXERRSETERRSTRING(1, 2, 3, 4, "a long message that ends here"), 1);
  ASSERT_EQ(KXERRSETERRSTRING(1, 2, 3, 4, "short"), 1);
  ERRINFO e = Get();
  EXPECT_STREQ(e.Text, "short");
  /* The bytes behind the NUL come along as they are in the record. */
  EXPECT_EQ(std::string(e.Text + 6, 5), " mess");
  EXPECT_EQ(e.Text[127], 0);
  EXPECT_EQ(KXERRGETERRINFO(nullptr), 0);
}

} // namespace
