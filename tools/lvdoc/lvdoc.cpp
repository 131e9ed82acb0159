/* lvdoc: the document area from the command line, over netpbm files
 * (four-channel PAM for CMYK).
 *
 *   lvdoc compose IMAGE FLOAT MASK X Y OUT [--merge]
 *   lvdoc tint LAYER IMAGE MODE OUT [--custom VALUE,PERCENT] [--left L --width W]
 *   lvdoc channel IMAGE C OUT [FLOAT MASK X Y]
 *   lvdoc maskedbg IMAGE MASK R,G,B OUT
 *   lvdoc masklayer IMAGE MASK OUT
 *   lvdoc undo IMAGE PREFIX
 *   lvdoc demo DIR
 *
 * Exit status 0 on success, 1 with the failure on stderr, 2 for a command
 * line it does not know. Image memory lives under LUMIVEX_HOME; the
 * windows are hidden ones of the headless screen. */
#include "lvdoc.h"

#include "bufstore.h"
#include "doc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Command {
  const char *name;
  size_t minArgs, maxArgs;
  int (*run)(const LvdocArgs &args);
  const char *usage;
};

const Command kCommands[] = {
    {"compose", 6, 7, LvdocCompose, "compose IMAGE FLOAT MASK X Y OUT [--merge]"},
    {"tint", 4, 10, LvdocTint, "tint LAYER IMAGE MODE OUT [--custom VALUE,PERCENT] [--left L --width W]"},
    {"channel", 3, 7, LvdocChannel, "channel IMAGE C OUT [FLOAT MASK X Y]"},
    {"maskedbg", 4, 4, LvdocMaskedBg, "maskedbg IMAGE MASK R,G,B OUT"},
    {"masklayer", 3, 3, LvdocMaskLayer, "masklayer IMAGE MASK OUT"},
    {"undo", 2, 2, LvdocUndo, "undo IMAGE PREFIX"},
    {"demo", 1, 1, LvdocDemo, "demo DIR"},
};

int Usage() {
  for (size_t i = 0; i < sizeof kCommands / sizeof kCommands[0]; i++)
    fprintf(stderr, "%s lvdoc %s\n", i ? "      " : "usage:", kCommands[i].usage);
  return 2;
}

} // namespace

int LvdocFail(const std::string &message) {
  fprintf(stderr, "lvdoc: %s\n", message.c_str());
  return 1;
}

bool LvdocNumber(const std::string &text, long min, long max, long *value) {
  char *end = nullptr;
  long v = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < min || v > max)
    return false;
  *value = v;
  return true;
}

int main(int argc, char **argv) {
  if (argc < 2)
    return Usage();
  const Command *command = nullptr;
  for (const Command &c : kCommands)
    if (strcmp(argv[1], c.name) == 0)
      command = &c;
  LvdocArgs args(argv + 2, argv + argc);
  if (!command || args.size() < command->minArgs || args.size() > command->maxArgs)
    return Usage();
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  if (VmInit() != 1)
    return LvdocFail("image memory did not start");
  if (DocInitTable() != 1)
    return LvdocFail("the document table was not made");
  int status = command->run(args);
  VmShutdown();
  return status;
}
