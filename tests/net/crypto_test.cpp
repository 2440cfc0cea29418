/*
 * Checks ciphers, key exchange, client puzzles, encrypted packets and certificates against fixed
 * vectors, round trips and deliberately spoiled input. Tests share only the hex vectors and small
 * helpers, and each builds its own objects. Cipher tests depend on call order: both ends must
 * start from the same key, IV and counter, then process the same bytes in sequence. The puzzle
 * test works the same way, moving one manager through time with explicit tick values, so its later
 * expectations depend on the earlier calls.
 */
#include "net/BitStream.h"
#include "net/Crypto.h"
#include "net/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Wexor;

namespace {
// Turns pairs of hex digits into bytes and skips spaces between pairs. A lone last digit is
// dropped because the loop needs two characters, so "2b7" gives one byte, 0x2b.
std::vector<U8> hex(const char *text)
{
   std::vector<U8> out;
   for(size_t i = 0; text[i] && text[i + 1]; i += 2) {
      if(text[i] == ' ') {
         // Stepping back one cancels half of the loop's step of two, so a space moves the scan by
         // one character. At index 0 the unsigned value wraps and the next addition brings it to
         // 1.
         i--;
         continue;
      }
      out.push_back(U8(std::stoi(std::string(text + i, 2), nullptr, 16)));
   }
   return out;
}

// Keeps a copy of each log line as a std::string, so a test can search the lines after the pointer
// given to output is gone.
struct CaptureConsumer : LogConsumer {
   std::vector<std::string> lines;
   void output(const char *t) override { lines.push_back(t); }
};

const char *NistKey = "2b7e151628aed2a6abf7158809cf4f3c";
const char *NistIv = "000102030405060708090a0b0c0d0e0f";
// Four 16-byte blocks. The two literals join without a space, which hex accepts because the digits
// still pair up.
const char *NistPlain = "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
                        "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";
const char *NistCipher = "3b3fd92eb72dad20333449f8e83cfb4a c8a64537a0b3a93fcde3cdad9f1ce58b"
                         "26751f67a3cbb140b1808cf187a4f4df c04b05357c5d1c0eeac4c66f9ff7f2e6";
}  // namespace

TEST(SymmetricCipher, NistCfb128Aes128Vectors)
{
   std::vector<U8> key = hex(NistKey), iv = hex(NistIv), plain = hex(NistPlain),
                   expected = hex(NistCipher);
   // These stop the test on a mistyped vector, since the cipher calls below read 64 bytes through
   // raw pointers.
   ASSERT_EQ(plain.size(), 64u);
   ASSERT_EQ(expected.size(), 64u);

   // Whole message at once, then in uneven pieces that cross the 16-byte boundaries.
   SymmetricCipher whole(key.data(), iv.data());
   std::vector<U8> out(64);
   whole.encrypt(plain.data(), out.data(), 64);
   EXPECT_EQ(out, expected);

   // A fresh cipher is needed because encrypting advances the chaining state of the old one.
   SymmetricCipher pieces(key.data(), iv.data());
   std::vector<U8> out2(64);
   // The piece lengths are 5, 12, 14, 1, 18 and 14. The piece from 5 to 17 crosses a block edge,
   // the one from 31 to 32 finishes a block with a single byte, so a partly used block must carry
   // over between calls.
   const U32 cuts[] = {0, 5, 17, 31, 32, 50, 64};
   for(int i = 0; i + 1 < 7; i++)
      pieces.encrypt(plain.data() + cuts[i], out2.data() + cuts[i], cuts[i + 1] - cuts[i]);
   EXPECT_EQ(out2, expected);

   SymmetricCipher back(key.data(), iv.data());
   std::vector<U8> dec(64);
   back.decrypt(expected.data(), dec.data(), 64);
   EXPECT_EQ(dec, plain);
}

