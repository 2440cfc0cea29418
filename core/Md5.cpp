/*
 * Computes MD5 digests incrementally and builds the hex and salted hashes on top. A Context must
 * pass through init, then any number of update calls, then final; it carries the chaining state,
 * the message length in bits and up to 63 bytes waiting for a full block. The string and file
 * helpers run that sequence themselves, and md5SaltedHash adds lowercasing and the salt.
 */
#include "core/Md5.h"

#include "net/platform/FileSystem.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Orv {

// Appended after the lowercased text; changing it changes every salted hash, so stored ones would
// no longer match.
const char *const PasswordSalt = "qWq6SqYkvnglEUd2sHC0r1z1_044YXFgTQI_PW2qkuFPMJm0tt";

namespace Md5 {

namespace {

// n must stay within 1 to 31, as a shift by 32 is undefined; the shift table uses 4 to 23.
inline uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline void step(uint32_t &a, uint32_t f, uint32_t b, uint32_t x, uint32_t t, int s)
{
   a = b + rotateLeft(a + f + x + t, s);
}

void transform(uint32_t state[4], const uint8_t block[64])
{
   uint32_t x[16];
   // Words are assembled low byte first, which gives the same digest on any host byte order.
   for(int i = 0; i < 16; i++)
      x[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) |
             (uint32_t(block[i * 4 + 2]) << 16) | (uint32_t(block[i * 4 + 3]) << 24);

   static const int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
   uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
   // Each group of 16 steps has its own mixing function and visits all 16 words in a different
   // order: step 16 reads word (5 * 16 + 1) % 16 = 1, step 17 reads word 6.
   for(int i = 0; i < 64; i++) {
      uint32_t f;
      int g;
      int round = i / 16;
      if(round == 0) {
         f = (b & c) | (~b & d);
         g = i;
      } else if(round == 1) {
         f = (b & d) | (c & ~d);
         g = (5 * i + 1) % 16;
      } else if(round == 2) {
         f = b ^ c ^ d;
         g = (3 * i + 5) % 16;
      } else {
         f = c ^ (b | ~d);
         g = (7 * i) % 16;
      }
      // T[i] = floor(2^32 * |sin(i + 1)|), RFC 1321 section 3.4
      static const uint32_t table[64] = {
         0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
         0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
         0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
         0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
         0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
         0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
         0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
         0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
      // The four variables shift one place per step. The old d is saved first because c overwrites
      // it, and step still needs the old b, so b is replaced only afterwards.
      uint32_t rotated = d;
      d = c;
      c = b;
      step(a, f, b, x[g], table[i], shifts[round][i % 4]);
      b = a;
      a = rotated;
   }
   // Adding to the previous state, not replacing it, chains each block to those before it.
   state[0] += a;
   state[1] += b;
   state[2] += c;
   state[3] += d;
   std::memset(x, 0, sizeof(x));
}

}  // namespace

void init(Context &context)
{
   context.count[0] = context.count[1] = 0;
   context.state[0] = 0x67452301;
   context.state[1] = 0xefcdab89;
   context.state[2] = 0x98badcfe;
   context.state[3] = 0x10325476;
   std::memset(context.buffer, 0, sizeof(context.buffer));
}

void update(Context &context, const void *bytes, std::size_t count)
{
   const uint8_t *input = static_cast<const uint8_t *>(bytes);
   // The count is in bits, so dropping three bits and masking gives the bytes already buffered, 0
   // to 63.
   std::size_t index = (context.count[0] >> 3) & 0x3F;
   uint64_t bits = (uint64_t(context.count[1]) << 32 | context.count[0]) + (uint64_t(count) << 3);
   context.count[0] = uint32_t(bits);
   context.count[1] = uint32_t(bits >> 32);

   std::size_t room = 64 - index;
   std::size_t i = 0;
   // With 10 bytes buffered and 70 arriving, room is 54: those complete a block, and the remaining
   // 16 go to the start of the buffer.
   if(count >= room) {
      std::memcpy(context.buffer + index, input, room);
      transform(context.state, context.buffer);
      for(i = room; i + 63 < count; i += 64)
         transform(context.state, input + i);
      index = 0;
   }
   if(count > i)
      std::memcpy(context.buffer + index, input + i, count - i);
}

void final(Context &context, uint8_t digest[16])
{
   // The length is saved before padding, because the update calls below also advance the count.
   uint8_t bits[8];
   for(int i = 0; i < 4; i++) {
      bits[i] = uint8_t(context.count[0] >> (8 * i));
      bits[i + 4] = uint8_t(context.count[1] >> (8 * i));
   }
   std::size_t index = (context.count[0] >> 3) & 0x3F;
   // Padding leaves exactly 8 bytes of a block for the length: 3 buffered bytes take 53 (3 + 53 +
   // 8 = 64), while 60 take 60 and spill into a second block (128).
   std::size_t padLength = index < 56 ? 56 - index : 120 - index;
   static const uint8_t padding[64] = {0x80};
   update(context, padding, padLength);
   update(context, bits, 8);
   for(int i = 0; i < 4; i++)
      for(int j = 0; j < 4; j++)
         digest[i * 4 + j] = uint8_t(context.state[i] >> (8 * j));
   // The context is wiped, so it needs init before another use.
   std::memset(&context, 0, sizeof(context));
}

std::string digestToHex(const uint8_t digest[16])
{
   static const char digits[] = "0123456789abcdef";
   std::string text(32, '0');
   for(int i = 0; i < 16; i++) {
      text[i * 2] = digits[digest[i] >> 4];
      text[i * 2 + 1] = digits[digest[i] & 0xF];
   }
   return text;
}

std::string getHashFromString(const std::string &text)
{
   Context context;
   init(context);
   update(context, text.data(), text.size());
   uint8_t digest[16];
   final(context, digest);
   return digestToHex(digest);
}

std::string getHashFromFile(const std::string &path)
{
   FILE *file = Wexor::openFileForReading(path);   // a pipe never hangs it: only regular files
   // "-1" can't be confused with a digest, which has 32 hex digits.
   if(!file)
      return "-1";
   Context context;
   init(context);
   uint8_t block[1024];
   std::size_t got;
   while((got = std::fread(block, 1, sizeof(block), file)) > 0)
      update(context, block, got);
   std::fclose(file);
   uint8_t digest[16];
   final(context, digest);
   return digestToHex(digest);
}

}  // namespace Md5

std::string lowercase(const std::string &text)
{
   std::string result(text);
   // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
   for(char &c : result)
      c = char(std::tolower(static_cast<unsigned char>(c)));
   return result;
}

// Letter case does not matter: "Abc" and "abc" give the same hash.
std::string md5SaltedHash(const std::string &text)
{
   return Md5::getHashFromString(lowercase(text) + PasswordSalt);
}

// Null hashes like an empty text.
std::string md5SaltedHash(const char *text)
{
   return md5SaltedHash(std::string(text ? text : ""));
}

}  // namespace Orv
