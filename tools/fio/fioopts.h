/* The save options fio sets by name, as each plug-in's save-options
 * dialog stores them in the plug-in's tail of the FileData. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct FioOption {
  const char *extension; /* the format's extension */
  const char *name;      /* the field's name */
  WORD tailSize;         /* the plug-in's tail */
  WORD offset;           /* of the 16-bit field in the tail */
  std::vector<WORD> values;
  const char *meaning;
};

/* The options of the format with that extension. */
std::vector<const FioOption *> FioOptionsOf(const std::string &extension);

/* Applies "NAME=VALUE" to the (unlocked) record; false with a message. */
bool FioApplyOption(HGLOBAL fileData, const std::string &extension, const std::string &setting, std::string *error);
