/* fio: the plug-in harness.
 *
 *   fio [--plugins DIR] list [--options EXT]
 *   fio [--plugins DIR] info FILE
 *   fio [--plugins DIR] read FILE OUT [--mask MASK.pgm | --preview]
 *   fio [--plugins DIR] write IN OUT [--type N] [--mask MASK.pgm] [--opt KEY=VALUE ...]
 *
 * Exit status 0 on success; 1 with the failure on stderr, a plug-in's
 * ErrInfo text with its module, place, detail and message id in brackets. */
#include "fiohost.h"
#include "fioopts.h"
#include "netpbm.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Parses the command line, loads the plug-in formats once and hands them to one of four commands.
// List prints them; Info and Read let FioIdentify choose the format and build the file record;
// Write loads netpbm pixels, converts them, picks a format by the target's extension and passes a
// new record to FioWrite. That record is a global handle which the command itself must release
// with FileDataFree. Failures go through Fail and give 1, while a malformed command line gives 2.
int Usage() {
  fputs("usage: fio [--plugins DIR] list [--options EXT]\n"
        "       fio [--plugins DIR] info FILE\n"
        "       fio [--plugins DIR] read FILE OUT [--mask MASK.pgm | --preview]\n"
        "       fio [--plugins DIR] write IN OUT [--type N] [--mask MASK.pgm] [--opt KEY=VALUE ...]\n",
        stderr);
  return 2;
}

int Fail(const std::string &message) {
  fprintf(stderr, "fio: %s\n", message.c_str());
  return 1;
}

// Looks beside the running executable, not in the current directory: /opt/b/fio gives
// /opt/b/PLUG_IN2. readlink writes no terminator, so the string is built from the returned length.
std::string DefaultPluginDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, (size_t)n) : std::string("./fio");
  return exe.substr(0, exe.rfind('/')) + "/PLUG_IN2";
}

std::string Types(WORD mask) {
  static const FioType all[] = {FIO_BW, FIO_INDEX16, FIO_INDEX256, FIO_GRAY, FIO_HICOLOR, FIO_TRUECOLOR, FIO_CMYK};
  std::string s;
  for (FioType t : all)
    if (mask & FioTypeBit(t))
      s += (s.empty() ? "" : ",") + std::to_string(t);
  return s.empty() ? "-" : s;
}

std::string ExtensionOf(const std::string &path) {
  size_t slash = path.find_last_of('/'), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  std::string e = path.substr(dot + 1);
  for (char &c : e)
    c = (char)toupper((unsigned char)c);
  return e;
}

int List(const std::vector<FioFormat> &formats, const std::vector<std::string> &args) {
  if (args.size() == 2 && args[0] == "--options") {
    for (const FioOption *o : FioOptionsOf(args[1])) {
      std::string values;
      for (WORD v : o->values)
        values += (values.empty() ? "" : "|") + std::to_string(v);
      printf("%s=%s\t%s\n", o->name, values.c_str(), o->meaning);
    }
    return 0;
  }
  if (!args.empty())
    return Usage();
  for (size_t i = 0; i < formats.size(); i++) {
    const FORMATINFO &fi = formats[i].info;
    // The number printed is the index plus one, the same count that FormatNumber uses in a file
    // record.
    printf("%zu\t%s\t%s\t%s\t%s\n", i + 1, fi.Extension, fi.Description, Types(fi.ReadMask).c_str(),
           Types(fi.WriteMask).c_str());
  }
  return 0;
}

int Info(const std::vector<FioFormat> &formats, const std::string &path) {
  std::string error;
  HGLOBAL h = FioIdentify(formats, path, &error);
  if (!h)
    return Fail(error);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  const FORMATINFO &fi = formats[fd->FormatNumber - 1u].info;
  printf("format: %s\n", fi.Extension);
  printf("description: %s\n", fi.Description);
  printf("width: %u\nheight: %u\nbits: %u\ntype: %d\n", fd->Image.Width, fd->Image.Height, fd->Image.Bits,
         fd->Image.Type);
  printf("xres: %ld\nyres: %ld\n", (long)fd->Image.XResolution, (long)fd->Image.YResolution);
  printf("compression: %u\nroworder: %u\nmaskchannels: %u\nchannellayout: %d\n", fd->Compression, fd->RowOrder,
         fd->MaskChannel, fd->ChannelLayout);
  printf("readable: %u\ntailsize: %u\nfilesize: %ld\n", fd->HasMainImage, fd->TailSize, (long)fd->FileSize);
  GlobalUnlock(h);
  FileDataFree(h);
  return 0;
}

