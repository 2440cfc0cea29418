// MD5 digests (RFC 1321) of texts and files, and the salted password digest that every client
// and server of the game computes the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orv {

namespace Md5 {

struct Context {
   uint32_t state[4];
   uint32_t count[2];  // bits hashed so far, low half first
   uint8_t buffer[64];
};

void init(Context &context);
void update(Context &context, const void *bytes, std::size_t count);
/// Pads, appends the bit count, gives the 16 digest bytes and clears the whole context.
void final(Context &context, uint8_t digest[16]);

/// 32 lower-case hex digits, two per byte in byte order.
std::string digestToHex(const uint8_t digest[16]);
/// The digest text of the text's bytes.
std::string getHashFromString(const std::string &text);
/// The digest text of the file's bytes, or "-1" when the file cannot be opened.
std::string getHashFromFile(const std::string &path);

}  // namespace Md5

/// The password salt: 50 characters, the same in every build that is to accept the others'
/// passwords.
extern const char *const PasswordSalt;

/// A copy with every character passed through tolower.
std::string lowercase(const std::string &text);

/// The MD5 digest text of the lower-cased text followed directly by the salt.
std::string md5SaltedHash(const std::string &text);
/// The same; a null pointer counts as the empty text.
std::string md5SaltedHash(const char *text);

}  // namespace Orv
