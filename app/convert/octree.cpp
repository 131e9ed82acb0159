/* The octree of the adaptive palettes: 32-byte nodes addressed by index in
 * one pool that grows by 512 nodes up to 2048. Node 0 holds the heads of
 * the reducible lists of levels 0 to 7; node 1 is the root. A node made
 * with bit 8 - D of the colour is a leaf, D being the bits a leaf tells
 * apart (8 keeps exact colours). */
#include "convert.h"

namespace {

#pragma pack(push, 2)
// Packing to 2 puts count at offset 6 without padding: 10 bytes of header, 16 of union and 6 spare
// make 32. A new field has to come out of spare.
struct OctreeNode {
  WORD used;
  WORD leaf;
  WORD next;  /* the reducible list of the node's level */
  DWORD count;
  // Inner nodes use child and leaves use colour, and the leaf flag alone tells which one is valid.
  // A child of 0 means none, which works because node 0 is never part of the tree.
  union {
    WORD child[8];
    struct {
      DWORD sum[3]; /* red, green, blue; the averages after the walk */
      WORD index;
    } colour;
  } u;
  WORD spare[3];
};
#pragma pack(pop)
static_assert(sizeof(OctreeNode) == 32);

const WORD kGrowBy = 512, kMaxNodes = 2048;

// There is one pool, so one tree at a time. The pointer n is set only while the block is locked,
// and the tree functions give up when it is null. freeIndex is the lowest unused node, or capacity
// if there is none.
struct Pool {
  HGLOBAL block = 0;
  OctreeNode *n = nullptr;
  WORD capacity = 0, used = 0, freeIndex = 0;
  short leaves = 0, depth = 8;
  BYTE colour[3] = {};
} pool;

/* The level whose nodes are leaves: the node made with bit 8 - D. */
int LeafLevel() { return pool.depth - 1; }

} // namespace

short OctreeCreatePool(void) {
  OctreeFreePool();
  pool.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)kGrowBy * sizeof(OctreeNode) + 4);
  if (!pool.block)
    return -1;
  pool.capacity = kGrowBy;
  return 0;
}

// Has to follow OctreeCreatePool, which leaves the block unlocked, before anything is inserted. It
// keeps a grown capacity and does not touch the depth.
void OctreeReset(void) {
  if (!pool.block)
    return;
  if (!pool.n)
    pool.n = static_cast<OctreeNode *>(GlobalLock(pool.block));
  for (WORD i = 0; i < pool.capacity; i++)
    pool.n[i] = OctreeNode{};
  pool.n[0].used = pool.n[1].used = 1;
  pool.used = pool.freeIndex = 2;
  pool.leaves = 0;
}

void OctreeFreePool(void) {
  if (pool.block) {
    if (pool.n)
      GlobalUnlock(pool.block);
    GlobalFree(pool.block);
  }
  pool.block = 0;
  pool.n = nullptr;
  pool.capacity = pool.used = pool.freeIndex = 0;
  pool.leaves = 0;
}

