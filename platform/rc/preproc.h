/* The preprocessor of resource scripts: #define (object-like macros with
 * simple expressions; function-like ones are recorded for #ifdef but not
 * expanded), #undef, #if/#ifdef/#ifndef/#elif/#else/#endif with defined(),
 * #include "file" and <file>, #pragma once, #error.
 *
 * As the old compiler did, a header (.h or .c) counts only for its
 * preprocessor lines: the C declarations in it are skipped. Any other file,
 * the script first of all, yields tokens. RC_INVOKED is defined. */
#pragma once

#include "token.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rc {

class Preprocessor {
public:
  explicit Preprocessor(std::vector<std::string> includeDirs);

  /* The script's tokens after preprocessing, ending with an End token. */
  std::vector<Token> Run(const std::string &rcPath);

  /* Every file read so far, for the build's dependency list. */
  const std::vector<std::string> &FilesRead() const { return filesRead_; }
  void NoteFileRead(const std::string &path) { filesRead_.push_back(path); }

  /* Where a data file named by the script is: beside the script, then in
   * the include directories. */
  std::string FindDataFile(const std::string &name) const;

private:
  struct Macro {
    bool function = false;
    std::vector<Token> body;
  };
  struct Cond {
    bool parentActive; /* the enclosing section is read */
    bool active;       /* this branch is read */
    bool taken;        /* some branch of this #if was read */
    bool sawElse;
    Loc loc;
  };

  void ProcessFile(const std::string &path, bool tokens, int depth);
  void Directive(const std::string &line, const Loc &loc, const std::string &path, bool tokens,
                 int depth);
  void Include(const std::string &rest, const Loc &loc, const std::string &path, bool tokens,
               int depth);
  void DefineMacro(const std::string &rest, const Loc &loc);
  bool Condition(const std::string &rest, const Loc &loc);
  void Expand(const std::vector<Token> &in, std::vector<Token> &out, int depth);
  bool Active() const { return conds_.empty() || conds_.back().active; }

  std::vector<std::string> includeDirs_;
  std::string rcDir_;
  std::map<std::string, Macro> macros_;
  std::vector<std::string> expanding_;
  std::vector<Cond> conds_;
  std::set<std::string> once_;
  std::vector<std::string> filesRead_;
  std::vector<Token> out_;
};

} // namespace rc
