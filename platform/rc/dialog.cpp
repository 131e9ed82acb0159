/* DIALOG: the 16-bit dialog template.
 *
 * Header: style DWORD, item count BYTE, x, y, cx, cy WORDs, menu name,
 * class name, caption, then point size WORD and face name when DS_SETFONT
 * is set. A name is a NUL-ended string, 0 alone for none, or 0xFF and a
 * WORD ordinal. Each item: x, y, cx, cy, id WORDs, style DWORD, class as
 * one byte 0x80-0x85 for the predefined classes or a string, text as a
 * string or 0xFF and a WORD ordinal, and a byte counting extra data (0). */
#include "parser.h"

#include "bytes.h"

#include <strings.h>

namespace rc {

namespace {

constexpr uint32_t kWsPopup = 0x80000000u;
constexpr uint32_t kWsChild = 0x40000000u;
constexpr uint32_t kWsVisible = 0x10000000u;
constexpr uint32_t kWsCaption = 0x00C00000u;
constexpr uint32_t kWsBorder = 0x00800000u;
constexpr uint32_t kWsSysmenu = 0x00080000u;
constexpr uint32_t kWsGroup = 0x00020000u;
constexpr uint32_t kWsTabstop = 0x00010000u;
constexpr uint32_t kDsSetfont = 0x40u;

enum : uint8_t { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListbox = 0x83,
                 kScrollbar = 0x84, kCombobox = 0x85 };

/* The short forms of CONTROL and the styles each adds, as the old
 * compiler documented them; every control also gets WS_CHILD|WS_VISIBLE. */
struct ShortForm {
  const char *keyword;
  bool hasText;
  uint8_t cls;
  uint32_t style;
};

const ShortForm kShortForms[] = {
    {"LTEXT", true, kStatic, 0x0 /* SS_LEFT */ | kWsGroup},
    {"RTEXT", true, kStatic, 0x2 /* SS_RIGHT */ | kWsGroup},
    {"CTEXT", true, kStatic, 0x1 /* SS_CENTER */ | kWsGroup},
    {"PUSHBUTTON", true, kButton, 0x0 /* BS_PUSHBUTTON */ | kWsTabstop},
    {"DEFPUSHBUTTON", true, kButton, 0x1 /* BS_DEFPUSHBUTTON */ | kWsTabstop},
    {"CHECKBOX", true, kButton, 0x2 /* BS_CHECKBOX */ | kWsTabstop},
    {"AUTOCHECKBOX", true, kButton, 0x3 /* BS_AUTOCHECKBOX */ | kWsTabstop},
    {"RADIOBUTTON", true, kButton, 0x4 /* BS_RADIOBUTTON */ | kWsTabstop},
    {"AUTORADIOBUTTON", true, kButton, 0x9 /* BS_AUTORADIOBUTTON */ | kWsTabstop},
    {"GROUPBOX", true, kButton, 0x7 /* BS_GROUPBOX */},
    {"EDITTEXT", false, kEdit, 0x0 /* ES_LEFT */ | kWsBorder | kWsTabstop},
    {"LISTBOX", false, kListbox, 0x1 /* LBS_NOTIFY */ | kWsBorder},
    {"COMBOBOX", false, kCombobox, 0x1 /* CBS_SIMPLE */ | kWsTabstop},
    {"SCROLLBAR", false, kScrollbar, 0x0 /* SBS_HORZ */},
    {"ICON", true, kStatic, 0x3 /* SS_ICON */},
};

const struct {
  const char *name;
  uint8_t cls;
} kClasses[] = {{"BUTTON", kButton},       {"EDIT", kEdit},           {"STATIC", kStatic},
                {"LISTBOX", kListbox},     {"SCROLLBAR", kScrollbar}, {"COMBOBOX", kCombobox}};

void WriteName(ByteWriter &w, const ResId &id) {
  if (id.numeric) {
    w.Byte(0xFF);
    w.Word(id.id);
  } else {
    w.Sz(id.name);
  }
}

} // namespace

void Parser::Dialog(ResId name, const Loc &loc) {
  Resource r{ResId::Number(kRtDialog), name, ParseOptions(kDefaultFlags), {}};
  uint16_t box[4];
  for (int i = 0; i < 4; ++i) {
    if (i)
      c_.Expect(",");
    box[i] = ParseWord();
  }
  uint32_t style = kWsPopup | kWsBorder | kWsSysmenu;
  bool haveCaption = false, haveFont = false, haveMenu = false;
  std::string caption, className, face;
  ResId menu;
  uint16_t points = 0;
  for (;;) {
    const Token &t = c_.Peek();
    if (IsWord(t, "STYLE")) {
      c_.Next();
      style = ParseStyle(0);
    } else if (IsWord(t, "CAPTION")) {
      c_.Next();
      caption = ParseString("a caption");
      haveCaption = true;
    } else if (IsWord(t, "MENU")) {
      c_.Next();
      menu = ParseName();
      haveMenu = true;
    } else if (IsWord(t, "CLASS")) {
      c_.Next();
      className = ParseString("a class name");
    } else if (IsWord(t, "FONT")) {
      c_.Next();
      points = ParseWord();
      c_.Expect(",");
      face = ParseString("a font name");
      haveFont = true;
    } else {
      break;
    }
  }
  if (haveCaption)
    style |= kWsCaption;
  if (haveFont)
    style |= kDsSetfont;
  else if (style & kDsSetfont)
    Fail(loc, "DS_SETFONT without a FONT statement");

  ExpectBegin();
  std::vector<uint8_t> items;
  int count = 0;
  while (!AtEnd()) {
    if (count == 255)
      Fail(c_.Peek().loc, "a dialog holds at most 255 controls");
    Control(c_.Next(), items);
    ++count;
  }
  c_.Next();

  ByteWriter w;
  w.Dword(style);
  w.Byte(count);
  for (uint16_t v : box)
    w.Word(v);
  if (haveMenu)
    WriteName(w, menu);
  else
    w.Byte(0);
  w.Sz(className);
  w.Sz(caption);
  if (style & kDsSetfont) {
    w.Word(points);
    w.Sz(face);
  }
  w.Append(items.data(), items.size());
  r.data = std::move(w.bytes);
  Add(std::move(r), loc);
}

void Parser::Control(const Token &kw, std::vector<uint8_t> &out) {
  if (kw.kind != Tok::Ident)
    Fail(kw.loc, "expected a control before '" + kw.text + "'");
  const ShortForm *form = nullptr;
  for (const ShortForm &f : kShortForms)
    if (IsWord(kw, f.keyword))
      form = &f;
  bool control = IsWord(kw, "CONTROL");
  if (!form && !control)
    Fail(kw.loc, "unknown control '" + kw.text + "'");
  bool icon = form && IsWord(kw, "ICON");

  ResId text = ResId::Named("");
  if (control || form->hasText) {
    const Token &t = c_.Peek();
    if (t.kind == Tok::String) {
      text = ResId::Named(c_.Next().str);
    } else if (icon && t.kind == Tok::Ident) {
      text = ResId::Named(Upper(c_.Next().text));
    } else {
      text = ResId::Number(ParseWord());
    }
    c_.Expect(",");
  }
  uint16_t id = ParseWord();
  c_.Expect(",");

  ResId cls = ResId::Number(0);
  uint32_t style = kWsChild | kWsVisible;
  if (control) {
    const Token &t = c_.Next();
    if (t.kind != Tok::String && t.kind != Tok::Ident)
      Fail(t.loc, "expected a class name before '" + t.text + "'");
    std::string name = t.kind == Tok::String ? t.str : t.text;
    cls = ResId::Named(name);
    for (const auto &k : kClasses)
      if (strcasecmp(name.c_str(), k.name) == 0)
        cls = ResId::Number(k.cls);
    c_.Expect(",");
    style = ParseStyle(style);
    c_.Expect(",");
  } else {
    cls = ResId::Number(form->cls);
    style |= form->style;
  }

  uint16_t box[4] = {0, 0, 0, 0};
  box[0] = ParseWord();
  c_.Expect(",");
  box[1] = ParseWord();
  if (!icon || c_.Accept(",")) {
    if (!icon)
      c_.Expect(",");
    box[2] = ParseWord();
    c_.Expect(",");
    box[3] = ParseWord();
    if (!control && c_.Accept(","))
      style = ParseStyle(style);
  }

  ByteWriter w;
  for (uint16_t v : box)
    w.Word(v);
  w.Word(id);
  w.Dword(style);
  if (cls.numeric)
    w.Byte(cls.id);
  else
    w.Sz(cls.name);
  if (text.numeric) {
    w.Byte(0xFF);
    w.Word(text.id);
  } else {
    w.Sz(text.name);
  }
  w.Byte(0);
  out.insert(out.end(), w.bytes.begin(), w.bytes.end());
}

} // namespace rc