// Returns 0 when no node can be had. Growing may move the block, so a pointer or reference to a
// node must not be held across this call; keep the index instead.
WORD OctreeNewNode(void) {
  if (!pool.n)
    return 0;
  if (pool.used >= pool.capacity) {
    if (pool.capacity >= kMaxNodes)
      return 0;
    WORD grown = (WORD)(pool.capacity + kGrowBy);
    GlobalUnlock(pool.block);
    pool.n = nullptr;
    HGLOBAL h = GlobalReAlloc(pool.block, (DWORD)grown * sizeof(OctreeNode) + 4, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (h)
      pool.block = h;
    // After a failed reallocation the old block is still valid, so it is locked again and the
    // existing tree remains usable.
    pool.n = static_cast<OctreeNode *>(GlobalLock(pool.block));
    if (!h)
      return 0;
    for (WORD i = pool.capacity; i < grown; i++)
      pool.n[i] = OctreeNode{};
    pool.capacity = grown;
  }
  while (pool.freeIndex < pool.capacity && pool.n[pool.freeIndex].used)
    pool.freeIndex++;
  if (pool.freeIndex >= pool.capacity)
    return 0;
  WORD i = pool.freeIndex;
  pool.n[i].used = 1;
  pool.used++;
  while (pool.freeIndex < pool.capacity && pool.n[pool.freeIndex].used)
    pool.freeIndex++;
  return i;
}

// Clears the node but neither unlinks it from its parent or list nor lowers the leaf count; the
// caller does that. Nodes 0 and 1 are refused.
void OctreeFreeNode(WORD index) {
  if (!pool.n || index < 2 || index >= pool.capacity)
    return;
  pool.n[index] = OctreeNode{};
  pool.used--;
  if (index < pool.freeIndex)
    pool.freeIndex = index;
}

void OctreeSetDepth(short depth) { pool.depth = depth < 1 ? 1 : depth > 8 ? 8 : depth; }

void OctreeSetColor(BYTE r, BYTE g, BYTE b) {
  pool.colour[0] = r;
  pool.colour[1] = g;
  pool.colour[2] = b;
}

namespace {

// Takes one bit per channel, the highest at level 0, with red as bit 0, green as bit 1 and blue as
// bit 2. (200, 100, 50) goes to slot 1 at level 0 and slot 3 at level 1. Levels above 7 would
// shift by a negative amount.
int Slot(int level) {
  int bit = 7 - level;
  return ((pool.colour[0] >> bit) & 1) | (((pool.colour[1] >> bit) & 1) << 1) | (((pool.colour[2] >> bit) & 1) << 2);
}

} // namespace

short OctreeInsertPixel(void) {
  if (!pool.n)
    return -1;
  WORD node = 1;
  for (int level = 0;; level++) {
    int slot = Slot(level);
    WORD child = pool.n[node].u.child[slot];
    if (!child) {
      child = OctreeNewNode();
      if (!child)
        return -1;
      pool.n[node].u.child[slot] = child;
      if (level >= LeafLevel()) {
        pool.n[child].leaf = 1;
        pool.leaves++;
      } else {
        pool.n[child].next = pool.n[0].u.child[level];
        pool.n[0].u.child[level] = child;
      }
    }
    OctreeNode &c = pool.n[child];
    // Inner nodes count the pixels that pass through as well, since OctreeReduce chooses by this
    // number.
    c.count++;
    // This can also be a node that OctreeReduce folded, so the descent may stop above the leaf
    // level.
    if (c.leaf) {
      for (int k = 0; k < 3; k++)
        c.u.colour.sum[k] += pool.colour[k];
      return 0;
    }
    node = child;
  }
}

// Folds one inner node of the deepest level that has any, so its children are all leaves and their
// sums can be added. The root is in no list: once just the root is left to fold, nothing happens,
// and a caller looping towards a limit needs one of at least 8.
void OctreeReduce(BOOL mostPixels) {
  if (!pool.n)
    return;
  int level = LeafLevel() - 1;
  while (level >= 0 && !pool.n[0].u.child[level])
    level--;
  if (level < 0)
    return;
  WORD best = 0, bestPrev = 0, prev = 0;
  for (WORD i = pool.n[0].u.child[level]; i; prev = i, i = pool.n[i].next) {
    bool better = !best || (mostPixels ? pool.n[i].count > pool.n[best].count : pool.n[i].count < pool.n[best].count);
    if (better) {
      best = i;
      bestPrev = prev;
    }
  }
  OctreeNode &b = pool.n[best];
  DWORD sum[3] = {};
  for (int s = 0; s < 8; s++) {
    WORD c = b.u.child[s];
    if (!c)
      continue;
    for (int k = 0; k < 3; k++)
      sum[k] += pool.n[c].u.colour.sum[k];
    OctreeFreeNode(c);
    // Three children make a net loss of two leaves, but a single child makes none, which is why
    // callers repeat the call until the count fits.
    pool.leaves--;
  }
  if (bestPrev)
    pool.n[bestPrev].next = b.next;
  else
    pool.n[0].u.child[level] = b.next;
  b.next = 0;
  b.leaf = 1;
  // The child indices and the sums share storage, so the indices are wiped before the sums go in.
  // The count stays, as it already covers the pixels below.
  b.u = {};
  for (int k = 0; k < 3; k++)
    b.u.colour.sum[k] = sum[k];
  pool.leaves++;
}

WORD OctreeFindLeaf(void) {
  if (!pool.n)
    return 0;
  WORD node = 1;
  for (int level = 0; level < 8; level++) {
    WORD child = pool.n[node].u.child[Slot(level)];
    if (!child)
      return 0;
    if (pool.n[child].leaf)
      return child;
    node = child;
  }
  return 0;
}

BYTE OctreeLeafIndex(WORD leaf) { return pool.n && leaf ? (BYTE)pool.n[leaf].u.colour.index : 0; }

void OctreeLeafColor(WORD leaf, LPBYTE rgb) {
  for (int k = 0; k < 3; k++)
    rgb[k] = pool.n && leaf ? (BYTE)pool.n[leaf].u.colour.sum[k] : 0;
}

short OctreeLeafCount(void) { return pool.leaves; }

namespace {

void Walk(WORD node, PALETTEENTRY *e, int count, int &next) {
  OctreeNode &n = pool.n[node];
  if (n.leaf) {
    DWORD c = n.count ? n.count : 1;
    BYTE v[3];
    for (int k = 0; k < 3; k++) {
      // Rounds to nearest: a sum of 301 over 2 pixels gives 151. The average replaces the sum, so
      // a tree can be walked once only; a second walk would divide again.
      v[k] = (BYTE)((n.u.colour.sum[k] + c / 2) / c);
      n.u.colour.sum[k] = v[k];
    }
    // Leaves beyond the palette share its last entry.
    n.u.colour.index = (WORD)(next < count ? next : count - 1);
    if (next < count)
      e[next] = PALETTEENTRY{v[0], v[1], v[2], 0};
    next++;
    return;
  }
  for (int s = 0; s < 8; s++)
    if (n.u.child[s])
      Walk(n.u.child[s], e, count, next);
}

} // namespace

HPALETTE OctreeMakePalette(short preset, short count) {
  if (!pool.n || count < 1 || count > 256)
    return 0;
  struct {
    WORD version, count;
    PALETTEENTRY e[256];
  } lp{};
  lp.version = 0x300;
  lp.count = (WORD)count;
  int next = 0;
  if (preset == 8) {
    for (int i = 0; i < 7; i++)
      lp.e[i] = PALETTEENTRY{(BYTE)((i & 1) ? 255 : 0), (BYTE)((i & 2) ? 255 : 0), (BYTE)((i & 4) ? 255 : 0), 0};
    next = 7;
  } else if (preset == 2) {
    next = 1;
  }
  int first = next;
  Walk(1, lp.e, count, next);
  // Entries left over become white. With preset 8, 16 entries and 8 leaves, the corners without
  // white fill 0 to 6, the leaves 7 to 14, and entry 15 is white.
  for (int i = next < first ? first : next; i < count; i++)
    lp.e[i] = PALETTEENTRY{255, 255, 255, 0};
  return CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
}
