// Ciphers, elliptic-curve keys, certificates and client puzzles of the handshake.
#pragma once

#include "net/ByteBuffer.h"
#include "net/Object.h"
#include "net/Types.h"

#include <vector>

namespace Wexor {

/// Registers the cryptography library's pieces (math, AES, SHA-256, yarrow); safe to call often.
void initCryptoLibrary();

/// SHA-256 of bytes.
void sha256Digest(const U8 *bytes, U32 length, U8 digest[32]);

/// A byte-wise stream cipher over AES-128: cipher-feedback mode with a full 16-byte feedback, the
/// counter value as its first block.
class SymmetricCipher : public Object {
public:
   enum {
      BlockSize = 16,
      KeySize = 16,
   };

   SymmetricCipher(const U8 key[KeySize], const U8 initVector[BlockSize]);
   /// From a shared secret: key = bytes 0..15, vector = bytes 16..31. The caller refuses any secret
   /// that is not 32 bytes long.
   SymmetricCipher(const U8 *secret, U32 secretLength);
   explicit SymmetricCipher(const ByteBuffer *secret);
   ~SymmetricCipher();
   SymmetricCipher(const SymmetricCipher &) = delete;
   SymmetricCipher &operator=(const SymmetricCipher &) = delete;

   bool isValid() const { return mValid; }

   /// Current counter word i = initial word i + (a, b, c, d)[i]; pad = AES(counter); position 0.
   void setupCounter(U32 a, U32 b, U32 c, U32 d);
   void encrypt(const U8 *in, U8 *out, U32 length);
   void decrypt(const U8 *in, U8 *out, U32 length);

private:
   void init(const U8 key[KeySize], const U8 initVector[BlockSize]);
   void encryptBlock(const U8 in[BlockSize], U8 out[BlockSize]);

   struct Schedule;
   Schedule *mSchedule = nullptr;  // the cryptography library's AES key schedule
   U32 mInitCounter[4] = {0, 0, 0, 0};
   U32 mCounter[4] = {0, 0, 0, 0};
   U8 mPad[BlockSize] = {};
   U32 mPadPosition = 0;
   bool mValid = false;
};

/// An elliptic-curve key pair or public key. Export form: byte 0 the key type (0 private, 1 public),
/// bytes 1..4 the key size big-endian, then the cryptography library's export of that key.
class AsymmetricKey : public Object {
public:
   enum KeyType {
      KeyTypePrivate = 0,
      KeyTypePublic = 1,
   };

   /// Generates a key pair of keySize bytes (the curve size).
   explicit AsymmetricKey(U32 keySize);
   /// Imports a key in export form; a private export also yields the public export.
   AsymmetricKey(const U8 *bytes, U32 length);
   explicit AsymmetricKey(const ByteBuffer *exported);
   ~AsymmetricKey();
   AsymmetricKey(const AsymmetricKey &) = delete;
   AsymmetricKey &operator=(const AsymmetricKey &) = delete;

   /// The public export as a new buffer.
   RefPtr<ByteBuffer> getPublicKey() const;
   const std::vector<U8> &getPublicExport() const { return mPublicExport; }
   const std::vector<U8> &getPrivateExport() const { return mPrivateExport; }
   U32 getKeySize() const { return mKeySize; }
   bool isValid() const { return mValid; }
   bool hasPrivateKey() const { return mHasPrivateKey; }

   /// SHA-256 of the elliptic-curve shared secret; false (and no secret) unless this key has its
   /// private part and both keys have the same size.
   bool deriveSharedSecret(const AsymmetricKey &other, U8 secret[32]) const;
   /// The same as a 32-byte buffer, or null.
   RefPtr<ByteBuffer> deriveSharedSecret(const AsymmetricKey *other) const;

private:
   bool exportKey(int type, std::vector<U8> &out) const;

