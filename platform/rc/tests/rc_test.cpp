/* The compiler on a script with every kind of resource: each resource's
 * bytes checked at their offsets; bitmaps and icons made by ImageMagick. */
#include "rc_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>

using rc::ResId;
using namespace rctest;

namespace {

// One control keyword and what it must compile to. The text flag says whether a string comes
// before the id; cls is the class byte in the template.
struct ShortForm {
  const char *keyword;
  bool text;
  uint32_t style;
  uint8_t cls;
};

/* Each short form's implicit style, WS_CHILD | WS_VISIBLE included. */
const ShortForm kForms[] = {
    {"LTEXT", true, 0x50020000, 0x82},         {"RTEXT", true, 0x50020002, 0x82},
    {"CTEXT", true, 0x50020001, 0x82},         {"PUSHBUTTON", true, 0x50010000, 0x80},
    {"DEFPUSHBUTTON", true, 0x50010001, 0x80}, {"CHECKBOX", true, 0x50010002, 0x80},
    {"AUTOCHECKBOX", true, 0x50010003, 0x80},  {"RADIOBUTTON", true, 0x50010004, 0x80},
    {"AUTORADIOBUTTON", true, 0x50010009, 0x80}, {"GROUPBOX", true, 0x50000007, 0x80},
    {"EDITTEXT", false, 0x50810000, 0x81},     {"LISTBOX", false, 0x50800001, 0x83},
    {"COMBOBOX", false, 0x50010001, 0x85},     {"SCROLLBAR", false, 0x50000000, 0x84},
};

// The script includes this header twice, so the guard must work or its contents would be read
// again. The string in the C declaration looks like a menu and must not become a resource.
const char kHeader[] = R"(#ifndef IDS_H
#define IDS_H
#define IDD_MAIN 100
#define IDC_CUSTOM (IDD_MAIN + 1)
#define IDS_HELLO 1
/* C declarations are skipped, as are the C library's headers. */
#include <stdio.h>
typedef struct { int x; char c; } Skipped;
static const char *text = "MENU 5 {";
#endif
)";

// The conditionals fail through #error when a wrong branch is taken. The @FORMS@ mark is not
// script syntax: SetUp replaces it with one line for each entry of kForms.
const char kScript[] = R"(#include <windows.h>
#include "ids.h"
#include "ids.h"

#if defined(IDD_MAIN) && IDD_MAIN > 50
#define PICKED 1
#elif 1
#define PICKED 2
#else
#error not reached
#endif
#ifdef __cplusplus
#error not reached
#endif
#if RC_INVOKED && PICKED == 1 && !defined NOTHING
#define SCALE(x) x
#else
#error not reached
#endif

STRINGTABLE PRELOAD
BEGIN
  IDS_HELLO, "Hello"
  15 "Say ""hi""\tnow"
  16, "Next"
END

IDD_MAIN DIALOG FIXED 10, 20, 300, -2
STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU
CAPTION "Main"
MENU MainMenu
CLASS "MyDlg"
FONT 8, "Helv"
BEGIN
  CONTROL "c", IDC_CUSTOM, "KV_Edit", WS_TABSTOP | 0x4, 5, 6, 7, 8
  CONTROL 7, 21, Button, BS_AUTOCHECKBOX | NOT WS_VISIBLE, -1, 6, 7, 8
  ICON appicon, -1, 9, 10
  PUSHBUTTON "P", IDOK, 1, 2, 3, 4, NOT WS_TABSTOP | WS_DISABLED
@FORMS@END

200 DIALOG 0, 0, 10, 10
{
}

MainMenu MENU PRELOAD
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "&Open", 10, CHECKED GRAYED
    MENUITEM SEPARATOR
    POPUP "Sub", INACTIVE
    BEGIN
      MENUITEM "Deep", 11, MENUBREAK, MENUBARBREAK
    END
  END
  MENUITEM "&Help", 12, HELP
END

Keys ACCELERATORS
BEGIN
  "^C", 1
  "a", 2, ASCII, ALT
  VK_F1, 3, VIRTKEY, SHIFT, CONTROL NOINVERT
END

PB24 Data { 1, -1, 0x12345678L, "ab", 7L }
blob BDATA blob.bin
"Quoted" "Mixed" "file.bin"
101 RCDATA IMPURE { "x\0" }
300 301 { 2 }
cat BITMAP cat.bmp
APPICON ICON DISCARDABLE "app.ico"
arrow CURSOR arrow.cur
)";

