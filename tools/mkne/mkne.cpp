/* mkne: writes an NE library made only of headers and resources, as the
 * plug-in tests need them, and each header defect they check.
 *
 *   mkne OUT [option | resource]...
 *
 * Resources (TYPE: "int" for the menu or information type by number, a
 * number such as 0x7F10 stored as given, or a type name; ID: a decimal
 * slot stored with bit 15 set, "=N" stored as N, or "@NAME" for a name):
 *   menu:TYPE:ID:TEXT                    word 3, TEXT, terminator
 *   info:TYPE:ID:MASK:CATEGORY           word 3, CATEGORY, terminator,
 *                                        the 16-byte information record
 *   infox:TYPE:ID:MASK:VERSION:SIZE:HOST:CATEGORY
 *                                        the same with the record's version,
 *                                        size field and host field given
 *   unterm:TYPE:ID:COUNT                 word 3, COUNT bytes 'A', no end
 *   infounterm:TYPE:ID:COUNT             the same for a category
 *   raw:TYPE:ID:TEXT                     TEXT as the whole resource
 * Options (defects):
 *   --mz HEX --ne HEX       the two signatures (default 5A4D, 454E)
 *   --reloc N --lfanew N    words at 0x18 and 0x3C (the header stays at 0x80)
 *   --os N                  target system byte (default 2)
 *   --winver HEX            expected Windows version (default 030A)
 *   --restab N              resource table offset word (default 0x40)
 *   --shift N               alignment shift (default 4)
 *   --cut N                 the file ends after N bytes
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Res {
  bool typeNamed = false;
  uint16_t typeId = 0;
  std::string typeName;
  bool idNamed = false;
  uint16_t id = 0;
  std::string idName;
  std::string data;
};

struct Options {
  uint16_t mz = 0x5A4D, ne = 0x454E;
  long reloc = 0x40, lfanew = 0x80;
  int os = 2;
  uint16_t winver = 0x030A;
  long restab = -1;
  int shift = 4;
  long cut = -1;
};

[[noreturn]] void Fail(const std::string &why) {
  std::fprintf(stderr, "mkne: %s\n", why.c_str());
  std::exit(2);
}

long Number(const std::string &s, int base = 0) {
  char *end = nullptr;
  long v = std::strtol(s.c_str(), &end, base);
  if (s.empty() || *end)
    Fail("not a number: " + s);
  return v;
}

void PutWord(std::string &out, size_t at, uint16_t v) {
  if (out.size() < at + 2)
    out.resize(at + 2, '\0');
  out[at] = char(v & 0xFF);
  out[at + 1] = char(v >> 8);
}

void PutLong(std::string &out, size_t at, uint32_t v) {
  PutWord(out, at, uint16_t(v));
  PutWord(out, at + 2, uint16_t(v >> 16));
}

std::string Word(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string Long(uint32_t v) { return Word(uint16_t(v)) + Word(uint16_t(v >> 16)); }

/* Splits "a:b:c:rest" into n fields, the last taking the rest. */
std::vector<std::string> Fields(const std::string &s, size_t n) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (f.size() + 1 < n) {
    size_t c = s.find(':', pos);
    if (c == std::string::npos)
      Fail("too few fields in " + s);
    f.push_back(s.substr(pos, c - pos));
    pos = c + 1;
  }
  f.push_back(s.substr(pos));
  return f;
}

void SetType(Res &r, const std::string &t, uint16_t intType) {
  if (t == "int") {
    r.typeId = intType;
  } else if (!t.empty() && t[0] >= '0' && t[0] <= '9') {
    r.typeId = uint16_t(Number(t));
  } else {
    r.typeNamed = true;
    r.typeName = t;
  }
}

void SetId(Res &r, const std::string &id) {
  if (!id.empty() && id[0] == '@') {
    r.idNamed = true;
    r.idName = id.substr(1);
  } else if (!id.empty() && id[0] == '=') {
    r.id = uint16_t(Number(id.substr(1)));
  } else {
    r.id = uint16_t(0x8000 | Number(id));
  }
}

std::string InfoRecord(uint16_t mask, uint16_t version, uint32_t size, const std::string &host) {
  std::string rec = Word(version) + Word(0) + Word(0) + Long(size) + Word(mask);
  std::string h = host;
  h.resize(4, ' ');
  return rec + h;
}

Res Parse(const std::string &arg) {
  Res r;
  std::string kind = arg.substr(0, arg.find(':'));
  if (kind == "menu") {
    auto f = Fields(arg, 4);
    SetType(r, f[1], 0xFF02);
    SetId(r, f[2]);
    r.data = Word(3) + f[3] + std::string(1, '\0');
  } else if (kind == "info") {
    auto f = Fields(arg, 5);
    SetType(r, f[1], 0xFF01);
    SetId(r, f[2]);
    r.data = Word(3) + f[4] + std::string(1, '\0') + InfoRecord(uint16_t(Number(f[3])), 4, 16, "    ");
  } else if (kind == "infox") {
    auto f = Fields(arg, 8);
    SetType(r, f[1], 0xFF01);
    SetId(r, f[2]);
    r.data = Word(3) + f[7] + std::string(1, '\0') +
             InfoRecord(uint16_t(Number(f[3])), uint16_t(Number(f[4])), uint32_t(Number(f[5])), f[6]);
  } else if (kind == "unterm" || kind == "infounterm") {
    auto f = Fields(arg, 4);
    SetType(r, f[1], kind == "unterm" ? 0xFF02 : 0xFF01);
    SetId(r, f[2]);
    r.data = Word(3) + std::string(size_t(Number(f[3])), 'A');
  } else if (kind == "raw") {
    auto f = Fields(arg, 4);
    SetType(r, f[1], 0xFF02);
    SetId(r, f[2]);
    r.data = f[3];
  } else {
    Fail("unknown argument " + arg);
  }
  return r;
}

