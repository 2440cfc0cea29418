// The scanner of text chunks: turns the stream into tokens for the parser.
#ifndef LX_LEX_H
#define LX_LEX_H

#include <string>
#include <unordered_set>

#include "lx_load.h"

namespace Lx {

// Tokens above the single characters. The keywords come first, in alphabetical order; their
// index + 1 is kept in TString::reserved.
enum TokenKind {
  LX_FIRST_RESERVED = 257,
  TK_AND = LX_FIRST_RESERVED, TK_BREAK, TK_DO, TK_ELSE, TK_ELSEIF, TK_END, TK_FALSE, TK_FOR,
  TK_FUNCTION, TK_IF, TK_IN, TK_LOCAL, TK_NIL, TK_NOT, TK_OR, TK_REPEAT, TK_RETURN, TK_THEN,
  TK_TRUE, TK_UNTIL, TK_WHILE,
  // other multi-character tokens
  TK_CONCAT, TK_DOTS, TK_EQ, TK_GE, TK_LE, TK_NE, TK_NUMBER, TK_NAME, TK_STRING, TK_EOS
};
constexpr int LX_NUM_RESERVED = TK_WHILE - LX_FIRST_RESERVED + 1;

struct Token {
  int token = TK_EOS;
  double r = 0;           // TK_NUMBER
  TString* ts = nullptr;  // TK_NAME, TK_STRING
};

struct FuncState;

class Lexer {
public:
  // Marks the keyword strings of this state (done before every chunk; cheap once interned).
  static void initKeywords(lua_State* L);

  Lexer(lua_State* L, LxStream* z, TString* source);
  void start() { advance(); }  // reads the first character (the reader may run collections)

  void next();             // advance to the next token
  void lookAhead();        // scan the token after the current one into 'ahead'

  [[noreturn]] void error(const char* msg, int token);  // "%s:%d: %s" [+ " near '%s'"]
  [[noreturn]] void syntaxError(const char* msg) { error(msg, t.token); }
  // The text of a token for messages: "<eof>", "'='"-less forms, "char(%d)" for control bytes.
  std::string tokenName(int token) const;

  // Every string the lexer or the parser makes goes through here and stays in 'strings' until the
  // load ends, so that a collection run by the reader keeps it.
  TString* newString(const char* s, size_t len);

  lua_State* L;
  Token t;                 // current token
  Token ahead;             // look-ahead token (TK_EOS when none)
  int linenumber = 1;      // line of the character being read
  int lastline = 1;        // line of the last token consumed
  FuncState* fs = nullptr; // function being compiled
  TString* source;
  std::unordered_set<TString*> strings;  // every string made through newString

private:
  int scan(Token& tok);
  void advance() { current = lx_zgetc(z); }
  void save(int c) { buff.push_back(static_cast<char>(c)); }
  void saveAndAdvance() { save(current); advance(); }
  bool atNewline() const { return current == '\n' || current == '\r'; }
  bool checkNext(const char* set);
  void newline();
  int skipSeparator();
  void readLongString(Token* tok, int sep);
  void readString(int delimiter, Token& tok);
  void readNumeral(Token& tok);
  std::string tokenText(int token);

  LxStream* z;
  int current = 0;         // character being read
  std::string buff;        // text of the token being scanned
};

}  // namespace Lx

#endif