TEST(SymmetricCipher, CounterSetupReversesInPlace)
{
   std::vector<U8> key = hex(NistKey), iv = hex(NistIv);
   SymmetricCipher a(key.data(), iv.data()), b(key.data(), iv.data());
   // 40 bytes are two full blocks and a half one, so the in-place path also meets an incomplete
   // last block.
   U8 data[40];
   for(int i = 0; i < 40; i++)
      data[i] = U8(i * 7);
   U8 orig[40];
   memcpy(orig, data, 40);

   a.setupCounter(1234, 77, 0, 0);
   a.encrypt(data, data, 40);
   EXPECT_NE(memcmp(data, orig, 40), 0);
   b.setupCounter(1234, 77, 0, 0);
   b.decrypt(data, data, 40);
   EXPECT_EQ(memcmp(data, orig, 40), 0);

   // A different counter gives a different stream; setupCounter(0,0,0,0) restarts the vector's.
   U8 x[16] = {}, y[16] = {};
   a.setupCounter(1, 0, 0, 0);
   a.encrypt(x, x, 16);
   b.setupCounter(2, 0, 0, 0);
   b.encrypt(y, y, 16);
   EXPECT_NE(memcmp(x, y, 16), 0);
   std::vector<U8> plain = hex(NistPlain), expected = hex(NistCipher);
   U8 z[16];
   // This object has already encrypted under two other counters. Matching the vector again shows
   // that setupCounter starts from the original IV and drops earlier chaining state.
   a.setupCounter(0, 0, 0, 0);
   a.encrypt(plain.data(), z, 16);
   EXPECT_EQ(memcmp(z, expected.data(), 16), 0);
}

TEST(SymmetricCipher, SecretOfWrongSizeIsRefused)
{
   U8 secret[32];
   for(int i = 0; i < 32; i++)
      secret[i] = U8(i);
   EXPECT_TRUE(SymmetricCipher(secret, 32).isValid());
   EXPECT_FALSE(SymmetricCipher(secret, 31).isValid());
   // The typed null and the unsigned zero select the secret-and-length constructor, because a bare
   // 0 could also convert to the IV pointer of the other one.
   EXPECT_FALSE(SymmetricCipher(static_cast<const U8 *>(nullptr), 0u).isValid());
}

TEST(AsymmetricKey, SharedSecretsAgreeAndExportsRoundTrip)
{
   // Must exist before the derivations below so that their timing line is captured.
   CaptureConsumer log;
   AsymmetricKey a(32), b(32);
   ASSERT_TRUE(a.isValid());
   ASSERT_TRUE(b.isValid());
   EXPECT_TRUE(a.hasPrivateKey());
   EXPECT_EQ(a.getKeySize(), 32u);
   EXPECT_EQ(a.getPublicExport()[0], AsymmetricKey::KeyTypePublic);
   EXPECT_EQ(a.getPrivateExport()[0], AsymmetricKey::KeyTypePrivate);
   // The export header holds the key type in byte 0 and the key size in byte 4. The wrong-size
   // case below edits that same byte.
   EXPECT_EQ(a.getPublicExport()[4], 32);

   // The peer sees only b's public export.
   AsymmetricKey bPublic(b.getPublicExport().data(), U32(b.getPublicExport().size()));
   ASSERT_TRUE(bPublic.isValid());
   EXPECT_FALSE(bPublic.hasPrivateKey());
   AsymmetricKey aPublic(a.getPublicExport().data(), U32(a.getPublicExport().size()));

   U8 s1[32], s2[32];
   ASSERT_TRUE(a.deriveSharedSecret(bPublic, s1));
   ASSERT_TRUE(b.deriveSharedSecret(aPublic, s2));
   EXPECT_EQ(memcmp(s1, s2, 32), 0);
   bool timed = false;
   // rfind with position 0 matches only at the start of the line, so this is a prefix test that
   // ignores the elapsed time after it.
   for(const std::string &l : log.lines)
      timed |= l.rfind("Timer: secretSubKeyGen Elapsed: ", 0) == 0;
   EXPECT_TRUE(timed);

   // A public key cannot derive; keys of different sizes yield nothing.
   EXPECT_FALSE(bPublic.deriveSharedSecret(a, s1));
   AsymmetricKey small(16);
   ASSERT_TRUE(small.isValid());
   // Both keys are valid and a has its private half, so the size mismatch, 32 against 16, is the
   // reason for the refusal.
   EXPECT_FALSE(a.deriveSharedSecret(small, s1));

   // A private export yields the public export too.
   AsymmetricKey aAgain(a.getPrivateExport().data(), U32(a.getPrivateExport().size()));
   ASSERT_TRUE(aAgain.isValid());
   EXPECT_TRUE(aAgain.hasPrivateKey());
   EXPECT_EQ(aAgain.getPublicExport(), a.getPublicExport());

   // Short or damaged exports are invalid.
   U8 tiny[4] = {1, 0, 0, 0};
   EXPECT_FALSE(AsymmetricKey(tiny, 4).isValid());
   std::vector<U8> damaged = a.getPublicExport();
   damaged.resize(damaged.size() / 2);
   EXPECT_FALSE(AsymmetricKey(damaged.data(), U32(damaged.size())).isValid());
   std::vector<U8> wrongSize = a.getPublicExport();
   // The header now claims 16 while the encoded key behind it is still a 32-byte one.
   wrongSize[4] = 16;
   EXPECT_FALSE(AsymmetricKey(wrongSize.data(), U32(wrongSize.size())).isValid());
}

