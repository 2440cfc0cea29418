// The per-user secret store: a random 256-bit key kept in a file of mode 0600 in the user's own
// data folder (created on first use), used to keep small secrets, such as a saved login password,
// in protected form inside files that are otherwise plain text.
#pragma once

#include <string>

namespace Wexor {

class SecretStore {
public:
   /// A store whose key lives at the given path; an empty path means defaultKeyFilePath().
   explicit SecretStore(const std::string &keyFilePath = "");
   ~SecretStore();
   SecretStore(const SecretStore &) = delete;
   SecretStore &operator=(const SecretStore &) = delete;

   /// $XDG_DATA_HOME/plaxor/secret.key, else $HOME/.local/share/plaxor/secret.key; "" when
   /// neither variable gives an absolute folder.
   static std::string defaultKeyFilePath();

   const std::string &getKeyFilePath() const { return mPath; }

   /// Encrypts and authenticates the text; the result is the prefix "PXENC1:" followed by the
   /// base64 of nonce, cipher text and tag, and holds no blank or control character. Creates
   /// the key on first use. False (logged) when no key can be had.
   bool protect(const std::string &clearText, std::string &protectedText);

   /// Opens a text made by protect. False when the text is not in protected form, is damaged,
   /// or was protected with another key (or no key exists).
   bool unprotect(const std::string &protectedText, std::string &clearText);

   /// True when the text carries the protected-form prefix.
   static bool isProtected(const std::string &text);

   /// True when a key is loaded or can be read from its file (none is created).
   bool hasKey() { return haveKey(false); }
   /// Why the key file cannot be used ("PATH is a symbolic link", "PATH is 31 bytes, expected 32",
   /// "PATH belongs to another user", ...); "" when it can, or when there is none yet.
   const std::string &getKeyProblem() const { return mKeyProblem; }

private:
   bool haveKey(bool create);
   bool readKeyFile();
   bool createKeyFile();

   std::string mPath;
   std::string mKeyProblem;
   unsigned char mKey[32];
   bool mKeyLoaded = false;
};

/// The process-wide store of the user's secrets, at the default path unless one was set.
SecretStore &userSecretStore();
/// Replaces the process-wide store by one whose key lives at the path ("" = default path).
void setUserSecretStorePath(const std::string &keyFilePath);

}  // namespace Wexor
