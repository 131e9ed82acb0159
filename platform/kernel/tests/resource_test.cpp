/* The resource functions on the table that lvrc compiled from
 * resource_test.rc into this executable. */
#include "internal/resource.h"

#include "internal/handles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const lv::ResourceTable *Table() { return &lv_module_resources; }

// The size serves to tell which entry was found, so the entries looked up need sizes that differ.
struct Lookup {
  LPCSTR name;
  LPCSTR type;
  DWORD size; /* 0: not found */
};

TEST(Resources, FindByNameIdAndHashString) {
  // The dialog's size is taken from the table instead of being written down here, so changing the
  // dialog doesn't break the cases.
  const DWORD dialog = lv::FindResourceEntry(Table(), MAKEINTRESOURCE(100), RT_DIALOG)->size;
  // "#100" is the text form of the integer name 100, and "#5" and "#10" are the types RT_DIALOG
  // and RT_RCDATA. Names match without regard to case, and a name counts only together with its
  // type. A lone "#", trailing letters and 70000, which doesn't fit 16 bits, find nothing.
  const Lookup cases[] = {
      {MAKEINTRESOURCE(100), RT_DIALOG, dialog},
      {"#100", "#5", dialog},
      {"fragments", "data", 6},
      {"FRAGMENTS", "Data", 6},
      {"#42", RT_RCDATA, 4},
      {MAKEINTRESOURCE(42), "#10", 4},
      {MAKEINTRESOURCE(101), RT_DIALOG, 0},
      {"fragments", RT_RCDATA, 0},
      {"nope", "Data", 0},
      {"#", "Data", 0},
      {"#4x", RT_RCDATA, 0},
      {"#70000", RT_RCDATA, 0},
      {nullptr, RT_RCDATA, 0},
      {MAKEINTRESOURCE(42), nullptr, 0},
  };
  for (const Lookup &c : cases) {
    // Cast to numbers because an integer name is a small value in a pointer; printed as a string,
    // it would be read from address 100 or so.
    SCOPED_TRACE(testing::Message() << (uintptr_t)c.name << " / " << (uintptr_t)c.type);
    const lv::ResourceEntry *e = lv::FindResourceEntry(Table(), c.name, c.type);
    EXPECT_EQ(e ? e->size : 0, c.size);
  }
  EXPECT_EQ(lv::FindResourceEntry(nullptr, "#42", RT_RCDATA), nullptr);
}

TEST(Resources, DialogTemplateKeepsItsFields) {
  const lv::ResourceEntry *e = lv::FindResourceEntry(Table(), MAKEINTRESOURCE(100), RT_DIALOG);
  ASSERT_NE(e, nullptr);
  const BYTE *d = e->data;
  // The style is stored low byte first. The top byte is widened before the shift so that it can't
  // run into the sign bit of an int.
  DWORD style = d[0] | d[1] << 8 | d[2] << 16 | (DWORD)d[3] << 24;
  EXPECT_EQ(style, (DWORD)(WS_POPUP | WS_CAPTION));
  EXPECT_EQ(d[4], 1);
  // In the 16-bit template the caption starts at 15: 4 bytes of style, 1 for the item count, 8 for
  // position and size, and one empty string each for menu and class.
  EXPECT_STREQ((const char *)d + 15, "Edit me");
}

struct StringCase {
  UINT id;
  int max;
  int result;
  const char *text; /* null: the buffer is left as it was */
};

// Strings are stored in blocks of 16, so 15 and 16 lie on either side of a block border. An unused
// id inside a stored block, such as 17, empties the buffer, while 999 has no block and leaves it
// alone. The limit includes the NUL: 3 gives "He".
TEST(Resources, LoadStringCutsToTheBuffer) {
  const StringCase cases[] = {
      {1, 64, 5, "Hello"},        {1, 6, 5, "Hello"}, {1, 3, 2, "He"},
      {1, 1, 0, ""},              {2, 64, 0, ""},     {3, 64, 0, ""},
      {15, 64, 23, "Last of the first block"},        {16, 64, 10, "Next block"},
      {17, 64, 0, ""},            {999, 64, 0, nullptr}, {1, 0, 0, nullptr},
  };
  for (const StringCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " in " << c.max);
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(lv::LoadStringFrom(Table(), c.id, buf, c.max), c.result);
    if (c.text)
      EXPECT_STREQ(buf, c.text);
    else
      EXPECT_EQ(buf[0], 'x');
  }
  EXPECT_EQ(lv::LoadStringFrom(Table(), 1, nullptr, 10), 0);
}

