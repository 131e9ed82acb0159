/* Band planning and tile traversal. The codec never holds the image: each
 * init plans tiles (the stream's), bands (what the caller exchanges per
 * call) and strips (one MCU row, handed to the unit in chunks of whole
 * MCUs). Band modes:
 *   0 narrower than a tile, one MCU row high;
 *   1 one tile wide, several MCU rows high, within a tile;
 *   2 several whole tiles wide, one tile high;
 *   3 the full image width, whole tile rows high. */
#include "jepstate.h"

static long RowBytes(long pixels) { return ((long)gJep.bitsPerPixel * pixels + 7) / 8; }

static int RoundUp(int v, int m) { return (v + m - 1) / m * m; }

/* Budget plan; 0 or -380. */
static short PlanFromBudget(DWORD budget, int minW, int minH) {
  JepPlan &p = gJep.plan;
  const JpegParams &b = gJep.blk;
  long tw = b.tileWidth, th = b.tileHeight, w = b.width, h = b.height;
  if (budget == 0)
    return JEPERR_BANDSIZE;
  if ((DWORD)(th * RowBytes(tw)) <= budget) {
    if ((DWORD)(h * RowBytes(w)) <= budget) {
      p.bandW = (int)w;
      p.bandH = (int)h;
      p.mode = 3;
    } else if ((DWORD)(th * RowBytes(w)) <= budget) {
      p.bandW = (int)w;
      p.bandH = (int)(budget / (DWORD)(th * RowBytes(w)) * th);
      p.mode = 3;
    } else {
      p.bandH = (int)th;
      p.bandW = (int)(budget / (DWORD)(th * RowBytes(tw)) * tw);
      p.mode = 2;
    }
  } else if ((DWORD)(minH * RowBytes(minW)) > budget) {
    return JEPERR_BANDSIZE;
  } else if ((DWORD)(minH * RowBytes(tw)) <= budget) {
    p.bandW = (int)tw;
    p.bandH = (int)(budget / (DWORD)(p.mcuH * RowBytes(tw)) * p.mcuH);
    p.mode = 1;
  } else {
    p.bandH = minH;
    p.bandW = (int)(budget / (DWORD)(minH * RowBytes(p.mcuW)) * p.mcuW);
    p.mode = 0;
  }
  return JEP_OK;
}

/* The chunk: whole MCUs per unit call, dividing the padded tile width. */
static void PlanChunk(bool budgeted) {
  JepPlan &p = gJep.plan;
  int t = p.tileW / p.mcuW, limit = gJep.unitLimit;
  if (p.mode == 0 && budgeted) {
    int q = p.bandW / p.mcuW, bestH = 1, bestM = q;
    long bestCost = -1;
    auto consider = [&](int h) {
      if (h > limit || h > q)
        return;
      int m = q / h * h;
      long across = (t + m - 1) / m;
      long cost = across * across * (t / h);
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        bestH = h;
        bestM = m;
      }
    };
    for (int i = 1; i * i <= t; i++)
      if (t % i == 0) {
        consider(t / i);
        if (i != t / i)
          consider(i);
      }
    p.chunk = bestH * p.mcuW;
    p.bandW = bestM * p.mcuW;
    return;
  }
  int q = p.mode == 0 ? p.bandW / p.mcuW : t, best = 1;
  auto qualifies = [&](int d) { return t % d == 0 && d <= limit; };
  for (int i = 1; i * i <= q; i++) {
    if (q % i)
      continue;
    if (qualifies(q / i)) {
      best = q / i;
      break;
    }
    if (qualifies(i))
      best = i;
  }
  p.chunk = best * p.mcuW;
}

