/* The Color Configure applet's view of the kit's store: KCMS.INI read
 * into sections, the profiles its device transforms use, configurations
 * 1 to 14 by name; changes are kept until KcfgWrite copies the added
 * profiles in, writes KCMS.INI and deletes the removed profiles. */
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kcfg {

using Section = std::vector<std::pair<std::string, std::string>>;

struct Store {
  std::string dir;                                    /* the store's Linux directory */
  std::vector<std::pair<std::string, Section>> ini;   /* KCMS.INI's sections in order */
  std::vector<std::pair<std::string, std::string>> added; /* file in the store, from where */
  std::vector<std::string> removed;                   /* files to delete */
};

/* Reads dir/KCMS.INI; false when it cannot be read. */
bool Load(Store &s, const std::string &dir);
/* The profile files the device transforms use, each once, in order. */
std::vector<std::string> Profiles(const Store &s);
/* Configuration n's name, "" when it has none. */
std::string ConfigName(const Store &s, int n);
void SetConfigName(Store &s, int n, const std::string &name);
/* Adds the ICC file at path as device transforms of its class: a monitor
 * or colour space both sides of class 5, a scanner the input side of class
 * 1, a printer the output side of class 2 and its read-back side of class
 * 17. "" when done, else why not. */
std::string AddProfile(Store &s, const std::string &path);
/* Removes the profile, its device transforms, the sequences they are in
 * and those sequences from the configurations. "" when done, else why not
 * (a profile that configuration 0 uses stays). */
std::string RemoveProfile(Store &s, const std::string &file);
/* The changes into the store; false when a file cannot be written. */
bool Write(Store &s);

} // namespace kcfg