class Compiler : public ::testing::Test {
protected:
  // Runs before each test, so each compiles the script afresh in its own directory. The data files
  // must exist before CompileScript, which reads them.
  void SetUp() override {
    ASSERT_TRUE(HaveTool("convert")) << "ImageMagick's convert is needed for this test and missing";
    dir_ = ScratchDir("full");
    std::string forms;
    // Gives lines such as LTEXT "t", 50, 1, 2, 3, 4 and, for forms without a text, EDITTEXT 50, 1,
    // 2, 3, 4.
    for (const ShortForm &f : kForms)
      forms += std::string("  ") + f.keyword + (f.text ? " \"t\"," : "") + " 50, 1, 2, 3, 4\n";
    std::string script = kScript;
    script.replace(script.find("@FORMS@"), 7, forms);
    WriteText(dir_ + "/t.rc", script);
    WriteText(dir_ + "/ids.h", kHeader);
    // The length is given because the first byte is zero and would end a plain C string.
    WriteText(dir_ + "/blob.bin", std::string("\x00\x01\xfe\xff", 4));
    WriteText(dir_ + "/file.bin", "data");
    // BMP3 asks for the 40-byte info header that the bitmap test expects.
    ASSERT_EQ(RunTool({"convert", "-size", "5x3", "xc:red", "BMP3:" + dir_ + "/cat.bmp"}), 0);
    ASSERT_EQ(RunTool({"convert", "-size", "16x16", "xc:blue", "(", "-size", "32x32", "xc:green", ")",
                   "-colors", "16", dir_ + "/app.ico"}),
              0);
    /* A cursor file is an icon file of type 2 whose directory holds the
     * hot spot where an icon's has planes and bit count. */
    ASSERT_EQ(RunTool({"convert", "-size", "32x32", "xc:black", "-colors", "2", dir_ + "/arrow.ico"}), 0);
    std::string cur = ReadBytes(dir_ + "/arrow.ico");
    // A 6-byte header and one 16-byte entry must be there before bytes 2 and 10 to 13 are
    // overwritten.
    ASSERT_GE(cur.size(), 22u);
    cur[2] = 2;
    // The hot spot becomes x 3, y 5, each a little-endian word.
    cur.replace(10, 4, std::string("\x03\x00\x05\x00", 4));
    WriteText(dir_ + "/arrow.cur", cur);
    compiled_ = rc::CompileScript(dir_ + "/t.rc", {LV_INCLUDE_DIR});
  }

  // Throws when nothing is found, since a reference cannot be null; the test framework reports the
  // exception as a failure of that test.
  const rc::Resource &Get(ResId type, ResId name) {
    const rc::Resource *r = Find(compiled_, type, name);
    if (!r)
      throw std::runtime_error("resource missing");
    return *r;
  }

  std::string dir_;
  rc::Compiled compiled_;
};

