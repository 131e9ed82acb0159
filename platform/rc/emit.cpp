/* Writes the compiled resources as a C++ source that the module links:
 * byte arrays and the table lv_module_resources, hidden so that each
 * module's descriptor finds its own. Names from the script are written as
 * octal escapes wherever they are not plain, so no script text can change
 * the generated code. */
#include "resources.h"

#include <cctype>
#include <cstdio>

namespace rc {

namespace {

std::string CString(const std::string &s) {
  std::string out = "\"";
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '_' || ch == ' ' || ch == '.' || ch == '-') {
      out += (char)ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", ch);
      out += buf;
    }
  }
  return out + "\"";
}

void Field(std::string &out, const ResId &id) {
  if (id.numeric)
    out += "nullptr, " + std::to_string(id.id);
  else
    out += CString(id.name) + ", 0";
}

} // namespace

std::string EmitCpp(const std::vector<Resource> &resources, const std::string &scriptName) {
  std::string out = "/* Resources compiled from " + CString(scriptName) +
                    " by lvrc: generated, not edited. */\n"
                    "#include \"internal/module.h\"\n\nnamespace {\n\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    const std::vector<uint8_t> &d = resources[i].data;
    if (d.empty())
      continue;
    out += "const BYTE kData" + std::to_string(i) + "[] = {";
    for (size_t k = 0; k < d.size(); ++k) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%s0x%02x,", k % 16 ? " " : "\n  ", d[k]);
      out += buf;
    }
    out += "\n};\n\n";
  }
  if (!resources.empty()) {
    out += "const lv::ResourceEntry kEntries[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
      const Resource &r = resources[i];
      out += "  {";
      Field(out, r.type);
      out += ", ";
      Field(out, r.name);
      out += r.data.empty() ? std::string(", nullptr, 0") : ", kData" + std::to_string(i) + ", " +
                                                                std::to_string(r.data.size());
      char flags[16];
      std::snprintf(flags, sizeof flags, ", 0x%04x},\n", r.flags);
      out += flags;
    }
    out += "};\n\n";
  }
  out += "} // namespace\n\nextern \"C\" __attribute__((visibility(\"hidden\"))) const lv::ResourceTable "
         "lv_module_resources = {";
  out += resources.empty() ? "nullptr, 0" : "kEntries, " + std::to_string(resources.size());
  out += "};\n";
  return out;
}

std::string DepfileText(const std::string &target, const std::vector<std::string> &files) {
  auto escape = [](const std::string &p) {
    std::string o;
    for (char ch : p) {
      if (ch == ' ' || ch == '#' || ch == '\\')
        o += '\\';
      if (ch == '$')
        o += '$';
      o += ch;
    }
    return o;
  };
  std::string out = escape(target) + ":";
  for (const std::string &f : files)
    out += " \\\n  " + escape(f);
  return out + "\n";
}

} // namespace rc
