/* ICON and CURSOR: an .ico or .cur file becomes one resource per image
 * (RT_ICON, or RT_CURSOR whose data begins with the hot spot's x and y
 * WORDs) under ordinals counted through the module, plus a group resource
 * (RT_GROUP_ICON, RT_GROUP_CURSOR) that lists them.
 *
 * Group: reserved WORD 0, type WORD (1 icon, 2 cursor), count WORD, then
 * 14-byte entries. Icons: width, height, colour count, reserved BYTEs,
 * planes, bit count WORDs, size DWORD, ordinal WORD. Cursors: width WORD,
 * height WORD (both masks, so twice the image's), planes, bit count WORDs,
 * size DWORD (hot spot included), ordinal WORD. Planes and bit count come
 * from the image's own header where the file's directory leaves them 0. */
#include "parser.h"

#include "bytes.h"

namespace rc {

void Parser::IconGroup(ResId name, const Loc &loc, bool cursor) {
  uint16_t flags = ParseOptions(kDefaultFlags);
  Loc at = c_.Peek().loc;
  std::string file = ParseFileName();
  std::string data = ReadDataFile(file, at);
  const unsigned type = cursor ? 2 : 1;
  if (data.size() < 6 || ReadWord(data, 0) != 0 || ReadWord(data, 2) != type ||
      ReadWord(data, 4) == 0)
    Fail(at, "'" + file + "' is not " + (cursor ? "a cursor" : "an icon") + " file");
  unsigned count = ReadWord(data, 4);
  if (6 + 16 * (size_t)count > data.size())
    Fail(at, "'" + file + "' is damaged");

  ByteWriter group;
  group.Word(0);
  group.Word(type);
  group.Word(count);
  for (unsigned i = 0; i < count; ++i) {
    size_t e = 6 + 16 * (size_t)i;
    uint32_t size = ReadDword(data, e + 8), offset = ReadDword(data, e + 12);
    if (size == 0 || offset > data.size() || size > data.size() - offset)
      Fail(at, "'" + file + "' is damaged");
    bool info = size >= 40 && ReadDword(data, offset) == 40;
    unsigned planes = info ? ReadWord(data, offset + 12) : 0;
    unsigned bits = info ? ReadWord(data, offset + 14) : 0;
    uint16_t &next = cursor ? nextCursor_ : nextIcon_;
    if (next == 0)
      Fail(at, "too many images");
    uint16_t ordinal = next++;

    Resource image{ResId::Number(cursor ? kRtCursor : kRtIcon), ResId::Number(ordinal), flags, {}};
    ByteWriter w;
    if (cursor) {
      w.Word(ReadWord(data, e + 4));
      w.Word(ReadWord(data, e + 6));
    }
    w.Append((const uint8_t *)data.data() + offset, size);
    image.data = std::move(w.bytes);
    Add(std::move(image), loc);

    if (cursor) {
      unsigned width = (uint8_t)data[e], height = (uint8_t)data[e + 1];
      if (info && ReadDword(data, offset + 4) <= 0xFFFF && ReadDword(data, offset + 8) <= 0xFFFF) {
        width = ReadDword(data, offset + 4);
        height = ReadDword(data, offset + 8);
      } else {
        width = width ? width : 256;
        height = 2 * (height ? height : 256);
      }
      group.Word(width);
      group.Word(height);
      group.Word(planes);
      group.Word(bits);
      group.Dword(size + 4);
    } else {
      group.Append((const uint8_t *)data.data() + e, 4);
      unsigned filePlanes = ReadWord(data, e + 4), fileBits = ReadWord(data, e + 6);
      group.Word(filePlanes ? filePlanes : planes);
      group.Word(fileBits ? fileBits : bits);
      group.Dword(size);
    }
    group.Word(ordinal);
  }
  Add(Resource{ResId::Number(cursor ? kRtGroupCursor : kRtGroupIcon), name, flags,
               std::move(group.bytes)},
      loc);
}

} // namespace rc