int Read(const std::vector<FioFormat> &formats, const std::vector<std::string> &args) {
  std::string mask;
  // --mask with its value makes four arguments and --preview makes three, so the two cannot be
  // combined.
  bool preview = args.size() == 3 && args[2] == "--preview";
  if (args.size() == 4 && args[2] == "--mask")
    mask = args[3];
  else if (args.size() != 2 && !preview)
    return Usage();
  std::string error;
  HGLOBAL h = FioIdentify(formats, args[0], &error);
  if (!h)
    return Fail(error);
  FioImage image;
  bool ok = preview ? FioReadPreview(formats, h, args[0], &image, &error)
                    : FioRead(formats, h, args[0], !mask.empty(), &image, &error);
  // The pixels are in image by now, so the record is released before the result is examined;
  // success and failure then share this one release.
  FileDataFree(h);
  if (!ok)
    return Fail(error);
  if (!NetpbmWrite(args[1], image, &error))
    return Fail(error);
  // A file without a mask leaves the --mask output unwritten, and the command still succeeds.
  if (!mask.empty() && image.HasMask() && !NetpbmWriteMask(mask, image, &error))
    return Fail(error);
  return 0;
}

int Write(const std::vector<FioFormat> &formats, const std::vector<std::string> &args) {
  if (args.size() < 2)
    return Usage();
  int type = 0;
  std::string mask;
  std::vector<std::string> options;
  for (size_t i = 2; i < args.size(); i++) {
    if (i + 1 >= args.size())
      return Usage();
    if (args[i] == "--type")
      type = atoi(args[++i].c_str());
    else if (args[i] == "--mask")
      mask = args[++i];
    else if (args[i] == "--opt")
      options.push_back(args[++i]);
    else
      return Usage();
  }
  std::string error;
  FioImage in, image;
  if (!NetpbmRead(args[0], &in, &error))
    return Fail(error);
  if (!mask.empty() && !NetpbmReadMask(mask, &in, &error))
    return Fail(error);
  // A type of 0, which is also what atoi gives for text that is no number, keeps the input's own
  // type.
  if (!FioConvert(in, type ? (FioType)type : in.type, &image, &error))
    return Fail(error);
  std::string ext = ExtensionOf(args[1]);
  size_t format = formats.size();
  // formats.size() stands for "none yet", so the loop ends at the first format that has the
  // extension and can write.
  for (size_t i = 0; i < formats.size() && format == formats.size(); i++)
    if (ext == formats[i].info.Extension && formats[i].info.WriteMask)
      format = i;
  if (format == formats.size())
    return Fail("no plug-in writes ." + ext + " files");
  if (!(formats[format].info.WriteMask & FioTypeBit(image.type)))
    return Fail("Writing this image type is not supported: the " + ext + " plug-in does not write type " +
                std::to_string(image.type));
  // GHND zeroes the block. The options must go in before FioWrite, which takes a zero XResolution
  // as unset and fills in its default.
  HGLOBAL h = GlobalAlloc(GHND, FILEDATA_SIZE);
  if (!h)
    return Fail("Insufficient global memory. [Y010]");
  for (const std::string &o : options) {
    if (!FioApplyOption(h, ext, o, &error)) {
      FileDataFree(h);
      return Fail(error);
    }
  }
  bool ok = FioWrite(formats, format, h, image, args[1], &error);
  FileDataFree(h);
  return ok ? 0 : Fail(error);
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string dir = DefaultPluginDir();
  // The switch is recognised only as the first word, ahead of the command; anywhere else it
  // reaches the command as an ordinary argument.
  if (args.size() >= 2 && args[0] == "--plugins") {
    dir = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty())
    return Usage();
  std::string command = args[0];
  args.erase(args.begin());
  std::vector<FioFormat> formats;
  std::string error;
  // Loading comes before the command is looked at, so an unreadable plug-in directory gives 1 even
  // when the command word is unknown.
  if (!FioLoadFormats(dir, &formats, &error))
    return Fail(error);
  if (command == "list")
    return List(formats, args);
  if (command == "info" && args.size() == 1)
    return Info(formats, args[0]);
  if (command == "read")
    return Read(formats, args);
  if (command == "write")
    return Write(formats, args);
  return Usage();
}
