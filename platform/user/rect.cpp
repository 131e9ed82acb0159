/* Rectangle arithmetic. Rectangles are half-open: right and bottom are
 * outside; an empty one has no area. */
#include <windows.h>

#include <algorithm>

extern "C" {

void SetRect(RECT *rc, int left, int top, int right, int bottom) {
  if (rc)
    *rc = RECT{left, top, right, bottom};
}

void SetRectEmpty(RECT *rc) { SetRect(rc, 0, 0, 0, 0); }

void CopyRect(RECT *dst, const RECT *src) {
  if (dst && src)
    *dst = *src;
}

BOOL IsRectEmpty(const RECT *rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }

BOOL PtInRect(const RECT *rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

void OffsetRect(RECT *rc, int dx, int dy) {
  if (rc)
    *rc = RECT{rc->left + dx, rc->top + dy, rc->right + dx, rc->bottom + dy};
}

void InflateRect(RECT *rc, int dx, int dy) {
  if (rc)
    *rc = RECT{rc->left - dx, rc->top - dy, rc->right + dx, rc->bottom + dy};
}

BOOL IntersectRect(RECT *dst, const RECT *a, const RECT *b) {
  if (!dst)
    return FALSE;
  if (!a || !b || IsRectEmpty(a) || IsRectEmpty(b)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(RECT *dst, const RECT *a, const RECT *b) {
  if (!dst || !a || !b)
    return FALSE;
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (ea || eb) {
    *dst = ea ? *b : *a;
    return TRUE;
  }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

/* a less b when b covers a whole side of a; else a unchanged. */
BOOL SubtractRect(RECT *dst, const RECT *a, const RECT *b) {
  if (!dst || !a || !b)
    return FALSE;
  RECT r = *a, x;
  if (IntersectRect(&x, a, b)) {
    if (x.top == r.top && x.bottom == r.bottom) {
      if (x.left == r.left)
        r.left = x.right;
      else if (x.right == r.right)
        r.right = x.left;
    } else if (x.left == r.left && x.right == r.right) {
      if (x.top == r.top)
        r.top = x.bottom;
      else if (x.bottom == r.bottom)
        r.bottom = x.top;
    }
  }
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL EqualRect(const RECT *a, const RECT *b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

} // extern "C"
