// Tables: an array part for keys 1..n and a hash part of chained nodes (collisions are resolved
// inside the node vector; a colliding node not in its main position is moved to a free one).
#include <cmath>

#include "lx_gc.h"

namespace Lx {

constexpr int MAXBITS = 26;
constexpr int MAXASIZE = 1 << MAXBITS;

static Node dummynode_ = {{{nullptr}, LUA_TNIL}, {{nullptr}, LUA_TNIL, nullptr}};
static Node* const dummynode = &dummynode_;

static inline Node* gnode(const Table* t, int i) { return &t->node[i]; }
static inline Node* hashpow2(const Table* t, unsigned int n) { return gnode(t, int(n & unsigned(sizenode(t) - 1))); }
static inline Node* hashmod(const Table* t, unsigned int n) {
  return gnode(t, int(n % unsigned((sizenode(t) - 1) | 1)));
}
static inline Node* hashpointer(const Table* t, const void* p) {
  return hashmod(t, static_cast<unsigned int>(reinterpret_cast<size_t>(p)));
}

static Node* hashnum(const Table* t, double n) {
  if (n == 0) return gnode(t, 0);
  unsigned int a[sizeof(double) / sizeof(unsigned int)];
  memcpy(a, &n, sizeof(a));
  for (size_t i = 1; i < sizeof(a) / sizeof(a[0]); i++) a[0] += a[i];
  return hashmod(t, a[0]);
}

static Node* mainposition(const Table* t, const TValue* key) {
  switch (key->tt) {
    case LUA_TNUMBER: return hashnum(t, nvalue(key));
    case LUA_TSTRING: return hashpow2(t, rawtsvalue(key)->hash);
    case LUA_TBOOLEAN: return hashpow2(t, unsigned(bvalue(key)));
    case LUA_TLIGHTUSERDATA: return hashpointer(t, pvalue(key));
    case LUA_TVEC: {
      unsigned int bits;
      memcpy(&bits, &key->value.v[0], sizeof(bits));
      return hashmod(t, bits);
    }
    default: return hashpointer(t, gcvalue(key));
  }
}

// The array index of key, or -1.
static int arrayindex(const TValue* key) {
  if (ttisnumber(key)) {
    double n = nvalue(key);
    if (n >= 1 && n <= double(INT32_MAX)) {
      int k = int(n);
      if (double(k) == n) return k;
    }
  }
  return -1;
}

// Index of a key for traversal: array part first, then the nodes.
static int findindex(lua_State* L, Table* t, StkId key) {
  if (ttisnil(key)) return -1;
  int i = arrayindex(key);
  if (0 < i && i <= t->sizearray) return i - 1;
  Node* n = mainposition(t, key);
  do {
    if (lx_rawequalobj(key2tval(n), key) ||
        (n->key.tt == LX_TDEADKEY && iscollectable(key) && n->key.value.gc == gcvalue(key))) {
      i = int(n - gnode(t, 0));
      return i + t->sizearray;
    }
    n = n->key.nextkey;
  } while (n);
  lx_runerror(L, "invalid key to 'next'");
}

int lx_next(lua_State* L, Table* t, StkId key) {
  int i = findindex(L, t, key);
  for (i++; i < t->sizearray; i++) {
    if (!ttisnil(&t->array[i])) {
      setnvalue(key, double(i + 1));
      setobj(key + 1, &t->array[i]);
      return 1;
    }
  }
  for (i -= t->sizearray; i < sizenode(t); i++) {
    Node* n = gnode(t, i);
    if (!ttisnil(&n->val)) {
      setobj(key, key2tval(n));
      setobj(key + 1, &n->val);
      return 1;
    }
  }
  return 0;
}

// ---- rehash ----
static int ceillog2(unsigned int x) { return x <= 1 ? 0 : lx_log2(x - 1) + 1; }

static int computesizes(int nums[], int* narray) {
  int a = 0, na = 0, n = 0;
  int twotoi = 1;
  for (int i = 0; twotoi / 2 < *narray; i++, twotoi *= 2) {
    if (nums[i] > 0) {
      a += nums[i];
      if (a > twotoi / 2) {
        n = twotoi;
        na = a;
      }
    }
    if (a == *narray) break;
  }
  *narray = n;
  return na;
}

static int countint(const TValue* key, int* nums) {
  int k = arrayindex(key);
  if (0 < k && k <= MAXASIZE) {
    nums[ceillog2(unsigned(k))]++;
    return 1;
  }
  return 0;
}

static int numusearray(const Table* t, int* nums) {
  int ause = 0;
  int i = 1;
  int ttlg = 1;
  for (int lg = 0; lg <= MAXBITS; lg++, ttlg *= 2) {
    int lc = 0;
    int lim = ttlg;
    if (lim > t->sizearray) {
      lim = t->sizearray;
      if (i > lim) break;
    }
    for (; i <= lim; i++)
      if (!ttisnil(&t->array[i - 1])) lc++;
    nums[lg] += lc;
    ause += lc;
  }
  return ause;
}

static int numusehash(const Table* t, int* nums, int* pnasize) {
  int totaluse = 0, ause = 0;
  int i = sizenode(t);
  while (i--) {
    Node* n = &t->node[i];
    if (!ttisnil(&n->val)) {
      ause += countint(key2tval(n), nums);
      totaluse++;
    }
  }
  *pnasize += ause;
  return totaluse;
}

static void setarrayvector(lua_State* L, Table* t, int size) {
  lx_resizevector(L, t->array, t->sizearray, size);
  for (int i = t->sizearray; i < size; i++) setnilvalue(&t->array[i]);
  t->sizearray = size;
}

static void setnodevector(lua_State* L, Table* t, int size) {
  int lsize;
  if (size == 0) {
    t->node = dummynode;
    lsize = 0;
  } else {
    lsize = ceillog2(unsigned(size));
    if (lsize > MAXBITS) lx_runerror(L, "table overflow");
    size = 1 << lsize;
    t->node = lx_newvector<Node>(L, size);
    for (int i = 0; i < size; i++) {
      Node* n = gnode(t, i);
      n->key.nextkey = nullptr;
      n->key.tt = LUA_TNIL;
      setnilvalue(&n->val);
    }
  }
  t->lsizenode = lu_byte(lsize);
  t->hmask = (1u << lsize) - 1;
  t->lastfree = gnode(t, size);
}

void lx_resizetable(lua_State* L, Table* t, int nasize, int nhsize) {
  if (nhsize == 0 && t->node == dummynode && nasize >= t->sizearray) {
    // no hash part before or after (a constructor's list that outgrew its size, a table of
    // whole-number keys): only the array part grows
    if (nasize > t->sizearray) setarrayvector(L, t, nasize);
    return;
  }
  int oldasize = t->sizearray;
  int oldhsize = t->lsizenode;
  Node* nold = t->node;
  if (nasize > oldasize) setarrayvector(L, t, nasize);
  setnodevector(L, t, nhsize);
  if (nasize < oldasize) {
    t->sizearray = nasize;
    for (int i = nasize; i < oldasize; i++) {
      if (!ttisnil(&t->array[i])) setobj(lx_setint(L, t, i + 1), &t->array[i]);
    }
    lx_resizevector(L, t->array, oldasize, nasize);
  }
  for (int i = (1 << oldhsize) - 1; i >= 0; i--) {
    Node* old = nold + i;
    if (!ttisnil(&old->val)) setobj(lx_set(L, t, key2tval(old)), &old->val);
  }
  if (nold != dummynode) lx_freevector(L, nold, 1 << oldhsize);
}

static void rehash(lua_State* L, Table* t, const TValue* ek) {
  int nums[MAXBITS + 1];
  for (int i = 0; i <= MAXBITS; i++) nums[i] = 0;
  int nasize = numusearray(t, nums);
  int totaluse = nasize;
  totaluse += numusehash(t, nums, &nasize);
  nasize += countint(ek, nums);
  totaluse++;
  int na = computesizes(nums, &nasize);
  lx_resizetable(L, t, nasize, totaluse - na);
}

Table* lx_newtable(lua_State* L, int narray, int nhash) {
  Table* t = static_cast<Table*>(lx_realloc(L, nullptr, 0, sizeof(Table)));
  lx_link(L, t, LUA_TTABLE);
  t->metatable = nullptr;
  t->flags = lu_byte(~0);
  t->array = nullptr;
  t->sizearray = 0;
  t->lsizenode = 0;
  t->indexnode = 0;
  t->hmask = 0;
  t->node = dummynode;
  t->lastfree = dummynode;
  t->gclist = nullptr;
  if (narray != 0) setarrayvector(L, t, narray);
  if (nhash != 0) setnodevector(L, t, nhash);
  return t;
}

void lx_freetable(lua_State* L, Table* t) {
  if (t->node != dummynode) lx_freevector(L, t->node, sizenode(t));
  lx_freevector(L, t->array, t->sizearray);
  lx_realloc(L, t, sizeof(Table), 0);
}

static Node* getfreepos(Table* t) {
  while (t->lastfree > t->node) {
    t->lastfree--;
    if (t->lastfree->key.tt == LUA_TNIL) return t->lastfree;
  }
  return nullptr;
}

// Inserts a key that is not present; the value slot is returned for the caller to fill.
static TValue* newkey(lua_State* L, Table* t, const TValue* key) {
  Node* mp = mainposition(t, key);
  if (!ttisnil(&mp->val) || mp == dummynode) {
    Node* n = getfreepos(t);
    if (n == nullptr) {
      rehash(L, t, key);
      return lx_set(L, t, key);
    }
    Node* othern = mainposition(t, key2tval(mp));
    if (othern != mp) {
      // colliding node is out of its main position: move it to the free slot
      while (othern->key.nextkey != mp) othern = othern->key.nextkey;
      othern->key.nextkey = n;
      *n = *mp;
      mp->key.nextkey = nullptr;
      setnilvalue(&mp->val);
    } else {
      // colliding node is in its own main position: new key goes to the free slot
      n->key.nextkey = mp->key.nextkey;
      mp->key.nextkey = n;
      mp = n;
    }
  }
  mp->key.value = key->value;
  mp->key.tt = key->tt;
  lx_barriert(L, t, key);
  return &mp->val;
}

const TValue* lx_getinthash(Table* t, int key) {
  double nk = double(key);
  // one node or none (a table of leaves, an array's empty hash part): every key's main position
  // is the first node, and there is no chain
  Node* n = t->hmask == 0 ? gnode(t, 0) : hashnum(t, nk);
  do {
    if (n->key.tt == LUA_TNUMBER && n->key.value.n == nk) return &n->val;
    n = n->key.nextkey;
  } while (n);
  return &lx_nilobject;
}

// (the host's keys: an object's address in a cache, a class's name)
const TValue* lx_getpointer(Table* t, const void* p) {
  Node* n = hashpointer(t, p);
  do {
    if (n->key.tt == LUA_TLIGHTUSERDATA && n->key.value.p == p) return &n->val;
    n = n->key.nextkey;
  } while (n);
  return &lx_nilobject;
}

const TValue* lx_get(Table* t, const TValue* key) {
  switch (key->tt) {
    case LUA_TNIL: return &lx_nilobject;
    case LUA_TSTRING: return lx_getstr(t, rawtsvalue(key));
    case LUA_TLIGHTUSERDATA: return lx_getpointer(t, pvalue(key));
    case LUA_TNUMBER: {
      double n = nvalue(key);
      if (n >= double(INT32_MIN) && n <= double(INT32_MAX)) {
        int k = int(n);
        if (double(k) == n) return lx_getint(t, k);
      }
      [[fallthrough]];
    }
    default: {
      if (iscollectable(key)) { // one object is one address
        const GCObj* o = gcvalue(key);
        Node* n = hashpointer(t, o);
        do {
          if (n->key.tt == key->tt && n->key.value.gc == o) return &n->val;
          n = n->key.nextkey;
        } while (n);
        return &lx_nilobject;
      }
      Node* n = mainposition(t, key);
      do {
        if (lx_rawequalobj(key2tval(n), key)) return &n->val;
        n = n->key.nextkey;
      } while (n);
      return &lx_nilobject;
    }
  }
}

TValue* lx_set(lua_State* L, Table* t, const TValue* key) {
  const TValue* p = lx_get(t, key);
  t->flags = 0;
  if (p != &lx_nilobject) return const_cast<TValue*>(p);
  if (ttisnil(key)) lx_runerror(L, "table index is nil");
  if (ttisnumber(key) && std::isnan(nvalue(key))) lx_runerror(L, "table index is NaN");
  return newkey(L, t, key);
}

TValue* lx_setinthash(lua_State* L, Table* t, int key) {
  const TValue* p = lx_getinthash(t, key);
  if (p != &lx_nilobject) return const_cast<TValue*>(p);
  TValue k;
  setnvalue(&k, double(key));
  return newkey(L, t, &k);
}

TValue* lx_setstr(lua_State* L, Table* t, TString* key) {
  const TValue* p = lx_getstr(t, key);
  if (p != &lx_nilobject) return const_cast<TValue*>(p);
  TValue k;
  setsvalue(&k, key);
  return newkey(L, t, &k);
}

static int unbound_search(Table* t, unsigned int j) {
  unsigned int i = j;
  j++;
  while (!ttisnil(lx_getint(t, int(j)))) {
    i = j;
    j *= 2;
    if (j > unsigned(INT32_MAX)) {
      i = 1;
      while (!ttisnil(lx_getint(t, int(i)))) i++;
      return int(i - 1);
    }
  }
  while (j - i > 1) {
    unsigned int m = (i + j) / 2;
    if (ttisnil(lx_getint(t, int(m)))) j = m;
    else i = m;
  }
  return int(i);
}

int lx_getn(Table* t) {
  unsigned int j = unsigned(t->sizearray);
  if (j > 0 && ttisnil(&t->array[j - 1])) {
    // a binary search for a border in the array part: i holds a value (or is 0), j is nil. A step
    // waits for its load, so on a large array three are taken at once: the slot the first tests,
    // the two the second may test and the four the third may test are loaded together, and the
    // bounds that the three results lead to are chosen without a branch (the same steps as one at
    // a time, so the same border).
    unsigned int i = 0;
    const TValue* a = t->array;
    while (j - i >= 8) {
      unsigned int m = (i + j) / 2, l = (i + m) / 2, r = (m + j) / 2;
      unsigned int ll = (i + l) / 2, lr = (l + m) / 2, rl = (m + r) / 2, rr = (r + j) / 2;
      bool nm = ttisnil(&a[m - 1]), nl = ttisnil(&a[l - 1]), nr = ttisnil(&a[r - 1]);
      bool nll = ttisnil(&a[ll - 1]), nlr = ttisnil(&a[lr - 1]), nrl = ttisnil(&a[rl - 1]), nrr = ttisnil(&a[rr - 1]);
      unsigned int lo = nm ? i : m, hi = nm ? m : j, m2 = nm ? l : r;
      bool n2 = nm ? nl : nr;
      unsigned int c3l = nm ? ll : rl, c3r = nm ? lr : rr;
      bool n3l = nm ? nll : nrl, n3r = nm ? nlr : nrr;
      unsigned int lo2 = n2 ? lo : m2, hi2 = n2 ? m2 : hi, m3 = n2 ? c3l : c3r;
      bool n3 = n2 ? n3l : n3r;
      i = n3 ? lo2 : m3;
      j = n3 ? m3 : hi2;
    }
    while (j - i > 1) {
      unsigned int m = (i + j) / 2;
      if (ttisnil(&a[m - 1])) j = m;
      else i = m;
    }
    return int(i);
  }
  if (t->node == dummynode) return int(j);
  return unbound_search(t, j);
}

bool lx_isdummy(const Table* t) { return t->node == dummynode; }

}  // namespace Lx
