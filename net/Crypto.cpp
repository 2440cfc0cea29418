/*
 * Provides the cryptographic side of the protocol on top of LibTomCrypt: key agreement, a
 * stream-style cipher, packet hashing, client puzzles and certificate parsing. An AsymmetricKey
 * pair yields a 32-byte shared secret, which has the length SymmetricCipher takes as key plus
 * initial vector. BitStream then uses such a cipher to seal and open packets with a hash inside.
 * PuzzleManager rotates server nonces and remembers used client nonces, and Certificate splits its
 * own bytes into payload, public key and signature. Library registration runs once, before the
 * first cipher schedule or key is built.
 */
#include "net/Crypto.h"

#include "net/BitStream.h"
#include "net/DataChunker.h"
#include "net/Log.h"
#include "net/Random.h"
#include "net/platform/Platform.h"

#include <tomcrypt.h>

#include <cstring>
#include <mutex>

namespace Wexor {

namespace {
int gAesIndex = -1;
int gShaIndex = -1;
// Stays -1 until initCryptoLibrary registers yarrow; ecc_make_key needs the registered index.
int gYarrowIndex = -1;

// The key generator's own yarrow state, seeded from the library's random generator.
prng_state gKeyPrng;
bool gKeyPrngReady = false;

// Little-endian whatever the host's byte order: bytes 01 02 00 00 load as 0x0201 = 513. storeWord
// is the exact inverse.
void loadWord(const U8 *b, U32 &w)
{
   w = U32(b[0]) | (U32(b[1]) << 8) | (U32(b[2]) << 16) | (U32(b[3]) << 24);
}

void storeWord(U32 w, U8 *b)
{
   b[0] = U8(w);
   b[1] = U8(w >> 8);
   b[2] = U8(w >> 16);
   b[3] = U8(w >> 24);
}

prng_state *keyPrng()
{
   // Registration comes first because the caller passes gYarrowIndex along with the state returned
   // here. Seeding happens on the first call only, and later keys continue from the same state.
   initCryptoLibrary();
   if(!gKeyPrngReady) {
      U8 seed[32];
      randomBytes(seed, sizeof(seed));
      yarrow_start(&gKeyPrng);
      yarrow_add_entropy(seed, sizeof(seed), &gKeyPrng);
      yarrow_ready(&gKeyPrng);
      gKeyPrngReady = true;
   }
   return &gKeyPrng;
}
}  // namespace

void initCryptoLibrary()
{
   static std::once_flag once;
   std::call_once(once, [] {
      // The elliptic curve functions do their big-number arithmetic through this descriptor, so it
      // must be set before any key is made or imported.
      ltc_mp = ltm_desc;
      gAesIndex = register_cipher(&aes_desc);
      gShaIndex = register_hash(&sha256_desc);
      gYarrowIndex = register_prng(&yarrow_desc);
   });
}

void sha256Digest(const U8 *bytes, U32 length, U8 digest[32])
{
   hash_state s;
   sha256_init(&s);
   sha256_process(&s, bytes, length);
   sha256_done(&s, digest);
}

// ---------------------------------------------------------------------------------------------

struct SymmetricCipher::Schedule {
   symmetric_key key;
};

SymmetricCipher::SymmetricCipher(const U8 key[KeySize], const U8 initVector[BlockSize])
{
   init(key, initVector);
}

SymmetricCipher::SymmetricCipher(const U8 *secret, U32 secretLength)
{
   U8 zero[BlockSize] = {};
   // The key starts at byte 0 and the initial vector at byte 16. Any other length, or null, still
   // builds a schedule so that the object is complete, but marks the cipher invalid.
   if(secret && secretLength == 32)
      init(secret, secret + 16);
   else {
      init(zero, zero);
      mValid = false;  // callers refuse this cipher
   }
}

SymmetricCipher::SymmetricCipher(const ByteBuffer *secret)
   : SymmetricCipher(secret ? secret->getBuffer() : nullptr, secret ? secret->getBufferSize() : 0)
{
}

SymmetricCipher::~SymmetricCipher()
{
   // Wipes the expanded key before the memory goes back to the heap.
   if(mSchedule)
      zeromem(mSchedule, sizeof(Schedule));
   delete mSchedule;
}

// Allocates the schedule without freeing an earlier one, so it runs once per object, from a
// constructor. The first pad is the encrypted initial vector, which is also what setupCounter(0,
// 0, 0, 0) restores.
void SymmetricCipher::init(const U8 key[KeySize], const U8 initVector[BlockSize])
{
   initCryptoLibrary();
   mSchedule = new Schedule;
   mValid = aes_setup(key, KeySize, 0, &mSchedule->key) == CRYPT_OK;
   for(int i = 0; i < 4; i++) {
      loadWord(initVector + 4 * i, mInitCounter[i]);
      mCounter[i] = mInitCounter[i];
   }
   encryptBlock(initVector, mPad);
   mPadPosition = 0;
}

void SymmetricCipher::encryptBlock(const U8 in[BlockSize], U8 out[BlockSize])
{
   // The copy lets in and out be the same block, as when the pad is encrypted onto itself.
   U8 tmp[BlockSize];
   memcpy(tmp, in, BlockSize);
   aes_ecb_encrypt(tmp, out, &mSchedule->key);
}

// Restarts the pad from the initial counter plus the four addends, each word wrapping at 32 bits
// without carrying into the next. The sums start from mInitCounter and not from the last call, so
// equal arguments give the same pad, and both ends must use the same ones before a packet.
void SymmetricCipher::setupCounter(U32 a, U32 b, U32 c, U32 d)
{
   const U32 add[4] = {a, b, c, d};
   U8 block[BlockSize];
   for(int i = 0; i < 4; i++) {
      mCounter[i] = mInitCounter[i] + add[i];
      storeWord(mCounter[i], block + 4 * i);
   }
   encryptBlock(block, mPad);
   mPadPosition = 0;
}

// Cipher feedback: each output byte replaces the pad byte that masked it, so after 16 bytes the
// pad holds the last ciphertext block, and encrypting that gives the next mask. The position
// carries over between calls, so a message may be passed in pieces. in and out may be the same
// buffer.
void SymmetricCipher::encrypt(const U8 *in, U8 *out, U32 length)
{
   for(U32 i = 0; i < length; i++) {
      if(mPadPosition == BlockSize) {
         encryptBlock(mPad, mPad);
         mPadPosition = 0;
      }
      U8 o = in[i] ^ mPad[mPadPosition];
      mPad[mPadPosition] = o;
      out[i] = o;
      mPadPosition++;
   }
}

void SymmetricCipher::decrypt(const U8 *in, U8 *out, U32 length)
{
   for(U32 i = 0; i < length; i++) {
      if(mPadPosition == BlockSize) {
         encryptBlock(mPad, mPad);
         mPadPosition = 0;
      }
      // The ciphertext byte is saved before out is written, because in and out may be the same
      // memory. It goes into the pad, as in encrypt, so both ends build the same next block. Both
      // directions share one pad and position, so mixing them on one object without setupCounter
      // breaks the chain.
      U8 c = in[i];
      out[i] = c ^ mPad[mPadPosition];
      mPad[mPadPosition] = c;
      mPadPosition++;
   }
}

// ---------------------------------------------------------------------------------------------

struct AsymmetricKey::KeyData {
   ecc_key key;
};

// Makes a new key pair; keySize is in bytes, as ecc_make_key expects. On failure mKey is null
// again, which the destructor checks before freeing.
AsymmetricKey::AsymmetricKey(U32 keySize)
{
   prng_state *prng = keyPrng();
   mKey = new KeyData;
   if(ecc_make_key(prng, gYarrowIndex, int(keySize), &mKey->key) != CRYPT_OK) {
      delete mKey;
      mKey = nullptr;
      return;
   }
   // Must be set before the exports, since exportKey writes it into the header.
   mKeySize = keySize;
   mHasPrivateKey = true;
   mValid = exportKey(PK_PUBLIC, mPublicExport) && exportKey(PK_PRIVATE, mPrivateExport);
}

// Reads the format exportKey writes: one type byte, the key size as four big-endian bytes, then
// LibTomCrypt's own export. A size of 32 is stored as 00 00 00 20.
AsymmetricKey::AsymmetricKey(const U8 *bytes, U32 length)
{
   initCryptoLibrary();
   if(!bytes || length < 5)
      return;
   U8 type = bytes[0];
   if(type != KeyTypePrivate && type != KeyTypePublic)
      return;
   U32 size = (U32(bytes[1]) << 24) | (U32(bytes[2]) << 16) | (U32(bytes[3]) << 8) | U32(bytes[4]);
   mKey = new KeyData;
   if(ecc_import(bytes + 5, length - 5, &mKey->key) != CRYPT_OK) {
      delete mKey;
      mKey = nullptr;
      return;
   }
   bool isPrivate = mKey->key.type == PK_PRIVATE;
   // The header repeats what the imported key itself says, and a disagreement on type or size
   // rejects the key. From here on the key also needs ecc_free, which a failed import above does
   // not.
   if(isPrivate != (type == KeyTypePrivate) || U32(ecc_get_size(&mKey->key)) != size) {
      ecc_free(&mKey->key);
      delete mKey;
      mKey = nullptr;
      return;
   }
   mKeySize = size;
   mHasPrivateKey = isPrivate;
   mValid = exportKey(PK_PUBLIC, mPublicExport);
   if(mValid && isPrivate)
      mValid = exportKey(PK_PRIVATE, mPrivateExport);
}

AsymmetricKey::AsymmetricKey(const ByteBuffer *exported)
   : AsymmetricKey(exported ? exported->getBuffer() : nullptr, exported ? exported->getBufferSize() : 0)
{
}

RefPtr<ByteBuffer> AsymmetricKey::getPublicKey() const
{
   RefPtr<ByteBuffer> b = new ByteBuffer(U32(mPublicExport.size()));
   if(!mPublicExport.empty())
      memcpy(b->getBuffer(), mPublicExport.data(), mPublicExport.size());
   return b;
}

// Returns null when the other key is missing or the agreement fails. The caller gets an owning
// buffer, and the stack copy is wiped.
RefPtr<ByteBuffer> AsymmetricKey::deriveSharedSecret(const AsymmetricKey *other) const
{
   U8 secret[32];
   if(!other || !deriveSharedSecret(*other, secret))
      return nullptr;
   RefPtr<ByteBuffer> b = new ByteBuffer(32);
   memcpy(b->getBuffer(), secret, 32);
   zeromem(secret, sizeof(secret));
   return b;
}

AsymmetricKey::~AsymmetricKey()
{
   if(mKey) {
      ecc_free(&mKey->key);
      delete mKey;
   }
   // The private export is a second copy of the secret, outside the library's key, so it is wiped
   // separately.
   if(!mPrivateExport.empty())
      zeromem(mPrivateExport.data(), mPrivateExport.size());
}

bool AsymmetricKey::exportKey(int type, std::vector<U8> &out) const
{
   U8 buffer[4096];
   unsigned long len = sizeof(buffer);
   if(ecc_export(buffer, &len, type, &mKey->key) != CRYPT_OK)
      return false;
   out.resize(len + 5);
   out[0] = type == PK_PRIVATE ? KeyTypePrivate : KeyTypePublic;
   out[1] = U8(mKeySize >> 24);
   out[2] = U8(mKeySize >> 16);
   out[3] = U8(mKeySize >> 8);
   out[4] = U8(mKeySize);
   memcpy(out.data() + 5, buffer, len);
   // The stack buffer may have held a private key.
   zeromem(buffer, sizeof(buffer));
   return true;
}

bool AsymmetricKey::deriveSharedSecret(const AsymmetricKey &other, U8 secret[32]) const
{
   // Only this side needs its private half; the other may be public only. Both must have the same
   // size for the agreement to work.
   if(!mValid || !other.mValid || !mHasPrivateKey || mKeySize != other.mKeySize)
      return false;
   S64 start = getHighPrecisionTimerValue();
   U8 shared[2048];
   unsigned long len = sizeof(shared);
   int err = ecc_shared_secret(&mKey->key, &other.mKey->key, shared, &len);
   // Hashing turns a result whose length depends on the key size into exactly 32 bytes. secret is
   // left unwritten on failure.
   if(err == CRYPT_OK)
      sha256Digest(shared, U32(len), secret);
   zeromem(shared, sizeof(shared));
   F64 elapsed = getHighPrecisionMilliseconds(getHighPrecisionTimerValue() - start);
   logMessageAll("Timer: %s Elapsed: %g ms", "secretSubKeyGen", elapsed);
   return err == CRYPT_OK;
}

// ---------------------------------------------------------------------------------------------

bool checkPuzzleSolution(U32 solution, const U8 clientNonce[8], const U8 serverNonce[8],
                         U32 difficulty, U32 clientIdentity)
{
   // The hashed layout is fixed: solution and identity as big-endian words, then the client nonce,
   // then the server nonce. Solver and checker must build the same 24 bytes.
   U8 input[24];
   input[0] = U8(solution >> 24);
   input[1] = U8(solution >> 16);
   input[2] = U8(solution >> 8);
   input[3] = U8(solution);
   input[4] = U8(clientIdentity >> 24);
   input[5] = U8(clientIdentity >> 16);
   input[6] = U8(clientIdentity >> 8);
   input[7] = U8(clientIdentity);
   memcpy(input + 8, clientNonce, 8);
   memcpy(input + 16, serverNonce, 8);
   U8 digest[32];
   sha256Digest(input, sizeof(input), digest);
   // The digest has only 256 bits. At exactly 256 the loop below checks all 32 bytes and returns
   // before reading digest[32].
   if(difficulty > 256)
      return false;
   U32 i = 0;
   for(; difficulty >= 8; difficulty -= 8, i++)
      if(digest[i] != 0)
         return false;
   if(difficulty == 0)
      return true;
   // Checks the leftover leading bits. Difficulty 18 needs two zero bytes, then 8 - 2 = 6 gives
   // the mask 0xC0, so the top two bits of digest[2] must be zero.
   U8 mask = U8(0xFF << (8 - difficulty));
   return (digest[i] & mask) == 0;
}

// ---------------------------------------------------------------------------------------------

struct PuzzleManager::NonceTable {
   struct Entry {
      U8 nonce[8];
      Entry *next;
   };
   BlockAllocator allocator{16376};
   std::vector<Entry *> buckets;

