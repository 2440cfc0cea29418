// The scanner of text chunks.
#include "lx_lex.h"

#include <cctype>
#include <climits>

namespace Lx {

namespace {

// Scans chunk text one character ahead: each scan starts with the first unread character in
// current and leaves the one after the token there. The helpers share current and buff, which
// gathers raw text, delimiters included, for conversion or for error messages. Long brackets go
// through skipSeparator before readLongString, and failures leave through error, which doesn't
// return. The names below must keep the order of TokenKind, because tokenName indexes them by
// token - LX_FIRST_RESERVED.
const char* const tokenNames[] = {
  "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in", "local",
  "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
  "..", "...", "==", ">=", "<=", "~=", "<number>", "<name>", "<string>", "<eof>"
};

// Chunk names in syntax messages are shortened into a buffer of this size.
constexpr size_t kSourceTextSize = 80;

}  // namespace

void Lexer::initKeywords(lua_State* L) {
  for (int i = 0; i < LX_NUM_RESERVED; i++) {
    TString* ts = lx_newstr(L, tokenNames[i]);
    lx_fixstring(ts);
    // Zero is left for ordinary names. "and" gets 1, which scan turns back into 1 - 1 + 257 =
    // TK_AND.
    ts->reserved = static_cast<lu_byte>(i + 1);
  }
}

// Reads nothing yet: start() must load current before the first next(), or scan would take the
// initial 0 for a character.
Lexer::Lexer(lua_State* state, LxStream* stream, TString* src) : L(state), source(src), z(stream) {
  buff.reserve(64);
}

TString* Lexer::newString(const char* s, size_t len) {
  TString* ts = lx_newlstr(L, s, len);
  strings.insert(ts);
  return ts;
}

std::string Lexer::tokenName(int token) const {
  if (token < LX_FIRST_RESERVED) {
    char b[24];
    if (iscntrl(token))
      snprintf(b, sizeof b, "char(%d)", token);
    else
      snprintf(b, sizeof b, "%c", token);
    return b;
  }
  return tokenNames[token - LX_FIRST_RESERVED];
}

std::string Lexer::tokenText(int token) {
  switch (token) {
    case TK_NAME:
    case TK_STRING:
    case TK_NUMBER:
      // the scanned text, as a C string (it ends at the first zero byte)
      return std::string(buff.c_str());
    default:
      return tokenName(token);
  }
}

void Lexer::error(const char* msg, int token) {
  char where[kSourceTextSize];
  lx_chunkid(where, getstr(source), kSourceTextSize);
  const char* full = lx_pushfstring(L, "%s:%d: %s", where, linenumber, msg);
  // Token 0 leaves out the "near" part.
  if (token) {
    std::string near = tokenText(token);
    lx_pushfstring(L, "%s near '%s'", full, near.c_str());
  }
  lx_throw(L, LUA_ERRSYNTAX);
}

void Lexer::next() {
  lastline = linenumber;
  // TK_EOS doubles as "no look-ahead". If the look-ahead really was the end, scanning again is
  // harmless, since scan doesn't move past LX_EOZ.
  if (ahead.token != TK_EOS) {
    t = ahead;
    ahead.token = TK_EOS;
  } else {
    t.token = scan(t);
  }
}

// There is one slot, so a second call before next() would overwrite the token held there.
void Lexer::lookAhead() { ahead.token = scan(ahead); }

// On a match the character is also kept in buff; otherwise nothing is consumed.
bool Lexer::checkNext(const char* set) {
  // (a zero byte matches the end of 'set', as the scanner has always done)
  if (current == LX_EOZ || !strchr(set, current)) return false;
  saveAndAdvance();
  return true;
}

void Lexer::newline() {
  int old = current;
  advance();  // '\n' or '\r'
  // A mixed pair counts as one line, while "\n\n" counts as two because the characters are equal.
  if (atNewline() && current != old) advance();  // "\n\r" or "\r\n"
  if (++linenumber >= INT_MAX) syntaxError("chunk has too many lines");
}

// After '[' or ']': counts the '=' signs. Returns the count when the same bracket closes the
// separator, else -(count) - 1.
int Lexer::skipSeparator() {
  int count = 0;
  int s = current;
  saveAndAdvance();
  while (current == '=') {
    saveAndAdvance();
    count++;
  }
  // "[==[" gives 2 with the second '[' still unread, "[=x" gives -2 and a lone "[" gives -1, so a
  // negative result is never a valid level.
  return current == s ? count : -count - 1;
}

// A null tok means a comment: its text is dropped and only the closing level matters.
void Lexer::readLongString(Token* tok, int sep) {
  saveAndAdvance();  // second '['
  if (atNewline()) newline();  // a first newline is skipped
  for (;;) {
    switch (current) {
      case LX_EOZ:
        error(tok ? "unfinished long string" : "unfinished long comment", TK_EOS);
      case '[':
        if (skipSeparator() == sep) {
          saveAndAdvance();
          if (sep == 0) error("nesting of [[...]] is deprecated", '[');
        }
        break;
      case ']':
        // On a mismatch the second ']' stays unread, so in a level 1 string the text "]]=]" still
        // closes at its second bracket.
        if (skipSeparator() == sep) {
          saveAndAdvance();
          if (tok)
            tok->ts = newString(buff.data() + 2 + sep, buff.size() - 2 * size_t(2 + sep));
          return;
        }
        break;
      case '\n':
      case '\r':
        // Any line ending is stored as a single '\n', so "\r\n" and "\n" sources give equal
        // strings.
        save('\n');
        newline();
        if (!tok) buff.clear();  // a comment keeps nothing
        break;
      default:
        if (tok)
          saveAndAdvance();
        else
          advance();
    }
  }
}

void Lexer::readString(int delimiter, Token& tok) {
  saveAndAdvance();
  while (current != delimiter) {
    switch (current) {
      case LX_EOZ:
        error("unfinished string", TK_EOS);
      case '\n':
      case '\r':
        error("unfinished string", TK_STRING);
      case '\\': {
        int c;
        advance();  // the backslash is not kept
        switch (current) {
          case 'a': c = '\a'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'v': c = '\v'; break;
          case '\n':
          case '\r':
            save('\n');
            newline();
            continue;
          case LX_EOZ:
            // LX_EOZ can't equal the delimiter, so the next pass reaches the "unfinished string"
            // case.
            continue;  // reported by the loop
          default:
            if (!isdigit(current)) {
              // Consuming the character here keeps an escaped delimiter from ending the loop.
              saveAndAdvance();  // \\, \", \' and any other character stand for themselves
            } else {
              int i = 0;
              c = 0;
              // Takes at most three digits: "\0651" yields byte 65 and leaves '1' as ordinary
              // text, while "\300" exceeds 255 and is refused.
              do {
                c = 10 * c + (current - '0');
                advance();
              } while (++i < 3 && isdigit(current));
              if (c > UCHAR_MAX) error("escape sequence too large", TK_STRING);
              save(c);
            }
            continue;
        }
        save(c);
        advance();
        continue;
      }
      default:
        saveAndAdvance();
    }
  }
  saveAndAdvance();  // closing delimiter
  // Drops both delimiters: "ab" in quotes has 4 characters, so 2 are taken from offset 1. The
  // explicit length keeps embedded zero bytes.
  tok.ts = newString(buff.data() + 1, buff.size() - 2);
}

// Gathers greedily and lets lx_str2d judge the whole: "3..2" or "3x" is one malformed number, not
// several tokens.
void Lexer::readNumeral(Token& tok) {
  do {
    saveAndAdvance();
  } while (isdigit(current) || current == '.');
  // A sign belongs to the number only right after the exponent letter, so "3e-4" is one token but
  // "3-4" is three.
  if (checkNext("Ee")) checkNext("+-");
  while (isalnum(current) || current == '_') saveAndAdvance();
  save('\0');
  if (!lx_str2d(buff.c_str(), &tok.r)) error("malformed number", TK_NUMBER);
}

int Lexer::scan(Token& tok) {
  buff.clear();
  for (;;) {
    switch (current) {
      case '\n':
      case '\r':
        newline();
        continue;
      case '-': {
        advance();
        if (current != '-') return '-';
        advance();  // a comment
        if (current == '[') {
          int sep = skipSeparator();
          // skipSeparator saved the bracket text, which must not leak into the next token.
          buff.clear();
          if (sep >= 0) {
            readLongString(nullptr, sep);
            buff.clear();
            continue;
          }
        }
        while (!atNewline() && current != LX_EOZ) advance();
        continue;
      }
      case '[': {
        int sep = skipSeparator();
        if (sep >= 0) {
          readLongString(&tok, sep);
          return TK_STRING;
        }
        // Only a bare '[' is a token; "[=" without a second '[' is an error.
        if (sep == -1) return '[';
        error("invalid long string delimiter", TK_STRING);
      }
      case '=':
        advance();
        if (current != '=') return '=';
        advance();
        return TK_EQ;
      case '<':
        advance();
        if (current != '=') return '<';
        advance();
        return TK_LE;
      case '>':
        advance();
        if (current != '=') return '>';
        advance();
        return TK_GE;
      case '~':
        advance();
        if (current != '=') return '~';
        advance();
        return TK_NE;
      case '"':
      case '\'':
        readString(current, tok);
        return TK_STRING;
      case '.':
        // Saved rather than skipped, so that for ".5" readNumeral converts the text with its
        // point.
        saveAndAdvance();
        if (checkNext(".")) {
          if (checkNext(".")) return TK_DOTS;
          return TK_CONCAT;
        }
        if (!isdigit(current)) return '.';
        readNumeral(tok);
        return TK_NUMBER;
      case LX_EOZ:
        return TK_EOS;
      default:
        if (isspace(current)) {
          advance();
          continue;
        }
        if (isdigit(current)) {
          readNumeral(tok);
          return TK_NUMBER;
        }
        if (isalpha(current) || current == '_') {
          do {
            saveAndAdvance();
          } while (isalnum(current) || current == '_');
          TString* ts = newString(buff.data(), buff.size());
          // Interned keyword strings carry their mark, so no table search is needed.
          if (ts->reserved > 0) return ts->reserved - 1 + LX_FIRST_RESERVED;
          tok.ts = ts;
          return TK_NAME;
        }
        {
          int c = current;
          advance();
          return c;  // single-character token
        }
    }
  }
}

}  // namespace Lx