TEST(Puzzle, DifficultyCountsLeadingZeroBits)
{
   U8 cn[8] = {1, 2, 3, 4, 5, 6, 7, 8}, sn[8] = {8, 7, 6, 5, 4, 3, 2, 1};
   EXPECT_TRUE(checkPuzzleSolution(12345, cn, sn, 0, 99));
   // Find the first solution at difficulty 8 and compare it with the first digest byte.
   U32 s = 0;
   while(!checkPuzzleSolution(s, cn, sn, 8, 99))
      s++;
   // The hashed message is the solution and the identity, each as four bytes with the highest
   // first, then the client nonce and the server nonce. Changing this layout would make existing
   // solutions fail.
   U8 input[24] = {U8(s >> 24), U8(s >> 16), U8(s >> 8), U8(s), 0, 0, 0, 99};
   memcpy(input + 8, cn, 8);
   memcpy(input + 16, sn, 8);
   U8 d[32];
   sha256Digest(input, 24, d);
   EXPECT_EQ(d[0], 0);
   // No smaller candidate may have a zero first byte, otherwise the check would have turned down a
   // valid solution. Only the first four input bytes change between rounds.
   for(U32 t = 0; t < s; t++) {
      input[0] = U8(t >> 24);
      input[1] = U8(t >> 16);
      input[2] = U8(t >> 8);
      input[3] = U8(t);
      sha256Digest(input, 24, d);
      EXPECT_NE(d[0], 0);
   }
}

namespace {
// Repeats solvePuzzle until it succeeds. Each failed call leaves the next candidate in s, so the
// loop continues the search and does not restart it.
U32 solve(const U8 *cn, const U8 *sn, U32 difficulty, U32 identity)
{
   U32 s = 0;
   while(!PuzzleManager::solvePuzzle(&s, cn, sn, difficulty, identity)) {
   }
   return s;
}
}  // namespace

