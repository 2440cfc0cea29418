#include "core/LevelLoader.h"

#include "net/Log.h"
#include "net/platform/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace Orv {

using namespace Wexor;

namespace {

const int EndOfText = -1;

/// Walks the bytes of a text; carriage returns are invisible.
class CharReader {
public:
   CharReader(const char *text, std::size_t length) : mText(text), mLength(length) {}

   /// The next byte (0..255) without consuming it, or EndOfText.
   int peek()
   {
      while(mPos < mLength && mText[mPos] == '\r')
         mPos++;
      return mPos < mLength ? int(static_cast<unsigned char>(mText[mPos])) : EndOfText;
   }
   void advance() { mPos++; }

private:
   const char *mText;
   std::size_t mLength;
   std::size_t mPos = 0;
};

bool isPrintable(int c)
{
   return c >= 32 && c <= 126;
}

/// The word being read: keeps at most MaxArgLen printable characters; with no target every
/// character is dropped (a word beyond the word limit).
class WordSink {
public:
   explicit WordSink(char *target) : mTarget(target) {}
   void add(int c)
   {
      if(mTarget && isPrintable(c) && mLength < LevelLoader::MaxArgLen)
         mTarget[mLength++] = char(c);
   }
   void finish()
   {
      if(mTarget)
         mTarget[mLength] = 0;
   }

private:
   char *mTarget;
   U32 mLength = 0;
};

}  // namespace

LevelLoader::~LevelLoader() = default;

bool LevelLoader::loadLevelFromFile(const char *path, bool inEditor, GridDatabase *database)
{
   // Only a regular file is a level file: a folder reads nothing and a pipe would never end.
   FILE *file = path ? Wexor::openFileForReading(path) : nullptr;
   if(!file)
      return false;

   const std::string fileName(path);
   const std::size_t readLimit = ReadBufferSize - 1;  // 4095 bytes at a time
   char buffer[ReadBufferSize];
   std::size_t carry = 0;

   for(;;) {
      std::size_t got = std::fread(buffer + carry, 1, readLimit - carry, file);
      std::size_t total = carry + got;
      if(total == 0)
         break;

      std::size_t chunk = total;
      if(total == readLimit && buffer[total - 1] != '\n') {
         // Cut after the last line feed, so that no line is split across two chunks. A buffer
         // that starts with an empty line still ends its chunk after that line feed: the line
         // after it may be of full length.
         std::size_t lastLineFeed = total;
         for(std::size_t i = total; i-- > 0;)
            if(buffer[i] == '\n') {
               lastLineFeed = i;
               break;
            }
         if(lastLineFeed < total)
            chunk = lastLineFeed + 1;
         else
            logMessage(LogLevelError, "Load level ==> Some lines too long in file %s (max len = %d)", fileName.c_str(),
                       int(MaxLineLength));
      }

      parseLevelText(buffer, chunk, database, inEditor, fileName);

      carry = total - chunk;
      std::memmove(buffer, buffer + chunk, carry);
   }

   std::fclose(file);
   return true;
}

void LevelLoader::parseLevelLines(const char *text, GridDatabase *database, bool inEditor,
                                  const std::string &levelFileName)
{
   if(!text)
      return;
   parseLevelText(text, std::strlen(text), database, inEditor, levelFileName);
}

void LevelLoader::parseLevelLines(const std::string &text, GridDatabase *database, bool inEditor,
                                  const std::string &levelFileName)
{
   parseLevelText(text.data(), text.size(), database, inEditor, levelFileName);
}

void LevelLoader::parseLevelText(const char *text, std::size_t length, GridDatabase *database, bool inEditor,
                                 const std::string &levelFileName)
{
   // Working storage of this parse: no allocation per word or line, and a handler may start a
   // parse of its own without disturbing this one.
   char words[MaxArgc][MaxArgLen + 1];
   const char *argv[MaxArgc];

   CharReader reader(text, length);

   while(reader.peek() != EndOfText) {
      U32 argc = 0;
      U64 id = 0;
      U32 idDigits = 0;
      bool lineEnded = false;

      while(!lineEnded) {
         int c = reader.peek();

         if(c == ' ' || c == '\t') {
            reader.advance();
            continue;
         }
         if(c == EndOfText)
            break;
         if(c == '\n' || c == 0) {
            reader.advance();
            break;
         }
         if(c == '#') {  // comment: skip to the end of the line
            while((c = reader.peek()) != EndOfText) {
               reader.advance();
               if(c == '\n' || c == 0)
                  break;
            }
            break;
         }

         const bool firstWord = (argc == 0);
         WordSink word(argc < U32(MaxArgc) ? words[argc] : nullptr);

         if(c == '"') {
            reader.advance();
            for(;;) {
               c = reader.peek();
               if(c == EndOfText) {
                  lineEnded = true;
                  break;
               }
               reader.advance();
               if(c == '\n' || c == 0) {
                  lineEnded = true;
                  break;
               }
               if(c == '"') {
                  if(reader.peek() == '"') {  // doubled quote: one quote character
                     reader.advance();
                     word.add('"');
                     continue;
                  }
                  break;  // closing quote: the word ends here
               }
               word.add(c);
            }
         }
         else {
            for(;;) {
               c = reader.peek();
               if(c == EndOfText || c == ' ' || c == '\t' || c == '\n' || c == 0 || c == '"')
                  break;  // a double quote is left to start the next (quoted) word
               reader.advance();
               if(firstWord && c == '!') {
                  // The object id: digits up to the next separator; anything else is ignored.
                  while((c = reader.peek()) != EndOfText && c != ' ' && c != '\t' && c != '\n' && c != 0) {
                     reader.advance();
                     if(c >= '0' && c <= '9' && idDigits < U32(MaxIdLen)) {
                        id = id * 10 + U64(c - '0');
                        idDigits++;
                     }
                  }
                  break;
               }
               word.add(c);
            }
         }

         word.finish();
         if(argc < U32(MaxArgc)) {
            argv[argc] = words[argc];
            argc++;
         }
      }

      if(argc > 0) {
         const S32 maxId = 0x7FFFFFFF;  // ten digits can exceed the id's range
         dispatchLine(argc, id > U64(maxId) ? maxId : S32(id), argv, database, inEditor, levelFileName);
      }
   }
}

void LevelLoader::dispatchLine(U32 argc, S32 id, const char **argv, GridDatabase *database, bool inEditor,
                               const std::string &levelFileName)
{
   try {
      processLevelLoadLine(argc, id, argv, database, inEditor, levelFileName);
   } catch(const std::exception &e) {
      logMessage(LogLevelError, "Level error in \"%s\": line %s could not be read: %s", levelFileName.c_str(), argv[0],
                 e.what());
   }
}

}  // namespace Orv