   struct KeyData;
   KeyData *mKey = nullptr;
   U32 mKeySize = 0;
   bool mHasPrivateKey = false;
   bool mValid = false;
   std::vector<U8> mPublicExport;
   std::vector<U8> mPrivateExport;
};

/// Client puzzles: SHA-256 over (solution U32 big-endian, identity U32 big-endian, the client
/// nonce's 8 bytes, the server nonce's 8 bytes); solved when its first `difficulty` bits are 0.
bool checkPuzzleSolution(U32 solution, const U8 clientNonce[8], const U8 serverNonce[8],
                         U32 difficulty, U32 clientIdentity);

class BitStream;

/// A certificate as carried in the handshake: in bit-stream form the payload (a buffer), the public
/// key in export form (a buffer), alignment, the signature (a buffer). Signatures are not checked
/// here: the connection's checkCertificate decides.
class Certificate : public ByteBuffer {
public:
   /// Reads the whole certificate from a bit stream (as a buffer) and parses it.
   explicit Certificate(BitStream *stream);
   Certificate(const U8 *bytes, U32 length);

   bool isValid() const { return mValid; }
   AsymmetricKey *getPublicKey() const { return mPublicKey; }
   const ByteBuffer *getPayload() const { return mPayload; }
   const ByteBuffer *getSignature() const { return mSignature; }
   /// Bytes of the signed part (everything before the signature).
   U32 getSignedByteSize() const { return mSignatureByteSize; }

private:
   void parse();

   RefPtr<ByteBuffer> mPayload;
   RefPtr<AsymmetricKey> mPublicKey;
   RefPtr<ByteBuffer> mSignature;
   U32 mSignatureByteSize = 0;
   bool mValid = false;
};

enum PuzzleResult {
   PuzzleSuccess = 0,
   InvalidSolution = 1,
   InvalidServerNonce = 2,
   InvalidClientNonce = 3,
   InvalidPuzzleDifficulty = 4,
};

/// The client puzzles of one network interface: the server nonce that rotates every 30 s, the
/// previous one, and for each the client nonces that already succeeded.
class PuzzleManager {
public:
   enum {
      InitialPuzzleDifficulty = 17,
      PuzzleRefreshTime = 30000,
      SolutionFragmentIterations = 50000,
      MaxSolutionComputeFragment = 30,
   };

   PuzzleManager();
   ~PuzzleManager();
   PuzzleManager(const PuzzleManager &) = delete;
   PuzzleManager &operator=(const PuzzleManager &) = delete;

   /// Rotates the nonces when at least 30001 ms have passed since the last rotation (the first
   /// tick always rotates).
   void tick(U32 now);

   const U8 *getCurrentNonce() const { return mCurrentNonce; }
   U32 getCurrentDifficulty() const { return mCurrentDifficulty; }
   void setDifficulty(U32 difficulty) { mCurrentDifficulty = difficulty; }

   static bool checkOneSolution(U32 solution, const U8 clientNonce[8], const U8 serverNonce[8],
                                U32 difficulty, U32 clientIdentity)
   {
      return checkPuzzleSolution(solution, clientNonce, serverNonce, difficulty, clientIdentity);
   }
   PuzzleResult checkSolution(U32 solution, const U8 clientNonce[8], const U8 serverNonce[8],
                              U32 difficulty, U32 clientIdentity);
   /// Tries candidates from solution on, in blocks of 50000, for about 30 ms; true with the
   /// solution once one passes, else false with the next candidate stored in solution.
   static bool solvePuzzle(U32 *solution, const U8 clientNonce[8], const U8 serverNonce[8],
                           U32 difficulty, U32 clientIdentity);

private:
   struct NonceTable;
   U32 mCurrentDifficulty = InitialPuzzleDifficulty;
   U32 mLastUpdateTime = 0;
   bool mRotated = false;
   U8 mCurrentNonce[8] = {};
   U8 mLastNonce[8] = {};
   NonceTable *mCurrentTable;
   NonceTable *mLastTable;
};

}  // namespace Wexor