ResId N(uint16_t n) { return ResId::Number(n); }
// The name is compared as it stands, so callers must write it in upper case: the script's MainMenu
// is looked up as MAINMENU.
ResId S(const char *s) { return ResId::Named(s); }
std::vector<uint8_t> B(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Ids 1 and 15 fall into block 1, at indexes 1 and 15. Id 16 gives (16 >> 4) + 1 = 2 and index 0,
// so it opens block 2.
TEST_F(Compiler, StringTablesAreBlocksOfSixteen) {
  const rc::Resource &b1 = Get(N(6), N(1));
  std::vector<uint8_t> want{0, 5, 'H', 'e', 'l', 'l', 'o'};
  // Ids 2 to 14 have no string and take one zero length each.
  want.insert(want.end(), 13, 0);
  std::string s15 = "Say \"hi\"\tnow";
  want.push_back((uint8_t)s15.size());
  want.insert(want.end(), s15.begin(), s15.end());
  EXPECT_EQ(b1.data, want);
  // The default options 0x1030 with PRELOAD, 0x0040, added.
  EXPECT_EQ(b1.flags, 0x1070);
  std::vector<uint8_t> want2{4, 'N', 'e', 'x', 't'};
  want2.insert(want2.end(), 15, 0);
  EXPECT_EQ(Get(N(6), N(2)).data, want2);
}

/* Walks the items of a dialog template from offset at. */
struct Item {
  unsigned x, y, cx, cy, id;
  uint32_t style;
  // Stays -1 when the class is given by name, which is then in className.
  int cls = -1;
  std::string className, text;
  // Stays -1 when the item has a text instead of a number.
  int ordinal = -1;
};

// The count comes from the caller, and each item's length is known only after its class and text
// are read, so the walk has to go in order. Reads past the end throw through at().
std::vector<Item> Items(const std::vector<uint8_t> &d, size_t at, int count) {
  std::vector<Item> items;
  // Reads up to the zero byte and moves the offset past it.
  auto sz = [&](size_t &p) {
    std::string s;
    while (d.at(p))
      s += (char)d[p++];
    ++p;
    return s;
  };
  for (int i = 0; i < count; ++i) {
    Item it;
    // Five words and a double word make the fixed part of 14 bytes; the class follows it.
    it.x = Word(d, at);
    it.y = Word(d, at + 2);
    it.cx = Word(d, at + 4);
    it.cy = Word(d, at + 6);
    it.id = Word(d, at + 8);
    it.style = Dword(d, at + 10);
    at += 14;
    // A first byte with the high bit set is a class number. A name such as KV_Edit starts with an
    // ASCII letter, below 0x80.
    if (d.at(at) & 0x80)
      it.cls = d[at++];
    else
      it.className = sz(at);
    // 0xFF announces a number in the next two bytes in place of a text.
    if (d.at(at) == 0xFF) {
      it.ordinal = (int)Word(d, at + 1);
      at += 3;
    } else {
      it.text = sz(at);
    }
    EXPECT_EQ(d.at(at), 0) << "item " << i << " has extra data";
    ++at;
    items.push_back(it);
  }
  // The items must fill the template exactly; a leftover or missing byte shows up here.
  EXPECT_EQ(at, d.size());
  return items;
}

TEST_F(Compiler, DialogHeaderAndControls) {
  const rc::Resource &r = Get(N(5), N(100));
  const std::vector<uint8_t> &d = r.data;
  EXPECT_EQ(r.flags, 0x0020); /* FIXED clears MOVEABLE and DISCARDABLE */
  EXPECT_EQ(Dword(d, 0), 0x80C800C0u); /* STYLE | WS_CAPTION (CAPTION) | DS_SETFONT (FONT) */
  // The four controls written out in the script, then the 14 short forms: 18.
  int count = 4 + (int)std::size(kForms);
  EXPECT_EQ(d[4], count);
  EXPECT_EQ(Word(d, 5), 10u);
  EXPECT_EQ(Word(d, 7), 20u);
  EXPECT_EQ(Word(d, 9), 300u);
  // The height of -2 is kept as a 16-bit two's complement word.
  EXPECT_EQ(Word(d, 11), 0xFFFEu);
  // The strings follow one another, so each offset depends on those before: 13 + 9 for MAINMENU
  // gives 22, + 6 for MyDlg gives 28, + 5 for Main gives 33. The point size takes two bytes and
  // Helv five, so the items start at 40. The menu's name is put in upper case; class and caption
  // keep their spelling.
  EXPECT_EQ(std::string((const char *)&d[13]), "MAINMENU");
  EXPECT_EQ(std::string((const char *)&d[22]), "MyDlg");
  EXPECT_EQ(std::string((const char *)&d[28]), "Main");
  EXPECT_EQ(Word(d, 33), 8u);
  EXPECT_EQ(std::string((const char *)&d[35]), "Helv");
  /* The first item, field by field. */
  EXPECT_EQ(Word(d, 40), 5u);
  EXPECT_EQ(Word(d, 48), 101u);
  // WS_CHILD and WS_VISIBLE are added to the script's WS_TABSTOP | 0x4.
  EXPECT_EQ(Dword(d, 50), 0x50010004u);
  EXPECT_EQ(std::string((const char *)&d[54]), "KV_Edit");

  std::vector<Item> items = Items(d, 40, count);
  ASSERT_EQ((int)items.size(), count);
  EXPECT_EQ(items[0].text, "c");
  EXPECT_EQ(items[1].cls, 0x80);
  EXPECT_EQ(items[1].ordinal, 7);
  // NOT takes WS_VISIBLE out of the implicit style, which leaves WS_CHILD and the button type 3.
  EXPECT_EQ(items[1].style, 0x40000003u); /* NOT WS_VISIBLE */
  EXPECT_EQ(items[1].x, 0xFFFFu);
  EXPECT_EQ(items[2].cls, 0x82);
  EXPECT_EQ(items[2].text, "APPICON");
  EXPECT_EQ(items[2].style, 0x50000003u);
  EXPECT_EQ(items[2].id, 0xFFFFu);
  // The ICON line gives no size, so the width is zero.
  EXPECT_EQ(items[2].cx, 0u);
  // From the implicit 0x50010000, NOT removes 0x00010000 and WS_DISABLED adds 0x08000000.
  EXPECT_EQ(items[3].style, 0x58000000u); /* NOT WS_TABSTOP | WS_DISABLED */
  EXPECT_EQ(items[3].id, 1u);
  for (size_t i = 0; i < std::size(kForms); ++i) {
    const Item &it = items[4 + i];
    SCOPED_TRACE(kForms[i].keyword);
    EXPECT_EQ(it.style, kForms[i].style);
    EXPECT_EQ(it.cls, kForms[i].cls);
    EXPECT_EQ(it.text, kForms[i].text ? "t" : "");
    EXPECT_EQ(it.id, 50u);
    EXPECT_EQ(it.x + it.y + it.cx + it.cy, 1u + 2 + 3 + 4);
  }
}

TEST_F(Compiler, DialogWithDefaults) {
  // Style, a count of zero, the position and size as four words, then three empty strings for
  // menu, class and caption. There is no font part, as the style lacks DS_SETFONT.
  std::vector<uint8_t> want{0x00, 0x00, 0x88, 0x80, 0, 0, 0, 0, 0, 10, 0, 10, 0, 0, 0, 0};
  EXPECT_EQ(Get(N(5), N(200)).data, want); /* WS_POPUP | WS_BORDER | WS_SYSMENU */
}

TEST_F(Compiler, MenuTemplate) {
  const rc::Resource &r = Get(N(4), S("MAINMENU"));
  std::vector<uint8_t> want{0, 0, 0, 0};
  // Appends one expected item. A popup passes -1 as its id, because popups carry no id word and
  // their items follow directly.
  auto item = [&](unsigned flags, int id, const std::string &text) {
    want.push_back(flags & 0xFF);
    want.push_back(flags >> 8);
    if (id >= 0) {
      want.push_back(id & 0xFF);
      want.push_back(id >> 8);
    }
    want.insert(want.end(), text.begin(), text.end());
    want.push_back(0);
  };
  item(0x0010, -1, "&File");
  item(0x0009, 10, "&Open");
  // A separator has zero flags, a zero id and an empty text.
  item(0x0000, 0, "");
  // 0x80 marks the last item of its level: Sub ends the File popup, Deep ends Sub, and Help ends
  // the menu bar.
  item(0x0012 | 0x80, -1, "Sub");
  item(0x0060 | 0x80, 11, "Deep");
  item(0x4000 | 0x80, 12, "&Help");
  EXPECT_EQ(r.data, want);
  EXPECT_EQ(r.flags, 0x1070);
}

TEST_F(Compiler, AcceleratorEntries) {
  // Five bytes an entry: flags, key word, id word. ^C becomes control code 3. The last entry has
  // 0x80 for the end and 0x0F for VIRTKEY, NOINVERT, SHIFT and CONTROL together.
  std::vector<uint8_t> want{0x00, 3, 0, 1, 0, 0x10, 'a', 0, 2, 0, 0x80 | 0x0F, 0x70, 0, 3, 0};
  EXPECT_EQ(Get(N(9), S("KEYS")).data, want);
}

// A plain number takes two bytes and one with an L suffix four, both little-endian. A string adds
// its characters without a closing zero, unless the script writes \0 itself.
TEST_F(Compiler, RawData) {
  EXPECT_EQ(Get(S("DATA"), S("PB24")).data,
            (std::vector<uint8_t>{1, 0, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 'a', 'b', 7, 0, 0, 0}));
  EXPECT_EQ(Get(S("BDATA"), S("BLOB")).data, (std::vector<uint8_t>{0, 1, 0xFE, 0xFF}));
  EXPECT_EQ(Get(S("MIXED"), S("QUOTED")).data, B("data"));
  const rc::Resource &rcdata = Get(N(10), N(101));
  EXPECT_EQ(rcdata.data, (std::vector<uint8_t>{'x', 0}));
  // IMPURE clears 0x0020 from the default 0x1030.
  EXPECT_EQ(rcdata.flags, 0x1010);
  EXPECT_EQ(Get(N(301), N(300)).data, (std::vector<uint8_t>{2, 0}));
}

TEST_F(Compiler, BitmapIsTheFileWithoutItsFileHeader) {
  std::string file = ReadBytes(dir_ + "/cat.bmp");
  const rc::Resource &r = Get(N(2), S("CAT"));
  // The file header is 14 bytes long; the resource starts at the info header, whose first three
  // fields are its size, the width and the height.
  EXPECT_EQ(r.data, B(file.substr(14)));
  EXPECT_EQ(Dword(r.data, 0), 40u);
  EXPECT_EQ(Dword(r.data, 4), 5u);
  EXPECT_EQ(Dword(r.data, 8), 3u);
}

// The file's directory entries are 16 bytes and end in a 4-byte offset. The group's are 14,
// because a 2-byte resource number stands there instead.
TEST_F(Compiler, IconGroupListsOneResourcePerImage) {
  std::string file = ReadBytes(dir_ + "/app.ico");
  const rc::Resource &g = Get(N(14), S("APPICON"));
  ASSERT_EQ(g.data.size(), 6u + 2 * 14);
  EXPECT_EQ(Word(g.data, 0), 0u);
  EXPECT_EQ(Word(g.data, 2), 1u);
  EXPECT_EQ(Word(g.data, 4), 2u);
  int sizes[2] = {16, 32};
  for (int i = 0; i < 2; ++i) {
    size_t e = 6 + 14 * i, f = 6 + 16 * i;
    SCOPED_TRACE(i);
    EXPECT_EQ(g.data[e], sizes[i]);
    EXPECT_EQ(g.data[e + 1], sizes[i]);
    unsigned ordinal = Word(g.data, e + 12);
    EXPECT_EQ(ordinal, (unsigned)i + 1);
    const rc::Resource &image = Get(N(3), N(ordinal));
    uint32_t size = Dword(B(file), f + 8), offset = Dword(B(file), f + 12);
    EXPECT_EQ(image.data, B(file.substr(offset, size)));
    EXPECT_EQ(Dword(g.data, e + 8), size);
    EXPECT_EQ(Word(g.data, e + 4), 1u);                   /* planes */
    // The bit count is also at offset 14 of the image's own info header, and the two must agree.
    EXPECT_EQ(Word(g.data, e + 6), Word(image.data, 14)); /* bit count */
    EXPECT_EQ(g.flags, 0x1030);
  }
}

TEST_F(Compiler, CursorKeepsItsHotSpot) {
  std::string file = ReadBytes(dir_ + "/arrow.cur");
  const rc::Resource &g = Get(N(12), S("ARROW"));
  ASSERT_EQ(g.data.size(), 6u + 14);
  EXPECT_EQ(Word(g.data, 2), 2u);
  // A cursor's group entry holds width and height as words, where an icon's has single bytes.
  EXPECT_EQ(Word(g.data, 6), 32u);
  EXPECT_EQ(Word(g.data, 8), 64u); /* both masks */
  EXPECT_EQ(Word(g.data, 10), 1u);
  const rc::Resource &image = Get(N(1), N(Word(g.data, 18)));
  uint32_t size = Dword(B(file), 14), offset = Dword(B(file), 18);
  // The hot spot moves from the file's directory to the front of the image, which is why the size
  // in the group is 4 more than in the file.
  EXPECT_EQ(Word(image.data, 0), 3u);
  EXPECT_EQ(Word(image.data, 2), 5u);
  EXPECT_EQ(std::vector<uint8_t>(image.data.begin() + 4, image.data.end()), B(file.substr(offset, size)));
  EXPECT_EQ(Dword(g.data, 14), size + 4);
}

TEST_F(Compiler, DependenciesNameEveryFileRead) {
  std::string all;
  for (const std::string &f : compiled_.filesRead)
    all += f + "\n";
  // The slash and the newline make each name match a whole last path component.
  for (const char *name : {"/t.rc\n", "/ids.h\n", "/windows.h\n", "/ustyles.h\n", "/cat.bmp\n",
                           "/app.ico\n", "/arrow.cur\n", "/blob.bin\n"})
    EXPECT_NE(all.find(name), std::string::npos) << name;
  // Spaces in paths need a backslash, or make would read two names.
  std::string dep = rc::DepfileText("out dir/x.cpp", {"a b.h"});
  EXPECT_EQ(dep, "out\\ dir/x.cpp: \\\n  a\\ b.h\n");
}

TEST(Emit, NamesFromTheScriptCannotBreakTheSource) {
  std::vector<rc::Resource> res{{ResId::Named("A\"B\\C"), ResId::Named("X\n*/Y"), 0x30, {1, 2}}};
  std::string src = rc::EmitCpp(res, "t.rc");
  // The quote, backslash, newline, star and slash become three-digit octal escapes. Octal stops
  // after three digits, so a letter that follows, like the B after \042, cannot be taken into the
  // escape.
  EXPECT_NE(src.find("\"A\\042B\\134C\", 0, \"X\\012\\052\\057Y\", 0, kData0, 2, 0x0030"),
            std::string::npos)
      << src;
  EXPECT_NE(src.find("__attribute__((visibility(\"hidden\"))) const lv::ResourceTable "
                     "lv_module_resources = {kEntries, 1};"),
            std::string::npos);
  // With no resources there is no array to point to, so the table has a null pointer and a count
  // of zero.
  EXPECT_NE(rc::EmitCpp({}, "t.rc").find("lv_module_resources = {nullptr, 0};"), std::string::npos);
}

} // namespace
