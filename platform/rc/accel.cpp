/* ACCELERATORS: 5-byte entries of flags BYTE, key WORD and command id
 * WORD; 0x80 in the flags of the last entry ends the table. A key is a
 * character ("a"), a control character ("^C"), or a number: a character
 * code, or a virtual-key code with VIRTKEY. */
#include "parser.h"

#include "bytes.h"

#include <cctype>

namespace rc {

namespace {

enum : uint8_t { kVirtkey = 0x01, kNoinvert = 0x02, kShift = 0x04, kControl = 0x08, kAlt = 0x10,
                 kLast = 0x80 };

struct Accel {
  uint8_t flags;
  uint16_t key;
  uint16_t id;
};

} // namespace

void Parser::Accelerators(ResId name, const Loc &loc) {
  Resource r{ResId::Number(kRtAccelerator), name, ParseOptions(kDefaultFlags), {}};
  ExpectBegin();
  std::vector<Accel> table;
  while (!AtEnd()) {
    const Token &t = c_.Peek();
    Loc at = t.loc;
    Accel a{0, 0, 0};
    bool control = false;
    if (t.kind == Tok::String) {
      c_.Next();
      const std::string &s = t.str;
      if (s.size() == 2 && s[0] == '^' && std::isalpha((unsigned char)s[1])) {
        a.key = (uint16_t)(std::toupper((unsigned char)s[1]) - 'A' + 1);
        control = true;
      } else if (s.size() == 1) {
        a.key = (uint8_t)s[0];
      } else {
        Fail(at, "an accelerator key is one character or ^ and a letter");
      }
    } else {
      a.key = ParseWord();
    }
    c_.Expect(",");
    a.id = ParseWord();
    bool ascii = false;
    for (;;) {
      bool comma = c_.Accept(",");
      const Token &o = c_.Peek();
      if (IsWord(o, "VIRTKEY")) a.flags |= kVirtkey;
      else if (IsWord(o, "ASCII")) ascii = true;
      else if (IsWord(o, "NOINVERT")) a.flags |= kNoinvert;
      else if (IsWord(o, "SHIFT")) a.flags |= kShift;
      else if (IsWord(o, "CONTROL")) a.flags |= kControl;
      else if (IsWord(o, "ALT")) a.flags |= kAlt;
      else if (comma) Fail(o.loc, "expected an accelerator option before '" + o.text + "'");
      else break;
      c_.Next();
    }
    if (ascii && (a.flags & kVirtkey))
      Fail(at, "an accelerator is ASCII or VIRTKEY, not both");
    if (control && (a.flags & kVirtkey))
      Fail(at, "a ^ key cannot be VIRTKEY");
    table.push_back(a);
  }
  c_.Next();
  if (table.empty())
    Fail(loc, "ACCELERATORS without entries");
  ByteWriter w;
  for (size_t i = 0; i < table.size(); ++i) {
    w.Byte(table[i].flags | (i + 1 == table.size() ? kLast : 0));
    w.Word(table[i].key);
    w.Word(table[i].id);
  }
  r.data = std::move(w.bytes);
  Add(std::move(r), loc);
}

} // namespace rc
