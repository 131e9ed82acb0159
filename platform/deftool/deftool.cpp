/* lvdeftool: turns a module's .def file into the C++ source of its module
 * descriptor (name, export table, entry, resources) and of the constructor
 * that registers it with the kernel as the module is loaded.
 *
 *   lvdeftool library|program FILE.def OUT.cpp MODULEFILE
 *
 * MODULEFILE is the name the build gives the module's file (KMISC.DLL);
 * the .def's module name must be its base name. A damaged .def stops the
 * build with "FILE.def:LINE: message".
 */
#include "deffile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Upper(std::string s) {
  for (char &c : s)
    c = (char)toupper((unsigned char)c);
  return s;
}

// Builds the whole source as text from a DefFile that ParseDef has accepted. Functions are
// declared first, then come the export table and the descriptor that take their addresses, and
// last the object that registers the descriptor.
std::string Emit(const deftool::DefFile &def, const std::string &defPath) {
  const char *entry = def.library ? "LibMain" : "WinMain";
  std::ostringstream o;
  o << "/* Made by lvdeftool from " << defPath << "; edit that file instead. */\n"
    << "#include \"internal/module.h\"\n\n"
    << "extern \"C\" {\n";
  // Only the addresses of these functions are used, so a bare void(void) will do for a function of
  // any signature. The two entry points are left out because they are declared below with their
  // real parameters, and two extern "C" declarations must agree.
  for (const deftool::Export &e : def.exports)
    if (e.internal != "LibMain" && e.internal != "WinMain")
      o << "void " << e.internal << "(void);\n";
  // Weak lets a module without an entry function still link; its address is then null in the
  // descriptor. Hidden keeps the reference from being bound to the function of the same name in
  // another module.
  if (def.library)
    o << "int LibMain(HINSTANCE, WORD, WORD, LPSTR) __attribute__((weak, visibility(\"hidden\")));\n";
  else
    o << "int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) __attribute__((weak, visibility(\"hidden\")));\n";
  o << "extern const lv::ResourceTable lv_module_resources __attribute__((weak, visibility(\"hidden\")));\n"
    << "}\n\n"
    << "namespace {\n\n";
  // C++ has no empty arrays, so without exports the table is left out and the descriptor gets
  // nullptr and a count of 0.
  if (!def.exports.empty()) {
    o << "const lv::ExportEntry kExports[] = {\n";
    for (const deftool::Export &e : def.exports) {
      // A NONAME export has a null name in the table and leaves its ordinal as the key.
      o << "    {" << (e.noName ? std::string("nullptr") : "\"" + e.name + "\"") << ", " << e.ordinal
        << ", reinterpret_cast<FARPROC>(&" << e.internal << ")},\n";
    }
    o << "};\n\n";
  }
  // The values are given by position, so their order must follow the fields of
  // lv::ModuleDescriptor. The registrar comes after the descriptor whose address it hands over;
  // its constructor runs as the module is loaded and its destructor as it is unloaded.
  o << "const lv::ModuleDescriptor kDescriptor = {\n"
    << "    \"" << def.name << "\",\n"
    << "    lv::ModuleKind::" << (def.library ? "Library" : "Program") << ",\n"
    << "    " << (def.exports.empty() ? "nullptr" : "kExports") << ",\n"
    << "    " << def.exports.size() << ",\n"
    << "    &lv_module_resources,\n"
    << "    reinterpret_cast<FARPROC>(&" << entry << "),\n"
    << "    " << def.heapSize << ",\n"
    << "};\n\n"
    << "/* Lets the loader know the file for one of ours before loading it. */\n"
    << "[[gnu::section(LV_MODULE_SECTION), gnu::used]] const char kMark[] = LV_MODULE_MARK \"\\0"
    << (def.library ? 'L' : 'P') << "\";\n\n"
    << "struct Registrar {\n"
    << "  Registrar() { lv::RegisterModule(&kDescriptor, &kDescriptor); }\n"
    << "  ~Registrar() { lv::UnregisterModule(&kDescriptor); }\n"
    << "} registrar;\n\n"
    << "} // namespace\n";
  return o.str();
}

} // namespace

// Exits with 2 for wrong arguments and 1 for any failure with the files. The output is opened only
// after every check has passed, so a damaged .def leaves an earlier output untouched.
int main(int argc, char **argv) {
  if (argc != 5 || (std::string(argv[1]) != "library" && std::string(argv[1]) != "program")) {
    std::fprintf(stderr, "usage: lvdeftool library|program FILE.def OUT.cpp MODULEFILE\n");
    return 2;
  }
  std::string kind = argv[1], defPath = argv[2], outPath = argv[3], moduleFile = argv[4];
  std::ifstream in(defPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", defPath.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  deftool::DefFile def;
  std::string error;
  if (!deftool::ParseDef(text.str(), &def, &error)) {
    // The error already starts with its line number, so joining it with ":" gives FILE.def:LINE:
    // message.
    std::fprintf(stderr, "%s:%s\n", defPath.c_str(), error.c_str());
    return 1;
  }
  if (def.library != (kind == "library")) {
    std::fprintf(stderr, "%s:1: a %s needs a %s statement\n", defPath.c_str(), kind.c_str(),
                 def.library ? "NAME" : "LIBRARY");
    return 1;
  }
  // KMISC.DLL gives KMISC; a name without a dot is taken whole, as substr then gets npos. ParseDef
  // has put def.name in upper case, so the case of MODULEFILE does not matter. A directory in
  // front of it would make the comparison fail.
  std::string base = Upper(moduleFile.substr(0, moduleFile.rfind('.')));
  if (def.name != base) {
    std::fprintf(stderr, "%s:1: module name %s does not match its file %s\n", defPath.c_str(), def.name.c_str(),
                 moduleFile.c_str());
    return 1;
  }
  std::string code = Emit(def, defPath);
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << code;
  // Closing flushes the buffer, so the one test below catches a failed open, a failed write and a
  // failed flush.
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", outPath.c_str());
    return 1;
  }
  return 0;
}
