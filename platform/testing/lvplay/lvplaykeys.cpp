/* Keys by name ("Ctrl+O", "Alt+F4", "Shift+Esc") and text typed on a
 * United States keyboard, both through the keyboard's own path so that
 * accelerators and the system keys see them. */
#include "lvplay.h"

#include "lvtest/desktop.h"

#include <strings.h>

#include <cctype>
#include <cstring>

namespace lvp {
namespace {

struct KeyName {
  const char *name;
  UINT vk;
};

// Names are compared without regard to case, so "esc" and "Esc" are the same key.
const KeyName kNames[] = {
    {"Enter", VK_RETURN},   {"Esc", VK_ESCAPE},      {"Tab", VK_TAB},     {"Space", VK_SPACE},
    {"Backspace", VK_BACK}, {"Delete", VK_DELETE},   {"Insert", VK_INSERT}, {"Home", VK_HOME},
    {"End", VK_END},        {"PageUp", VK_PRIOR},    {"PageDown", VK_NEXT}, {"Left", VK_LEFT},
    {"Right", VK_RIGHT},    {"Up", VK_UP},           {"Down", VK_DOWN},
};

/* The virtual key of a key's name; 0 for none. */
UINT KeyOf(const std::string &name) {
  // The virtual keys of letters and digits equal their upper-case ASCII codes: "o" gives 0x4F.
  if (name.size() == 1 && std::isalnum((unsigned char)name[0]))
    return (UINT)std::toupper((unsigned char)name[0]);
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && std::isdigit((unsigned char)name[1])) {
    int n = std::atoi(name.c_str() + 1);
    // Turning the number back into text rejects what atoi lets through: "F1x" reads as 1, but "1"
    // is not "1x"; "F05" fails likewise. F12 gives VK_F1 + 11.
    if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1))
      return (UINT)(VK_F1 + n - 1);
    return 0;
  }
  for (const KeyName &k : kNames)
    if (strcasecmp(k.name, name.c_str()) == 0)
      return k.vk;
  return 0;
}

/* The key of a character and whether Shift makes it. */
bool KeyOfChar(char c, UINT *vk, bool *shift) {
  // These three tables run in parallel, so a change to one needs the same position changed in the
  // others: '/' and '?' are both at index 10 and share the key 0xBF.
  static const char kPlain[] = "`-=[]\\;',./";
  static const char kShifted[] = "~_+{}|:\"<>?";
  static const UINT kKeys[] = {0xC0, 0xBD, 0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF};
  // The index is the digit whose key makes the character: '!' is at 1, so it is Shift with '1'.
  // The searches below test c first, because strchr would match a zero character at the string's
  // end.
  static const char kDigitsShifted[] = ")!@#$%^&*(";
  *shift = false;
  if (std::isalpha((unsigned char)c)) {
    *vk = (UINT)std::toupper((unsigned char)c);
    *shift = std::isupper((unsigned char)c);
  } else if (std::isdigit((unsigned char)c)) {
    *vk = (UINT)c;
  } else if (c == ' ') {
    *vk = VK_SPACE;
  } else if (const char *p = c ? std::strchr(kDigitsShifted, c) : nullptr) {
    *vk = (UINT)('0' + (p - kDigitsShifted));
    *shift = true;
  } else if (const char *q = c ? std::strchr(kPlain, c) : nullptr) {
    *vk = kKeys[q - kPlain];
  } else if (const char *s = c ? std::strchr(kShifted, c) : nullptr) {
    *vk = kKeys[s - kShifted];
    *shift = true;
  } else {
    return false;
  }
  return true;
}

} // namespace

Reason PressChord(const std::string &chord) {
  std::vector<UINT> mods;
  std::string rest = chord;
  // Each turn takes one modifier off the front: "Ctrl+O" leaves VK_CONTROL in mods and "O" in
  // rest. A '+' at the very end is not split off, and KeyOf then finds no such key.
  for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
    std::string m = rest.substr(0, plus);
    if (strcasecmp(m.c_str(), "Ctrl") == 0)
      mods.push_back(VK_CONTROL);
    else if (strcasecmp(m.c_str(), "Shift") == 0)
      mods.push_back(VK_SHIFT);
    else if (strcasecmp(m.c_str(), "Alt") == 0)
      mods.push_back(VK_MENU);
    else
      return "unknown key \"" + chord + "\"";
    rest = rest.substr(plus + 1);
  }
  // The whole chord is resolved before anything is pressed, so an unknown name never leaves a
  // modifier held down.
  UINT vk = KeyOf(rest);
  if (!vk)
    return "unknown key \"" + chord + "\"";
  for (UINT m : mods)
    lvt::KeyDown(m);
  lvt::Key(vk);
  // Modifiers are released in the reverse order of pressing. The test comes before the decrement
  // takes effect, so the unsigned index ends properly even when mods is empty.
  for (size_t i = mods.size(); i-- > 0;)
    lvt::KeyUp(mods[i]);
  return "";
}

Reason TypeText(const std::string &text) {
  // The first pass only checks, so that text with a character this keyboard lacks fails before any
  // of it is typed.
  for (char c : text) {
    UINT vk;
    bool shift;
    if (!KeyOfChar(c, &vk, &shift))
      return std::string("cannot type \"") + c + "\"";
  }
  for (char c : text) {
    UINT vk;
    bool shift;
    KeyOfChar(c, &vk, &shift);
    // Shift goes down and up around each character that needs it: "Hi!" is Shift+H, I, Shift+1.
    if (shift)
      lvt::Chord({VK_SHIFT}, vk);
    else
      lvt::Key(vk);
  }
  return "";
}

} // namespace lvp
