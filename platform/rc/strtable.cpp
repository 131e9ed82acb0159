/* STRINGTABLE: strings gathered from every table of the script into blocks
 * of 16; string id n lives in block (n >> 4) + 1 at index n & 15. Each
 * string is a length byte and its characters, no NUL; a missing one is a
 * zero length. A block takes the memory options of the table that opened
 * it. */
#include "parser.h"

#include "bytes.h"

namespace rc {

void Parser::StringTable() {
  uint16_t flags = ParseOptions(kDefaultFlags);
  ExpectBegin();
  while (!AtEnd()) {
    Loc at = c_.Peek().loc;
    uint16_t id = ParseWord();
    c_.Accept(",");
    std::string s = ParseString("a string");
    if (s.size() > 255)
      Fail(at, "string " + std::to_string(id) + " is longer than 255 characters");
    auto [it, created] = strings_.try_emplace((uint16_t)((id >> 4) + 1), StringBlock{flags, {}});
    std::optional<std::string> &slot = it->second.strings[id & 15];
    if (slot)
      Fail(at, "string " + std::to_string(id) + " defined twice");
    slot = std::move(s);
  }
  c_.Next();
}

void Parser::FlushStrings() {
  for (const auto &[block, b] : strings_) {
    ByteWriter w;
    for (const auto &s : b.strings) {
      w.Byte(s ? s->size() : 0);
      if (s)
        w.Append((const uint8_t *)s->data(), s->size());
    }
    res_.push_back(Resource{ResId::Number(kRtString), ResId::Number(block), b.flags, w.bytes});
  }
  strings_.clear();
}

} // namespace rc
