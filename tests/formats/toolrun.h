/* Running fio and the independent tools from the format tests: by
 * argument vector, never through a shell. */
#pragma once

#include <string>
#include <vector>

struct RunResult {
  int status = -1; /* exit status; 128 + signal when killed */
  std::string out, err;
};

RunResult RunTool(const std::vector<std::string> &argv, const std::string &stdinFile = "");
/* FALSE (with a test failure naming the tool) when a tool is missing. */
bool NeedTool(const std::string &name);
/* A fresh directory for one test under the test home. */
std::string ScratchDir(const std::string &name);
/* fio's path in the build tree. */
std::string FioPath();
/* The pixels of an image file as 8-bit RGB, decoded by ImageMagick. */
std::string MagickRgb(const std::string &file);
/* The pixels of an image file as 8-bit RGB, decoded by Pillow. */
std::string PillowRgb(const std::string &file);
/* 8-bit RGB pixels of two colours as black and white: the lighter colour
 * by luminance white, the darker black, as RGB again. */
std::string LighterAsWhite(const std::string &rgb);
/* Cuts copies of a valid file at 0 and 1 bytes, at the format's header
 * length less one and at half its length (or at middle, for a file whose
 * first half holds all the reader reads), and reads each through fio:
 * every one must fail with a report that carries its code. */
void ExpectCutCopiesReported(const std::string &file, size_t headerLength, size_t middle = 0);
/* Writes bytes to a file. */
void WriteBytes(const std::string &path, const std::string &bytes);
std::string ReadBytes(const std::string &path);