/* The resource table: shift, type records each with its resources, the
 * end word, the names; resource offsets in units of 1 << shift from the
 * file's start, data placed from dataStart on. */
std::string ResourceTable(const std::vector<Res> &res, int shift, size_t dataStart, std::string &data) {
  std::vector<std::string> typeOrder;
  std::vector<std::vector<const Res *>> groups;
  for (const Res &r : res) {
    std::string key = r.typeNamed ? "n" + r.typeName : "i" + std::to_string(r.typeId);
    size_t g = 0;
    while (g < typeOrder.size() && typeOrder[g] != key)
      g++;
    if (g == typeOrder.size()) {
      typeOrder.push_back(key);
      groups.emplace_back();
    }
    groups[g].push_back(&r);
  }
  size_t fixed = 2 + 2;
  for (auto &g : groups)
    fixed += 8 + 12 * g.size();
  std::string names;
  auto nameOffset = [&](const std::string &n) {
    uint16_t off = uint16_t(fixed + names.size());
    names += char(n.size());
    names += n;
    return off;
  };
  int sh = shift > 15 ? 15 : shift;
  size_t unit = size_t(1) << sh;
  std::string table = Word(uint16_t(shift));
  size_t at = (dataStart + unit - 1) / unit * unit;
  data.assign(at - dataStart, '\0');
  for (auto &g : groups) {
    const Res &first = *g[0];
    table += Word(first.typeNamed ? nameOffset(first.typeName) : first.typeId);
    table += Word(uint16_t(g.size())) + Long(0);
    for (const Res *r : g) {
      size_t len = (r->data.size() + unit - 1) / unit * unit;
      table += Word(uint16_t(at >> sh)) + Word(uint16_t(len >> sh)) + Word(0x0C30);
      table += Word(r->idNamed ? nameOffset(r->idName) : r->id) + Long(0);
      data += r->data;
      data.resize(data.size() + (len - r->data.size()), '\0');
      at += len;
    }
  }
  table += Word(0);
  return table + names + std::string(1, '\0');
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2)
    Fail("usage: mkne OUT [option | resource]...");
  Options o;
  std::vector<Res> res;
  for (int i = 2; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc)
        Fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--mz") o.mz = uint16_t(Number(value(), 16));
    else if (a == "--ne") o.ne = uint16_t(Number(value(), 16));
    else if (a == "--reloc") o.reloc = Number(value());
    else if (a == "--lfanew") o.lfanew = Number(value());
    else if (a == "--os") o.os = int(Number(value()));
    else if (a == "--winver") o.winver = uint16_t(Number(value(), 16));
    else if (a == "--restab") o.restab = Number(value());
    else if (a == "--shift") o.shift = int(Number(value()));
    else if (a == "--cut") o.cut = Number(value());
    else res.push_back(Parse(a));
  }

  const size_t neAt = 0x80, tableAt = neAt + 0x40;
  std::string file(neAt, '\0');
  PutWord(file, 0, o.mz);
  PutWord(file, 2, 0x80);
  PutWord(file, 4, 1);
  PutWord(file, 8, 4);
  PutWord(file, 0x18, uint16_t(o.reloc));
  PutLong(file, 0x3C, uint32_t(o.lfanew));
  const char stub[] = "This program requires Microsoft Windows.\r\n$";
  std::memcpy(&file[0x40], stub, sizeof stub - 1);

  std::string modName = "LVTEST";
  std::string afterTable;
  std::string data;
  size_t tableSize = ResourceTable(res, o.shift, 0, data).size();
  std::string resident = std::string(1, char(modName.size())) + modName + Word(0) + std::string(1, '\0');
  size_t residentAt = tableAt + tableSize;
  size_t modRefAt = residentAt + resident.size();
  size_t importAt = modRefAt;
  size_t entryAt = importAt + 1;
  std::string nonres = std::string(1, char(modName.size())) + modName + Word(0) + std::string(1, '\0');
  size_t nonresAt = entryAt + 2;
  size_t dataStart = nonresAt + nonres.size();
  std::string table = ResourceTable(res, o.shift, dataStart, data);

  std::string ne(0x40, '\0');
  PutWord(ne, 0, o.ne);
  ne[2] = 5;
  ne[3] = 10;
  PutWord(ne, 0x04, uint16_t(entryAt - neAt));
  PutWord(ne, 0x06, 2);
  PutWord(ne, 0x0C, 0x8302);
  PutWord(ne, 0x20, uint16_t(nonres.size()));
  PutWord(ne, 0x22, 0x40);
  PutWord(ne, 0x24, uint16_t(o.restab < 0 ? tableAt - neAt : size_t(o.restab)));
  PutWord(ne, 0x26, uint16_t(residentAt - neAt));
  PutWord(ne, 0x28, uint16_t(modRefAt - neAt));
  PutWord(ne, 0x2A, uint16_t(importAt - neAt));
  PutLong(ne, 0x2C, uint32_t(nonresAt));
  PutWord(ne, 0x32, uint16_t(o.shift));
  PutWord(ne, 0x34, uint16_t(res.size()));
  ne[0x36] = char(o.os);
  PutWord(ne, 0x3E, o.winver);

  file += ne + table + resident + std::string(1, '\0') + Word(0) + nonres + data;
  if (o.cut >= 0 && size_t(o.cut) < file.size())
    file.resize(size_t(o.cut));
  FILE *out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0)
    Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