short JepPlanBands(void) {
  JepPlan &p = gJep.plan;
  JpegParams &b = gJep.blk;
  if (b.width == 0 || b.height == 0)
    return JEPERR_SIZE;
  if (b.tileWidth < b.width) {
    if (b.tileWidth == 0 || b.tileWidth % p.mcuW)
      return JEPERR_TILESIZE;
    p.tileW = b.tileWidth;
  } else {
    b.tileWidth = b.width;
    p.tileW = RoundUp(b.width, p.mcuW);
  }
  if (b.tileHeight < b.height) {
    if (b.tileHeight == 0 || b.tileHeight % p.mcuH)
      return JEPERR_TILESIZE;
    p.tileH = b.tileHeight;
  } else {
    b.tileHeight = b.height;
    p.tileH = RoundUp(b.height, p.mcuH);
  }
  int minW = p.mcuW < b.width ? p.mcuW : b.width;
  int minH = p.mcuH < b.height ? p.mcuH : b.height;
  bool budgeted = false;
  if (b.bandWidth && b.bandHeight) {
    if (b.bandWidth < minW || b.bandHeight < minH)
      return JEPERR_BANDSIZE;
    b.bandBudget = 0;
    int bw = b.bandWidth, bh = b.bandHeight;
    if (b.tileWidth > bw) {
      p.bandH = minH;
      p.bandW = bw / p.mcuW * p.mcuW;
      p.mode = 0;
    } else if (b.tileHeight > bh) {
      p.bandW = b.tileWidth;
      p.bandH = bh / p.mcuH * p.mcuH;
      p.mode = 1;
    } else if (bw < b.width) {
      p.bandH = b.tileHeight;
      p.bandW = bw / b.tileWidth * b.tileWidth;
      p.mode = 2;
    } else {
      p.bandW = b.width;
      p.bandH = bh >= b.height ? b.height : bh / b.tileHeight * b.tileHeight;
      p.mode = 3;
    }
  } else {
    short rc = PlanFromBudget(b.bandBudget, minW, minH);
    if (rc)
      return rc;
    budgeted = true;
  }
  /* A band row must fit in one 64 KB segment; one MCU row high always does. */
  if (RowBytes(p.bandW) > 65536) {
    short rc = PlanFromBudget((DWORD)p.bandH * 65536, minW, minH);
    if (rc == JEP_OK && RowBytes(p.bandW) > 65536)
      rc = PlanFromBudget((DWORD)minH * 65536, minW, minH);
    if (rc)
      return rc;
    budgeted = true;
  }
  PlanChunk(budgeted);
  p.padW = RoundUp(b.width, p.tileW);
  p.padH = RoundUp(b.height, p.tileH);
  p.stripStep = p.mode == 0 ? p.bandW : p.tileW;
  switch (p.mode) {
  case 0: p.extentW = p.bandW; p.extentH = p.mcuH; break;
  case 1: p.extentW = p.tileW; p.extentH = p.bandH; break;
  case 2: p.extentW = p.bandW; p.extentH = p.tileH; break;
  default: p.extentW = p.padW; p.extentH = p.bandH == b.height ? p.padH : p.bandH; break;
  }
  p.strip = {0, 0, p.stripStep - 1, p.mcuH - 1};
  if (p.strip.right > p.tileW - 1)
    p.strip.right = p.tileW - 1;
  p.band = {0, 0, p.extentW - 1, p.extentH - 1};
  b.bandWidth = (WORD)p.bandW;
  b.bandHeight = (WORD)p.bandH;
  return JEP_OK;
}

int JepStripAdvance(void) {
  JepPlan &p = gJep.plan;
  JepRect &s = p.strip;
  long tileLeft = s.left / p.tileW * p.tileW, tileRight = tileLeft + p.tileW - 1;
  long tileTop = s.top / p.tileH * p.tileH, tileBottom = tileTop + p.tileH - 1;
  auto across = [&](long left) {
    s.left = left;
    long r = left + p.stripStep - 1, edge = left / p.tileW * p.tileW + p.tileW - 1;
    s.right = r < edge ? r : edge;
  };
  if (s.right != tileRight) {
    across(s.right + 1);
    return 0;
  }
  if (s.bottom != tileBottom) {
    s.top += p.mcuH;
    s.bottom += p.mcuH;
    across(tileLeft);
    return 0;
  }
  if (s.right + 1 < gJep.blk.width) {
    s.top = tileTop;
    s.bottom = tileTop + p.mcuH - 1;
    across(tileRight + 1);
    return 1;
  }
  if (s.bottom + 1 >= gJep.blk.height)
    return 2;
  s.top = tileBottom + 1;
  s.bottom = s.top + p.mcuH - 1;
  across(0);
  return 1;
}

void JepNextBand(void) {
  JepPlan &p = gJep.plan;
  const JpegParams &b = gJep.blk;
  JepRect &n = p.band;
  n.left = p.strip.left;
  n.top = p.strip.top;
  switch (p.mode) {
  case 0:
    n.right = p.strip.right;
    n.bottom = p.strip.bottom;
    break;
  case 1: {
    long tileBottom = p.strip.top / p.tileH * p.tileH + p.tileH - 1;
    n.right = p.strip.right;
    n.bottom = n.top + p.bandH - 1;
    if (n.bottom > tileBottom)
      n.bottom = tileBottom;
    break;
  }
  case 2:
    n.bottom = n.top + p.tileH - 1;
    n.right = n.left + p.extentW - 1;
    if (n.right >= b.width)
      n.right = p.padW - 1;
    break;
  default:
    n.right = p.padW - 1;
    n.bottom = n.top + p.extentH - 1;
    if (n.bottom >= b.height)
      n.bottom = p.padH - 1;
    break;
  }
}
