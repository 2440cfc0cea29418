#include "config/SecretStore.h"

#include "net/Log.h"

#include <tomcrypt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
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
   size_t done = 0;
   while(done < size) {
      ssize_t n = getrandom(buffer + done, size - done, 0);
      if(n < 0) {
         if(errno == EINTR)
            continue;
         return false;
      }
      done += size_t(n);
   }
   return true;
}

// Creates each missing folder of the path (not the last part) with mode 0700.
bool makeParentFolders(const std::string &path)
{
   for(size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
      std::string folder = path.substr(0, pos);
      if(mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
         return false;
   }
   return true;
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

bool SecretStore::readKeyFile()
{
   int fd = open(mPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
   if(fd < 0)
      return false;
   struct stat info;
   bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
             info.st_size == off_t(KEY_SIZE);
   if(ok && (info.st_mode & 077) != 0) {
      WEXOR_LOG(LogError, "Secret key file %s was readable by others; restricting it", mPath.c_str());
      ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
   }
   if(ok)
      ok = read(fd, mKey, KEY_SIZE) == ssize_t(KEY_SIZE);
   close(fd);
   if(!ok)
      WEXOR_LOG(LogError, "Secret key file %s is not usable", mPath.c_str());
   return ok;
}

bool SecretStore::createKeyFile()
{
   if(!makeParentFolders(mPath))
      return false;

   unsigned char key[KEY_SIZE];
   if(!fillRandom(key, KEY_SIZE))
      return false;

   // Write the key to a temporary file and link it into place: a second process racing us
   // either wins (we read its key) or loses; nobody ever sees a half-written key.
   std::string temp = mPath + ".XXXXXX";
   std::vector<char> templ(temp.begin(), temp.end());
   templ.push_back('\0');
   int fd = mkstemp(templ.data());
   if(fd < 0)
      return false;
   bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && write(fd, key, KEY_SIZE) == ssize_t(KEY_SIZE) &&
             fsync(fd) == 0;
   ok = (close(fd) == 0) && ok;
   zeromem(key, sizeof(key));
   if(ok && link(templ.data(), mPath.c_str()) != 0 && errno != EEXIST)
      ok = false;
   unlink(templ.data());
   return ok && readKeyFile();
}

bool SecretStore::haveKey(bool create)
{
   if(mKeyLoaded)
      return true;
   if(mPath.empty())
      return false;
   struct stat info;
   if(lstat(mPath.c_str(), &info) == 0)
      mKeyLoaded = readKeyFile();
   else if(create) {
      mKeyLoaded = createKeyFile();
      if(!mKeyLoaded)
         WEXOR_LOG(LogError, "Could not create secret key file %s", mPath.c_str());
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
