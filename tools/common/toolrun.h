/* Running another program from a tool: by argument vector, never
 * through a shell. */
#pragma once

#include <string>
#include <vector>

/* ImageMagick's convert, where the system's package puts it. */
extern const char kToolConvert[];

/* Runs argv[0] with argv; true when it exits with 0. */
bool ToolRun(std::vector<std::string> argv);
