#include "config/SecretStore.h"

#include "net/Log.h"

#include <tomcrypt.h>

#include "net/platform/FileSystem.h"
#include "net/platform/Platform.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Wexor {

namespace {

const char PROTECTED_PREFIX[] = "PXENC1:";
const size_t KEY_SIZE = 32;
const size_t NONCE_SIZE = 12;
const size_t TAG_SIZE = 16;
const unsigned char ASSOCIATED_DATA[] = "plaxor secret v1";

int aesIndex()
{
   static int index = -2;
   if(index == -2) {
      register_cipher(&aes_desc);
      index = find_cipher("aes");
   }
   return index;
}

bool fillRandom(unsigned char *buffer, size_t size)
{
   return readSystemRandom(buffer, size);
}

std::unique_ptr<SecretStore> &globalStore()
{
   static std::unique_ptr<SecretStore> store;
   return store;
}

}  // namespace

SecretStore::SecretStore(const std::string &keyFilePath)
   : mPath(keyFilePath.empty() ? defaultKeyFilePath() : keyFilePath)
{
   memset(mKey, 0, sizeof(mKey));
}

SecretStore::~SecretStore()
{
   zeromem(mKey, sizeof(mKey));
}

std::string SecretStore::defaultKeyFilePath()
{
   const char *dataHome = getenv("XDG_DATA_HOME");
   if(dataHome && dataHome[0] == '/')
      return std::string(dataHome) + "/plaxor/secret.key";
   const char *home = getenv("HOME");
   if(home && home[0] == '/')
      return std::string(home) + "/.local/share/plaxor/secret.key";
   return "";
}

bool SecretStore::isProtected(const std::string &text)
{
   return text.compare(0, sizeof(PROTECTED_PREFIX) - 1, PROTECTED_PREFIX) == 0;
}

// The key file must be a regular file of 32 bytes, no link, owned by this user, in a folder
// nobody else can write; one that others could read is narrowed to its owner and used.
bool SecretStore::readKeyFile()
{
   PrivateFileCheck check;
   bool ok = readPrivateFile(mPath, mKey, KEY_SIZE, check);
   if(check.restricted)
      logMessage(LogError, "Secret key file %s was readable by others; restricting it", mPath.c_str());
   mKeyProblem = ok ? "" : check.problem;
   if(!ok && !mKeyProblem.empty())
      logMessage(LogError, "Secret key file not usable: %s", mKeyProblem.c_str());
   if(!ok)
      zeromem(mKey, sizeof(mKey));
   return ok;
}

bool SecretStore::createKeyFile()
{
   unsigned char key[KEY_SIZE];
   if(!fillRandom(key, KEY_SIZE))
      return false;
   // A second process racing this one either wins (its key is read below) or loses; nobody ever
   // sees a half-written key.
   bool ok = createPrivateFile(mPath, key, KEY_SIZE);
   zeromem(key, sizeof(key));
   return ok && readKeyFile();
}

bool SecretStore::haveKey(bool create)
{
   if(mKeyLoaded)
      return true;
   if(mPath.empty())
      return false;
   // A file that is there but unusable is never replaced: it may be the key of saved secrets.
   if(getFileKind(mPath) != FileKind::Missing)
      mKeyLoaded = readKeyFile();
   else if(create) {
      mKeyLoaded = createKeyFile();
      if(!mKeyLoaded)
         logMessage(LogError, "Could not create secret key file %s", mPath.c_str());
   }
   return mKeyLoaded;
}

