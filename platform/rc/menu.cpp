/* MENU: the 16-bit menu template. A header of two zero WORDs (version and
 * header size), then the items: flags WORD, id WORD unless MF_POPUP,
 * NUL-ended text; a popup's items follow it; the last item of each level
 * carries MF_END. MENUITEM SEPARATOR is an item with no flags, id 0 and no
 * text. */
#include "parser.h"

#include "bytes.h"

namespace rc {

namespace {

constexpr uint16_t kMfPopup = 0x0010;
constexpr uint16_t kMfEnd = 0x0080;

const struct {
  const char *keyword;
  uint16_t flag;
} kMenuOptions[] = {
    {"GRAYED", 0x0001},       {"INACTIVE", 0x0002},  {"CHECKED", 0x0008},
    {"MENUBARBREAK", 0x0020}, {"MENUBREAK", 0x0040}, {"HELP", 0x4000},
};

} // namespace

std::vector<Parser::MenuItem> Parser::MenuItems() {
  c_.Enter();
  ExpectBegin();
  std::vector<MenuItem> items;
  while (!AtEnd()) {
    const Token &kw = c_.Next();
    MenuItem item;
    bool popup = IsWord(kw, "POPUP");
    if (!popup && !IsWord(kw, "MENUITEM"))
      Fail(kw.loc, "expected MENUITEM or POPUP before '" + kw.text + "'");
    if (!popup && IsWord(c_.Peek(), "SEPARATOR")) {
      c_.Next();
      items.push_back(item);
      continue;
    }
    item.text = ParseString("the item's text");
    if (!popup) {
      c_.Expect(",");
      item.id = ParseWord();
    }
    for (;;) {
      bool comma = c_.Accept(",");
      bool found = false;
      for (const auto &o : kMenuOptions)
        if (IsWord(c_.Peek(), o.keyword)) {
          item.flags |= o.flag;
          found = true;
        }
      if (found) {
        c_.Next();
        continue;
      }
      if (comma)
        Fail(c_.Peek().loc, "expected a menu option before '" + c_.Peek().text + "'");
      break;
    }
    if (popup) {
      Loc at = kw.loc;
      item.flags |= kMfPopup;
      item.items = MenuItems();
      if (item.items.empty())
        Fail(at, "POPUP without items");
    }
    items.push_back(std::move(item));
  }
  c_.Next();
  c_.Leave();
  return items;
}

namespace {

void WriteItems(ByteWriter &w, const std::vector<Parser::MenuItem> &items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Parser::MenuItem &m = items[i];
    w.Word(m.flags | (i + 1 == items.size() ? kMfEnd : 0));
    if (!(m.flags & kMfPopup))
      w.Word(m.id);
    w.Sz(m.text);
    WriteItems(w, m.items);
  }
}

} // namespace

void Parser::Menu(ResId name, const Loc &loc) {
  Resource r{ResId::Number(kRtMenu), name, ParseOptions(kDefaultFlags), {}};
  std::vector<MenuItem> items = MenuItems();
  if (items.empty())
    Fail(loc, "MENU without items");
  ByteWriter w;
  w.Word(0);
  w.Word(0);
  WriteItems(w, items);
  r.data = std::move(w.bytes);
  Add(std::move(r), loc);
}

} // namespace rc