TEST(PuzzleManager, RotationReplayAndDifficulty)
{
   PuzzleManager pm;
   pm.tick(1000);  // the first tick always rotates
   pm.setDifficulty(10);
   U8 cn[8] = {1, 1, 2, 3, 5, 8, 13, 21};
   U8 cn2[8] = {2, 7, 1, 8, 2, 8, 1, 8};
   U8 oldNonce[8];
   // Copied because the current nonce changes on rotation and the old value is needed for the rest
   // of the test.
   memcpy(oldNonce, pm.getCurrentNonce(), 8);

   U32 s = solve(cn, oldNonce, 10, 42);
   EXPECT_TRUE(PuzzleManager::checkOneSolution(s, cn, oldNonce, 10, 42));
   // The solution is good for 10 bits, but the claimed difficulty differs from the manager's. This
   // refusal must not use up cn, since the next call expects success with it.
   EXPECT_EQ(pm.checkSolution(s, cn, oldNonce, 11, 42), InvalidPuzzleDifficulty);
   EXPECT_EQ(pm.checkSolution(s, cn, oldNonce, 10, 42), PuzzleSuccess);
   EXPECT_EQ(pm.checkSolution(s, cn, oldNonce, 10, 42), InvalidClientNonce);  // replay
   // Solved now but not submitted, so cn2 is still unused when the nonce has become the previous
   // one.
   U32 s2 = solve(cn2, oldNonce, 10, 43);

   // 30000 ms later nothing rotates; 30001 ms later the nonce moves to "previous".
   pm.tick(31000);
   EXPECT_EQ(memcmp(pm.getCurrentNonce(), oldNonce, 8), 0);
   pm.tick(31001);
   EXPECT_NE(memcmp(pm.getCurrentNonce(), oldNonce, 8), 0);
   EXPECT_EQ(pm.checkSolution(s, cn, oldNonce, 10, 42), InvalidClientNonce);  // table moved too
   U8 s2Nonce[8];
   memcpy(s2Nonce, oldNonce, 8);

   // A wrong solution is refused as such.
   U32 bad = s2 + 1;
   // About one candidate in 1024 passes at 10 bits, so s2 + 1 might solve the puzzle too and has
   // to be checked.
   while(PuzzleManager::checkOneSolution(bad, cn2, oldNonce, 10, 43))
      bad++;
   EXPECT_EQ(pm.checkSolution(bad, cn2, oldNonce, 10, 43), InvalidSolution);
   // A different identity does not share the solution (unless by chance it also solves).
   if(!PuzzleManager::checkOneSolution(s2, cn2, oldNonce, 10, 44)) {
      EXPECT_EQ(pm.checkSolution(s2, cn2, oldNonce, 10, 44), InvalidSolution);
   }

   // Two rotations old: refused.
   pm.tick(61002);
   EXPECT_EQ(pm.checkSolution(s2, cn2, s2Nonce, 10, 43), InvalidServerNonce);

   // Difficulty 0 accepts anything against the current nonce.
   pm.setDifficulty(0);
   EXPECT_EQ(pm.checkSolution(777, cn2, pm.getCurrentNonce(), 0, 1), PuzzleSuccess);
}

TEST(PuzzleManager, SolvingResumesFromTheStoredCandidate)
{
   U8 cn[8] = {9, 9, 9, 9, 9, 9, 9, 9}, sn[8] = {};
   U32 s = 0;
   bool solved = PuzzleManager::solvePuzzle(&s, cn, sn, 20, 5);
   // At 20 bits a solution takes about a million tries on average, so the first call will often
   // give up. It must then stop on a whole multiple of its slice size. A lucky first call skips
   // these checks.
   if(!solved) {
      EXPECT_GE(s, U32(PuzzleManager::SolutionFragmentIterations));
      EXPECT_EQ(s % PuzzleManager::SolutionFragmentIterations, 0u);
   }
   while(!solved)
      solved = PuzzleManager::solvePuzzle(&s, cn, sn, 20, 5);
   EXPECT_TRUE(PuzzleManager::checkOneSolution(s, cn, sn, 20, 5));
   // Looks back over at most 2000 candidates to show that resuming skipped no solution. The
   // condition keeps the unsigned start from wrapping: with s at 1500 it begins at 0.
   for(U32 t = s > 2000 ? s - 2000 : 0; t < s; t++)
      ASSERT_FALSE(PuzzleManager::checkOneSolution(t, cn, sn, 20, 5));
}