   NonceTable() { reset(); }

   void reset()
   {
      allocator.freeBlocks();
      U32 n = randomRange(127, 387);
      // Freeing the blocks leaves the old chains dangling, so every bucket is cleared here too.
      // The count is odd and redrawn at each reset; n = 127 gives 255 buckets.
      buckets.assign(2 * n + 1, nullptr);
   }

   U32 bucketOf(const U8 nonce[8]) const
   {
      // Reads the nonce as a big-endian 64-bit number. The result holds only until the next reset,
      // which changes the bucket count.
      U64 v = 0;
      for(int i = 0; i < 8; i++)
         v = (v << 8) | nonce[i];
      return U32(v % buckets.size());
   }

   /// Adds the nonce; false when it was there already.
   bool checkAdd(const U8 nonce[8])
   {
      U32 b = bucketOf(nonce);
      for(Entry *e = buckets[b]; e; e = e->next)
         if(!memcmp(e->nonce, nonce, 8))
            return false;
      Entry *e = static_cast<Entry *>(allocator.alloc(sizeof(Entry)));
      memcpy(e->nonce, nonce, 8);
      e->next = buckets[b];
      buckets[b] = e;
      return true;
   }

   bool contains(const U8 nonce[8]) const
   {
      for(Entry *e = buckets[bucketOf(nonce)]; e; e = e->next)
         if(!memcmp(e->nonce, nonce, 8))
            return true;
      return false;
   }
};

PuzzleManager::PuzzleManager() : mCurrentTable(new NonceTable), mLastTable(new NonceTable)
{
   randomBytes(mCurrentNonce, 8);
   randomBytes(mLastNonce, 8);
}

PuzzleManager::~PuzzleManager()
{
   delete mCurrentTable;
   delete mLastTable;
}

void PuzzleManager::tick(U32 now)
{
   // The first call rotates at once; later ones wait until more than PuzzleRefreshTime has passed.
   // Unsigned subtraction survives a wrapping clock: from 0xFFFFFFF0 to 0x10 is 32.
   if(mRotated && now - mLastUpdateTime < PuzzleRefreshTime + 1)
      return;
   mRotated = true;
   mLastUpdateTime = now;
   // Nonce and table move together, so each table keeps describing the nonce beside it. The
   // previous nonce stays acceptable for one more period, and the older table is emptied and
   // reused.
   memcpy(mLastNonce, mCurrentNonce, 8);
   NonceTable *t = mLastTable;
   mLastTable = mCurrentTable;
   mCurrentTable = t;
   mCurrentTable->reset();
   randomBytes(mCurrentNonce, 8);
}

PuzzleResult PuzzleManager::checkSolution(U32 solution, const U8 clientNonce[8],
                                          const U8 serverNonce[8], U32 difficulty,
                                          U32 clientIdentity)
{
   // The cheap comparisons come before the hash. The client nonce is recorded last, so a wrong
   // solution does not use it up, while a second correct one with the same nonce under the same
   // server nonce gives InvalidClientNonce.
   if(difficulty != mCurrentDifficulty)
      return InvalidPuzzleDifficulty;
   NonceTable *table;
   if(!memcmp(serverNonce, mCurrentNonce, 8))
      table = mCurrentTable;
   else if(!memcmp(serverNonce, mLastNonce, 8))
      table = mLastTable;
   else
      return InvalidServerNonce;
   if(!checkOneSolution(solution, clientNonce, serverNonce, difficulty, clientIdentity))
      return InvalidSolution;
   if(!table->checkAdd(clientNonce))
      return InvalidClientNonce;
   return PuzzleSuccess;
}

// Searches in slices so the caller can do other work in between. *solution is both start and
// result: true leaves the answer there, and false leaves the next untried candidate, so calling
// again with the same variable resumes the search.
bool PuzzleManager::solvePuzzle(U32 *solution, const U8 clientNonce[8], const U8 serverNonce[8],
                                U32 difficulty, U32 clientIdentity)
{
   S64 start = getHighPrecisionTimerValue();
   U32 candidate = *solution;
   for(;;) {
      U32 end = candidate + SolutionFragmentIterations;
      // Compares with != because end may wrap past 0xFFFFFFFF to a small number, where < would end
      // the loop at once. The clock is read only between batches.
      for(; candidate != end; candidate++) {
         if(checkOneSolution(candidate, clientNonce, serverNonce, difficulty, clientIdentity)) {
            *solution = candidate;
            return true;
         }
      }
      if(getHighPrecisionMilliseconds(getHighPrecisionTimerValue() - start) >
         F64(MaxSolutionComputeFragment)) {
         *solution = candidate;
         return false;
      }
   }
}

// ---------------------------------------------------------------------------------------------

bool BitStream::hashAndEncrypt(U32 hashBytes, U32 startByte, SymmetricCipher *cipher)
{
   if(!cipher || hashBytes > 32 || !isValid())
      return false;
   zeroToByteBoundary();
   U32 size = getBytePosition();
   U8 digest[32];
   sha256Digest(getBuffer(), size, digest);
   if(!writeBits(hashBytes * 8, digest))
      return false;
   U32 end = getBytePosition();
   if(startByte > end)
      return false;
   cipher->encrypt(getBuffer() + startByte, getBuffer() + startByte, end - startByte);
   return true;
}

bool BitStream::decryptAndCheckHash(U32 hashBytes, U32 startByte, SymmetricCipher *cipher)
{
   if(!cipher || hashBytes > 32)
      return false;
   U32 size = getMaxReadBitPosition() >> 3;
   if(size < hashBytes + startByte)
      return false;
   // Decryption comes first because the hash was taken over plain bytes and is itself encrypted.
   // The cipher must be at the same pad as the sender's. A mismatch leaves the buffer decrypted
   // and the cipher advanced, so the call cannot simply be repeated.
   cipher->decrypt(getBuffer() + startByte, getBuffer() + startByte, size - startByte);
   U8 digest[32];
   sha256Digest(getBuffer(), size - hashBytes, digest);
   if(memcmp(digest, getBuffer() + size - hashBytes, hashBytes) != 0)
      return false;
   // Cuts the hash off the readable part: 25 bytes with a 5-byte hash leave 160 bits for later
   // readers.
   setMaxBitSizes((size - hashBytes) * 8, getMaxWriteBitPosition());
   return true;
}

// ---------------------------------------------------------------------------------------------

Certificate::Certificate(BitStream *stream)
{
   if(!stream->readBuffer(*this))
      return;
   parse();
}

Certificate::Certificate(const U8 *bytes, U32 length) : ByteBuffer(length)
{
   if(length)
      memcpy(mData, bytes, length);
   parse();
}

// Splits the bytes into payload, key and signature, in that order. Both constructors call it once
// the bytes are in place.
void Certificate::parse()
{
   mValid = false;
   mPayload = new ByteBuffer;
   mSignature = new ByteBuffer;
   BitStream stream(mData, mSize);
   ByteBuffer keyBytes;
   stream.readBuffer(*mPayload);
   stream.readBuffer(keyBytes);
   stream.alignToByteBoundary();
   // Despite its name this holds the offset at which the signature begins, which is the length of
   // everything before it.
   mSignatureByteSize = stream.getBytePosition();
   stream.readBuffer(*mSignature);
   if(!stream.isValid())
      return;
   mPublicKey = new AsymmetricKey(&keyBytes);
   // Leftover bytes after the signature make the certificate invalid, as does a key that fails to
   // load. The flag speaks only for layout and key; the signature is stored here, not verified.
   mValid = stream.getBytePosition() == mSize && mPublicKey->isValid();
}

}  // namespace Wexor
