/* The edit control's text: breaking it into lines, words, filtering what
 * comes in by style, and the one change every edit goes through, with its
 * limit, its room, its undo and its notifications. */
#include "internal/edit.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace lv {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/* Breaks the hard line [s, end) into lines no wider than the room. */
void BreakLine(const Edit *e, int s, int end, std::vector<EditLine> *out) {
  int room = std::max(1, (int)(e->fmt.right - e->fmt.left));
  const std::string &t = e->text;
  int i = s;
  for (;;) {
    if (!EditWraps(e)) {
      out->push_back(EditLine{i, end - i});
      return;
    }
    int x = 0, j = i, after = -1; /* after: the first character past a run of blanks */
    while (j < end) {
      char c = t[(size_t)j];
      int w = EditAdvance(e, c, x);
      /* Blanks may hang past the edge; anything else breaks there. */
      if (c != ' ' && c != '\t' && x + w > room && j > i)
        break;
      x += w;
      ++j;
      if ((c == ' ' || c == '\t') && j < end && t[(size_t)j] != ' ' && t[(size_t)j] != '\t')
        after = j;
    }
    if (j >= end) {
      out->push_back(EditLine{i, end - i});
      return;
    }
    int cut = after > i ? after : j;
    out->push_back(EditLine{i, cut - i});
    i = cut;
  }
}

std::vector<EditLine> Lines(const Edit *e) {
  std::vector<EditLine> v;
  const std::string &t = e->text;
  int n = (int)t.size();
  if (!EditMulti(e)) {
    v.push_back(EditLine{0, n});
    return v;
  }
  for (int s = 0;;) {
    size_t at = t.find("\r\n", (size_t)s);
    int end = at == std::string::npos ? n : (int)at;
    BreakLine(e, s, end, &v);
    if (end >= n)
      break;
    s = end + 2;
  }
  return v;
}

/* Whether the text fits a control that does not scroll to make room. */
bool Fits(const Edit *e) {
  DWORD style = EditStyle(e);
  if (!EditMulti(e))
    return (style & ES_AUTOHSCROLL) || EditWidest(e) <= e->fmt.right - e->fmt.left;
  if (!(style & ES_AUTOVSCROLL) && (int)e->lines.size() > EditVisibleLines(e))
    return false;
  return EditWraps(e) || (style & ES_AUTOHSCROLL) || EditWidest(e) <= e->fmt.right - e->fmt.left;
}

char Fold(char c, DWORD style) {
  BYTE b = (BYTE)c;
  bool lower = (b >= 'a' && b <= 'z') || (b >= 0xE0 && b != 0xF7 && b != 0xFF);
  bool upper = (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7);
  if ((style & ES_UPPERCASE) && lower)
    return (char)(b - 0x20);
  if ((style & ES_LOWERCASE) && upper)
    return (char)(b + 0x20);
  return c;
}

} // namespace

int EditAdvance(const Edit *e, char c, int x) {
  if (e->password)
    return e->widths[(BYTE)e->password];
  if (c == '\t') {
    int tab = std::max(1, 8 * e->aveChar);
    return (x / tab + 1) * tab - x;
  }
  return e->widths[(BYTE)c];
}

int EditWidest(const Edit *e) {
  int w = 0;
  for (const EditLine &l : e->lines)
    w = std::max(w, EditTextWidth(e, l.start, l.len));
  return w;
}

void EditLayout(Edit *e) {
  e->lines = Lines(e);
  int n = (int)e->lines.size();
  e->top = std::clamp(e->top, 0, std::max(0, n - 1));
}

int EditLineOf(const Edit *e, int pos) {
  const std::vector<EditLine> &v = e->lines;
  auto it = std::upper_bound(v.begin(), v.end(), pos,
                             [](int p, const EditLine &l) { return p < l.start; });
  return it == v.begin() ? 0 : (int)(it - v.begin()) - 1;
}

int EditWordLeft(const Edit *e, int pos) {
  const std::string &t = e->text;
  while (pos > 0 && Blank(t[(size_t)pos - 1]))
    --pos;
  while (pos > 0 && !Blank(t[(size_t)pos - 1]))
    --pos;
  return pos;
}

int EditWordRight(const Edit *e, int pos) {
  const std::string &t = e->text;
  int n = (int)t.size();
  while (pos < n && !Blank(t[(size_t)pos]))
    ++pos;
  while (pos < n && Blank(t[(size_t)pos]))
    ++pos;
  return pos;
}

void EditWordAt(const Edit *e, int pos, int *from, int *to) {
  const std::string &t = e->text;
  int n = (int)t.size(), a = pos, b = pos;
  if (pos < n && Blank(t[(size_t)pos]) && (pos == 0 || Blank(t[(size_t)pos - 1]))) {
    *from = *to = pos;
    return;
  }
  while (a > 0 && !Blank(t[(size_t)a - 1]))
    --a;
  while (b < n && !Blank(t[(size_t)b]))
    ++b;
  *from = a;
  *to = b;
}