TEST(BitStreamCrypto, HashThenEncryptRoundTripAndRefusals)
{
   std::vector<U8> key = hex(NistKey), iv = hex(NistIv);
   U8 buffer[100];
   BitStream out(buffer, sizeof(buffer));
   out.writeInt(0xABCDEF, 24);  // a 3-byte header left in the clear
   out.writeString("secret words");
   out.writeInt(5, 3);
   U32 plainBytes = out.getBytePosition();
   SymmetricCipher enc(key.data(), iv.data());
   enc.setupCounter(10, 20, 0, 0);
   // Appends a 5-byte hash and encrypts from byte 3 to the end, hash included. The counter must be
   // set first, and the receiver has to use the same four values.
   ASSERT_TRUE(out.hashAndEncrypt(5, 3, &enc));
   U32 total = out.getBytePosition();
   EXPECT_EQ(total, plainBytes + 5);
   EXPECT_EQ(buffer[0], 0xEF);  // the header is not encrypted

   // The receiver with the same counter reads it back and never sees the hash.
   {
      // Decryption works in place, so each attempt needs its own copy of the packet.
      U8 copy[100];
      memcpy(copy, buffer, total);
      BitStream in(copy, total);
      SymmetricCipher dec(key.data(), iv.data());
      dec.setupCounter(10, 20, 0, 0);
      in.readInt(24);
      ASSERT_TRUE(in.decryptAndCheckHash(5, 3, &dec));
      // The readable end moves back by the 40 hash bits, so later reads stop at the message.
      EXPECT_EQ(in.getMaxReadBitPosition(), plainBytes * 8);
      char text[256];
      in.readString(text);
      EXPECT_STREQ(text, "secret words");
      EXPECT_EQ(in.readInt(3), 5u);
   }
   // A wrong counter, a changed header byte or a changed body byte fails the hash.
   for(int variant = 0; variant < 3; variant++) {
      U8 copy[100];
      memcpy(copy, buffer, total);
      if(variant == 1)
         copy[1] ^= 1;
      // The hash fills the last 5 bytes, so total - 7 is the second to last byte of the message
      // body. Variant 1 changes a clear header byte, which shows that the hash covers the header
      // too.
      if(variant == 2)
         copy[total - 7] ^= 0x10;
      BitStream in(copy, total);
      SymmetricCipher dec(key.data(), iv.data());
      dec.setupCounter(variant == 0 ? 11 : 10, 20, 0, 0);
      EXPECT_FALSE(in.decryptAndCheckHash(5, 3, &dec)) << variant;
   }
   // A packet shorter than the hash is refused without decrypting anything.
   U8 tiny[7] = {1, 2, 3, 4, 5, 6, 7};
   // Seven bytes are one short of the 3-byte header plus the 5-byte hash. Bytes 3 and 6 are the
   // ends of the part that would be decrypted, so their old values show it was left alone.
   BitStream in(tiny, 7);
   SymmetricCipher dec(key.data(), iv.data());
   EXPECT_FALSE(in.decryptAndCheckHash(5, 3, &dec));
   EXPECT_EQ(tiny[3], 4);
   EXPECT_EQ(tiny[6], 7);
}

TEST(Certificate, ParsesAndChecksItsLength)
{
   AsymmetricKey key(24);
   BitStream s;
   ByteBuffer payload(3);
   payload.getBuffer()[0] = 42;
   s.writeBuffer(payload);
   s.writeBuffer(*key.getPublicKey());
   // Padding comes before the size is taken, so the signed part ends on a whole byte and
   // signedBytes counts exactly what a signature would cover.
   s.zeroToByteBoundary();
   U32 signedBytes = s.getBytePosition();
   ByteBuffer signature(6);
   s.writeBuffer(signature);
   Certificate good(s.getBuffer(), s.getBytePosition());
   // Validity here concerns the layout only: the signature is a plain 6-byte buffer that no key
   // produced.
   ASSERT_TRUE(good.isValid());
   EXPECT_EQ(good.getSignedByteSize(), signedBytes);
   EXPECT_EQ(good.getPayload()->getBufferSize(), 3u);
   EXPECT_EQ(good.getPayload()->getBuffer()[0], 42);
   EXPECT_EQ(good.getPublicKey()->getPublicExport(), key.getPublicExport());

   // Extra bytes after the signature, or a cut one, make it invalid.
   std::vector<U8> longer(s.getBuffer(), s.getBuffer() + s.getBytePosition());
   longer.push_back(0);
   longer.push_back(0);
   EXPECT_FALSE(Certificate(longer.data(), U32(longer.size())).isValid());
   EXPECT_FALSE(Certificate(s.getBuffer(), s.getBytePosition() - 2).isValid());

   // Read from a stream as one buffer.
   BitStream carrier;
   // The carrier wraps the certificate as a single buffer, so the stream constructor must unwrap
   // that first and then parse the three fields inside.
   carrier.writeBuffer(good);
   BitStream reader(carrier.getBuffer(), carrier.getBytePosition());
   Certificate fromStream(&reader);
   EXPECT_TRUE(fromStream.isValid());
}