bool SecretStore::protect(const std::string &clearText, std::string &protectedText)
{
   int cipher = aesIndex();
   if(cipher < 0 || !haveKey(true))
      return false;

   std::vector<unsigned char> blob(NONCE_SIZE + clearText.size() + TAG_SIZE);
   unsigned char *nonce = blob.data();
   unsigned char *cipherText = nonce + NONCE_SIZE;
   unsigned char *tag = cipherText + clearText.size();
   if(!fillRandom(nonce, NONCE_SIZE))
      return false;

   std::vector<unsigned char> plain(clearText.size() + 1);
   memcpy(plain.data(), clearText.data(), clearText.size());
   unsigned long tagLength = TAG_SIZE;
   int err = gcm_memory(cipher, mKey, KEY_SIZE, nonce, NONCE_SIZE, ASSOCIATED_DATA,
                        sizeof(ASSOCIATED_DATA) - 1, plain.data(), clearText.size(), cipherText, tag,
                        &tagLength, GCM_ENCRYPT);
   zeromem(plain.data(), plain.size());
   if(err != CRYPT_OK || tagLength != TAG_SIZE) {
      WEXOR_LOG(LogError, "Could not protect a secret: %s", error_to_string(err));
      return false;
   }

   std::vector<unsigned char> encoded(4 * (blob.size() + 2) / 3 + 4);
   unsigned long encodedLength = encoded.size();
   if(base64_encode(blob.data(), blob.size(), encoded.data(), &encodedLength) != CRYPT_OK)
      return false;
   protectedText = std::string(PROTECTED_PREFIX) +
                   std::string((const char *)encoded.data(), encodedLength);
   return true;
}

bool SecretStore::unprotect(const std::string &protectedText, std::string &clearText)
{
   if(!isProtected(protectedText))
      return false;
   int cipher = aesIndex();
   if(cipher < 0 || !haveKey(false))
      return false;

   const std::string encoded = protectedText.substr(sizeof(PROTECTED_PREFIX) - 1);
   std::vector<unsigned char> blob(encoded.size() + 1);
   unsigned long blobLength = blob.size();
   if(base64_strict_decode((const unsigned char *)encoded.data(), encoded.size(), blob.data(),
                           &blobLength) != CRYPT_OK ||
      blobLength < NONCE_SIZE + TAG_SIZE)
      return false;

   // Only the one canonical text of these bytes is accepted: a text that differs anywhere,
   // even in bits that base64 drops, is not the text that protect made.
   std::vector<unsigned char> canonical(4 * (blobLength + 2) / 3 + 4);
   unsigned long canonicalLength = canonical.size();
   if(base64_encode(blob.data(), blobLength, canonical.data(), &canonicalLength) != CRYPT_OK ||
      std::string((const char *)canonical.data(), canonicalLength) != encoded)
      return false;

   size_t length = blobLength - NONCE_SIZE - TAG_SIZE;
   const unsigned char *nonce = blob.data();
   unsigned char *cipherText = blob.data() + NONCE_SIZE;
   unsigned char expectedTag[TAG_SIZE];
   memcpy(expectedTag, cipherText + length, TAG_SIZE);
   unsigned char tag[TAG_SIZE];
   memcpy(tag, expectedTag, TAG_SIZE);

   std::vector<unsigned char> plain(length + 1);
   unsigned long tagLength = TAG_SIZE;
   int err = gcm_memory(cipher, mKey, KEY_SIZE, nonce, NONCE_SIZE, ASSOCIATED_DATA,
                        sizeof(ASSOCIATED_DATA) - 1, plain.data(), length, cipherText, tag,
                        &tagLength, GCM_DECRYPT);
   // The library checks the tag itself; compare again in case it only hands back its own.
   bool ok = err == CRYPT_OK && tagLength == TAG_SIZE && mem_neq(tag, expectedTag, TAG_SIZE) == 0;
   if(ok)
      clearText.assign((const char *)plain.data(), length);
   zeromem(plain.data(), plain.size());
   return ok;
}

SecretStore &userSecretStore()
{
   std::unique_ptr<SecretStore> &store = globalStore();
   if(!store)
      store = std::make_unique<SecretStore>();
   return *store;
}

void setUserSecretStorePath(const std::string &keyFilePath)
{
   globalStore() = std::make_unique<SecretStore>(keyFilePath);
}

}  // namespace Wexor