int EditSelStart(const Edit *e) { return std::min(e->anchor, e->caret); }
int EditSelEnd(const Edit *e) { return std::max(e->anchor, e->caret); }

std::string EditFilter(const Edit *e, const char *s, size_t n) {
  std::string out;
  DWORD style = EditStyle(e);
  bool multi = EditMulti(e);
  for (size_t i = 0; i < n && s[i]; ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      if (!multi)
        break;
      out += "\r\n";
      if (c == '\r' && i + 1 < n && s[i + 1] == '\n')
        ++i;
      continue;
    }
    out += Fold(c, style);
  }
  return out;
}

bool EditReplace(Edit *e, const std::string &in, EditDid kind) {
  return EditReplaceFrom(e, in, kind, e->anchor, e->caret);
}

bool EditReplaceFrom(Edit *e, const std::string &in, EditDid kind, int oldAnchor, int oldCaret) {
  HWND h = e->h;
  int from = EditSelStart(e), to = EditSelEnd(e);
  int len = (int)e->text.size();
  std::string s = in;
  bool maxed = false;
  long long room = (long long)e->limit - (len - (to - from));
  if ((long long)s.size() > room) {
    s.resize((size_t)std::max(0LL, room));
    if (!s.empty() && s.back() == '\r')
      s.pop_back(); /* never half a line break */
    maxed = true;
  }
  bool merge = kind != EditDid::Other && kind == e->did &&
               ((kind == EditDid::Typing && from == to && e->didAt == from) ||
                (kind == EditDid::Erasing && s.empty() && e->didAt == to));
  std::string before = e->text;
  std::vector<EditLine> lines = e->lines;
  try {
    auto apply = [&](size_t count) {
      e->text = before;
      e->text.replace((size_t)from, (size_t)(to - from), s, 0, count);
      EditLayout(e);
      return Fits(e);
    };
    if (!apply(s.size())) {
      /* Keep the longest start of s that fits. */
      size_t lo = 0, hi = s.size();
      while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (apply(mid))
          lo = mid;
        else
          hi = mid - 1;
      }
      if (lo && s[lo - 1] == '\r')
        --lo;
      s.resize(lo);
      apply(lo);
      maxed = true;
    }
  } catch (const std::bad_alloc &) {
    e->text.swap(before);
    e->lines.swap(lines);
    EditNotify(e, EN_ERRSPACE);
    return false;
  }
  if (s.empty() && from == to) {
    e->text.swap(before);
    e->lines.swap(lines);
    if (maxed)
      EditNotify(e, EN_MAXTEXT);
    return false;
  }
  if (!merge) {
    e->undo.valid = true;
    e->undo.text.swap(before);
    e->undo.anchor = oldAnchor;
    e->undo.caret = oldCaret;
  }
  e->anchor = e->caret = from + (int)s.size();
  e->did = kind;
  e->didAt = e->caret;
  e->modified = true;
  if (!EditSyncHandle(e))
    EditNotify(e, EN_ERRSPACE);
  if (maxed && (e = EditOf(h)))
    EditNotify(e, EN_MAXTEXT);
  if (!(e = EditOf(h)))
    return true;
  EditShowCaret(e);
  EditNotify(e, EN_UPDATE);
  if ((e = EditOf(h)))
    EditRedraw(e);
  if ((e = EditOf(h)))
    EditNotify(e, EN_CHANGE);
  return true;
}

bool EditUndoLast(Edit *e) {
  if (!e->undo.valid)
    return false;
  HWND h = e->h;
  e->text.swap(e->undo.text);
  std::swap(e->anchor, e->undo.anchor);
  std::swap(e->caret, e->undo.caret);
  int n = (int)e->text.size();
  e->anchor = std::min(e->anchor, n);
  e->caret = std::min(e->caret, n);
  e->did = EditDid::Other;
  e->modified = true;
  EditLayout(e);
  EditSyncHandle(e);
  EditShowCaret(e);
  EditNotify(e, EN_UPDATE);
  if ((e = EditOf(h)))
    EditRedraw(e);
  if ((e = EditOf(h)))
    EditNotify(e, EN_CHANGE);
  return true;
}

bool EditSyncHandle(Edit *e) {
  if (!e->handle)
    return true;
  UINT need = (UINT)e->text.size() + 1;
  if (LocalSize(e->handle) != need && !LocalReAlloc(e->handle, need, LMEM_MOVEABLE))
    return false;
  char *p = (char *)LocalLock(e->handle);
  if (!p)
    return false;
  memcpy(p, e->text.c_str(), need);
  LocalUnlock(e->handle);
  return true;
}

} // namespace lv