TEST(Resources, LoadedCopyIsWritableSharedAndCounted) {
  const lv::ResourceEntry *e = lv::FindResourceEntry(Table(), "Fragments", "Data");
  ASSERT_NE(e, nullptr);
  HRSRC info = lv::ResourceInfoHandle(e);
  ASSERT_NE(info, 0);
  EXPECT_EQ(lv::ResourceInfoHandle(e), info);
  EXPECT_EQ(lv::ResourceInfoEntry(info), e);

  HGLOBAL h = lv::LoadResourceInfo(info);
  ASSERT_NE(h, 0);
  // The second load returns the same handle and raises its count to two, which is why two
  // FreeResource calls follow.
  EXPECT_EQ(lv::LoadResourceInfo(info), h);
  BYTE *p = (BYTE *)LockResource(h);
  ASSERT_NE(p, nullptr);
  EXPECT_NE((const BYTE *)p, e->data);
  EXPECT_EQ(std::memcmp(p, e->data, e->size), 0);
  p[0] = 'Z';
  EXPECT_EQ(e->data[0], 'a');
  EXPECT_EQ(((BYTE *)LockResource(h))[0], 'Z');
  // Two locks are held by now. The result says whether any remain, so the first unlock is true and
  // the second false.
  EXPECT_TRUE(UnlockResource(h));
  EXPECT_FALSE(UnlockResource(h));

  EXPECT_FALSE(FreeResource(h)); /* one load left */
  EXPECT_NE(LockResource(h), nullptr);
  // FreeResource answers false on success. The lock taken just above doesn't keep the copy alive
  // once the load count reaches zero.
  EXPECT_FALSE(FreeResource(h)); /* the last: the copy goes */
  EXPECT_EQ(LockResource(h), nullptr);
  EXPECT_TRUE(FreeResource(h));

  HGLOBAL again = lv::LoadResourceInfo(info);
  ASSERT_NE(again, 0);
  // A new load copies the table's data afresh, so the 'Z' written earlier is gone.
  EXPECT_EQ(((BYTE *)LockResource(again))[0], 'a');
  EXPECT_FALSE(FreeResource(again));
}

TEST(Resources, BadHandlesFail) {
  const lv::ResourceEntry *e = lv::FindResourceEntry(Table(), "#42", RT_RCDATA);
  HRSRC info = lv::ResourceInfoHandle(e);
  char buf[8] = "x";
  EXPECT_EQ(LockResource(0), nullptr);
  EXPECT_EQ(LockResource(info), nullptr); /* an HRSRC is not loaded data */
  EXPECT_FALSE(UnlockResource(0));
  // True is the failure result here, the reverse of most calls in this test.
  EXPECT_TRUE(FreeResource(0));
  EXPECT_EQ(lv::LoadResourceInfo(0), 0);
  EXPECT_EQ(lv::ResourceInfoHandle(nullptr), 0);
  // Module 0 is refused even though the table does hold "#42", as the first lookup shows.
  EXPECT_EQ(FindResource(0, "#42", RT_RCDATA), 0);
  EXPECT_EQ(LoadResource(0, info), 0);
  EXPECT_EQ(SizeofResource(0, info), 0u);
  EXPECT_EQ(LoadString(0, 1, buf, sizeof buf), 0);
  EXPECT_TRUE(lv::ResourceBytes(0, "#42", RT_RCDATA).empty());
}

TEST(Resources, ReleasingTheModuleInvalidatesItsHandles) {
  const lv::ResourceEntry *e = lv::FindResourceEntry(Table(), "#42", RT_RCDATA);
  HRSRC info = lv::ResourceInfoHandle(e);
  HGLOBAL h = lv::LoadResourceInfo(info);
  ASSERT_NE(h, 0);
  // Drops both kinds of handle for this table, even with a load still outstanding. The table's
  // entries stay, so a new info handle can be made from the same entry.
  lv::ReleaseModuleResources(Table());
  EXPECT_EQ(lv::ResourceInfoEntry(info), nullptr);
  EXPECT_EQ(LockResource(h), nullptr);
  HRSRC fresh = lv::ResourceInfoHandle(e);
  EXPECT_NE(fresh, 0);
  EXPECT_EQ(lv::ResourceInfoEntry(fresh), e);
}

} // namespace
