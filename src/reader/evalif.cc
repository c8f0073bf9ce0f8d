// The !if condition evaluator: a table-driven lexer, primaries, and precedence climbing.
#include "reader/evalif.h"

#include <cstring>

#include "base/diag.h"
#include "base/flags.h"
#include "macros/dialect.h"
#include "reader/evalparse.h"

namespace dosmake {

int32_t thenval = 0;
int32_t elseval = 0;

const char* exprpos = "";
int Lex = LEXEND;
int32_t lexval = 0;
int experror = 0;

namespace {

// What the current token is as an operand, for == and != in the extended dialect, which compare
// texts: a number, a name (its text) or a string (its text between the quotes).
enum operandkind { OPNUMBER, OPNAME, OPSTRING };
operandkind lexkind = OPNUMBER;
const char* lextext = "";
size_t lexlen = 0;

// The same for the operand that term or expr parsed last: a text only when the operand is that
// one token alone.
operandkind opkind = OPNUMBER;
const char* optext = "";
size_t oplen = 0;

}  // namespace

void evalifreset() {
  thenval = elseval = 0;
  exprpos = "";
  Lex = LEXEND;
  lexval = 0;
  experror = 0;
  lexkind = opkind = OPNUMBER;
  lextext = optext = "";
  lexlen = oplen = 0;
}

namespace {

// Character classes of the lexer, for the codes 0 to 127 only.
enum {
  CHEND,      // the zero that ends the text
  CHWHITE,    // skipped
  CHLETTER,   // starts a name
  CHDIGIT,    // starts a number
  CHQUOTE,    // starts a character constant
  CHDOUBLE,   // may start a two-character operator
  CHSINGLE,   // a one-character token
  CHILLEGAL,  // reported
};
extern const uint8_t chclass[128];

constexpr uint8_t E = CHEND, W = CHWHITE, L = CHLETTER, D = CHDIGIT, Q = CHQUOTE, T = CHDOUBLE,
                  S = CHSINGLE, X = CHILLEGAL;

const char* const SYNTAX = "Expression syntax error in !if statement";

// The class of any character; codes 128 to 255 are illegal without a table look-up.
int classof(int c) {
  return c < 128 ? chclass[c] : static_cast<int>(CHILLEGAL);
}

// Characters arrive as bytes 0 to 255 whatever the signedness of char.
int peekch() {
  return static_cast<unsigned char>(*exprpos);
}

// Takes the character at exprpos, never stepping past the terminating zero.
int takech() {
  int c = peekch();
  if (c != 0) exprpos++;
  return c;
}

int isoctal(int c) {
  return c >= '0' && c <= '7';
}

int ishexletter(int c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int32_t wrap(uint32_t v) {
  return static_cast<int32_t>(v);
}

// One infix operation. Errors keep x, as a quotient by zero has no value of its own.
int32_t apply(int op, int32_t x, int32_t y) {
  uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  unsigned n = uy & 0xff;  // a shift count is the low byte of y
  switch (op) {
    case LEXPLUS:
      return wrap(ux + uy);
    case LEXMINUS:
      return wrap(ux - uy);
    case LEXTIMES:
      return wrap(ux * uy);
    case LEXDIVIDE:
    case LEXMOD:
      if (y == 0) {
        error("Division by zero");
        experror = 1;
        return x;
      }
      // The one quotient that does not fit: -2147483648 / -1 wraps to itself, remainder 0.
      if (y == -1) return op == LEXDIVIDE ? wrap(0u - ux) : 0;
      return op == LEXDIVIDE ? x / y : x % y;
    case LEXAND:
      return x & y;
    case LEXOR:
      return x | y;
    case LEXXOR:
      return x ^ y;
    case LEXSHL:
      return n >= 32 ? 0 : wrap(ux << n);
    case LEXSHR:
      return n >= 32 ? (x < 0 ? -1 : 0) : x >> n;
    case LEXEQ:
      return x == y;
    case LEXNE:
      return x != y;
    case LEXLT:
      return x < y;
    case LEXGT:
      return x > y;
    case LEXLE:
      return x <= y;
    case LEXGE:
      return x >= y;
    case LEXANDAND:
      return x != 0 && y != 0;
    case LEXOROR:
      return x != 0 || y != 0;
    case LEXCOLON:
      thenval = x;
      elseval = y;
      return x;
    case LEXQUEST:
      return x != 0 ? thenval : elseval;
  }
  return x;
}

void illegal(int c) {
  if (c == '"') laterform = 1;  // a string, which the extended dialect compares
  error("Illegal character in constant expression '%c'", c);
  experror = 1;
  Lex = LEXILLEGAL;
}

int onechar(int c) {
  switch (c) {
    case '+':
      return LEXPLUS;
    case '-':
      return LEXMINUS;
    case '*':
      return LEXTIMES;
    case '/':
      return LEXDIVIDE;
    case '%':
      return LEXMOD;
    case '^':
      return LEXXOR;
    case '?':
      return LEXQUEST;
    case ':':
      return LEXCOLON;
    case '~':
      return LEXCOMPL;
    case '(':
      return LEXLPAREN;
    default:
      return LEXRPAREN;
  }
}

// The second character of a two-character operator is taken only when it completes one.
int follows(int c) {
  if (peekch() != c) return 0;
  exprpos++;
  return 1;
}

// clang-format off
const uint8_t chclass[128] = {
//  0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f
    E, X, X, X, X, X, X, X, X, W, W, W, W, X, X, X,  // 00
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  // 10
    W, T, X, X, X, S, T, Q, S, S, S, S, X, S, X, S,  // 20   ! " # $ % & ' ( ) * + , - . /
    D, D, D, D, D, D, D, D, D, D, S, X, T, T, T, S,  // 30 0-9 : ; < = > ?
    X, L, L, L, L, L, L, L, L, L, L, L, L, L, L, L,  // 40 @ A-O
    L, L, L, L, L, L, L, L, L, L, L, X, X, X, S, L,  // 50 P-Z [ \ ] ^ _
    X, L, L, L, L, L, L, L, L, L, L, L, L, L, L, L,  // 60 ` a-o
    L, L, L, L, L, L, L, L, L, L, L, X, T, X, S, X,  // 70 p-z { | } ~ DEL
};

// The level of each infix token code; 0 for none.
const uint8_t prectab[26] = {
    0,                    // end
    12, 12,               // + -
    13, 13, 13,           // * / %
    8, 6, 7,              // & | ^
    11, 11,               // << >>
    3, 3,                 // ? :
    9, 9,                 // == !=
    10, 10, 10, 10,       // < > <= >=
    5, 4,                 // && ||
    0, 0, 0, 0, 0,        // operand ! ~ ( )
};

// Per level: 1 groups to the right, 0 to the left.
const uint8_t grouptab[14] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// clang-format on

// The parts of nexttoken after the first character of a name, number or character constant;
// each leaves its value in lexval and exprpos after the token.
void scanident() {
  lextext = exprpos - 1;
  for (;;) {
    int k = classof(peekch());
    if (k != CHLETTER && k != CHDIGIT) break;
    exprpos++;
  }
  lexval = 0;  // a name left over after expansion counts as 0
  Lex = LEXVALUE;
  lexkind = OPNAME;
  lexlen = static_cast<size_t>(exprpos - lextext);
}

void scannumber(int first) {
  int base = 10;
  if (first == '0') {
    base = 8;
    if (peekch() == 'x' || peekch() == 'X') {
      base = 16;
      exprpos++;
    }
  }
  const char* digits = base == 10 ? exprpos - 1 : exprpos;
  while (classof(peekch()) == CHDIGIT || (base == 16 && ishexletter(peekch()))) exprpos++;
  const char* end = exprpos;
  if (peekch() == 'l' || peekch() == 'L') exprpos++;

  uint32_t value = 0;
  for (const char* p = digits; p < end; p++) {
    int c = static_cast<unsigned char>(*p);
    int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    if (base == 8 && digit >= 8) {
      error("Illegal octal digit");
      experror = 1;
      break;
    }
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  lexval = wrap(value);
  Lex = LEXVALUE;
}

void scanchar() {
  uint16_t value = 0;
  int count = 0;
  for (;;) {
    int c = takech();
    // A missing closing quote: the end of the text ends the constant.
    if (c == 0 || c == '\'') break;
    if (c == '\\') {
      c = takech();
      if (c == 0) break;
      switch (c) {
        case 'b':
          c = 8;
          break;
        case 'f':
          c = 12;
          break;
        case 'n':
          c = 10;
          break;
        case 'r':
          c = 13;
          break;
        case 't':
          c = 9;
          break;
        default:
          if (isoctal(c)) {
            // '\101' is 65; of up to three octal digits only the low 8 bits count.
            int v = c - '0';
            for (int i = 1; i < 3 && isoctal(peekch()); i++) v = v * 8 + (takech() - '0');
            c = v & 0xff;
          }
          break;
      }
    }
    if (count == 0) value = static_cast<uint16_t>(c);
    if (count == 1) value = static_cast<uint16_t>(value | (c << 8));
    if (count < 2) count++;
  }
  if (count >= 2) error("Character constant too long");  // the value is still used
  lexval = static_cast<int16_t>(value);
  Lex = LEXVALUE;
}

// A string of the extended dialect: the text up to the next double quote, both quotes consumed.
// Without a closing quote the opening one is an illegal character, as in the base dialect.
void scanstring() {
  const char* close = std::strchr(exprpos, '"');
  if (!close) {
    illegal('"');
    return;
  }
  lextext = exprpos;
  lexlen = static_cast<size_t>(close - exprpos);
  exprpos = close + 1;
  lexval = 0;
  Lex = LEXVALUE;
  lexkind = OPSTRING;
}

// Whether the extended dialect's texts are compared: while it is read.
bool texts() {
  return extended() != 0;
}

// A string where it may not stand: reported once, and nothing more is read.
bool texterror;
void syntaxerror() {
  error(SYNTAX);
  experror = 1;
  texterror = true;
}

// Reads the next token into Lex (and lexval); reports illegal characters.
void nexttoken() {
  lexkind = OPNUMBER;
  for (;;) {
    int c = takech();
    if (c == '"' && texts()) {
      scanstring();
      return;
    }
    switch (classof(c)) {
      case CHEND:
        Lex = LEXEND;
        return;
      case CHWHITE:
        continue;
      case CHILLEGAL:
        illegal(c);
        return;
      case CHSINGLE:
        Lex = onechar(c);
        return;
      case CHLETTER:
        scanident();
        return;
      case CHDIGIT:
        scannumber(c);
        return;
      case CHQUOTE:
        scanchar();
        return;
      default:
        break;
    }
    switch (c) {
      case '!':
        Lex = follows('=') ? LEXNE : LEXNOT;
        return;
      case '<':
        Lex = follows('<') ? LEXSHL : follows('=') ? LEXLE : LEXLT;
        return;
      case '>':
        Lex = follows('>') ? LEXSHR : follows('=') ? LEXGE : LEXGT;
        return;
      case '&':
        Lex = follows('&') ? LEXANDAND : LEXAND;
        return;
      case '|':
        Lex = follows('|') ? LEXOROR : LEXOR;
        return;
      default:  // '='
        if (follows('=')) {
          Lex = LEXEQ;
          return;
        }
        // A lone "=" names the character after it: "1 = 1" reports the blank.
        illegal(takech());
        return;
    }
  }
}

// Parses one primary from the current token; returns its value, the next token in Lex.
int32_t term() {
  int32_t v = 0;
  operandkind kind = OPNUMBER;
  const char* text = "";
  size_t len = 0;
  switch (Lex) {
    case LEXMINUS:
    case LEXNOT:
    case LEXCOMPL: {
      int op = Lex;
      nexttoken();
      if (experror) break;
      int32_t p = term();
      if (experror) break;
      // A string is an operand of == and != only.
      if (opkind == OPSTRING) {
        syntaxerror();
        break;
      }
      v = op == LEXMINUS ? wrap(0u - static_cast<uint32_t>(p)) : op == LEXNOT ? (p == 0) : ~p;
      break;
    }
    case LEXLPAREN:
      v = expr(0);
      if (experror) break;
      if (opkind == OPSTRING) {  // alone in parentheses
        syntaxerror();
        break;
      }
      if (Lex == LEXRPAREN) {
        nexttoken();
      } else {
        error(SYNTAX);
        experror = 1;
      }
      break;
    case LEXVALUE:
      v = lexval;
      kind = lexkind;
      text = lextext;
      len = lexlen;
      nexttoken();
      break;
    default:
      error(SYNTAX);
      experror = 1;
      break;
  }
  if (experror) v = 0;
  opkind = experror ? OPNUMBER : kind;
  optext = text;
  oplen = len;
  if (traceflag) message("term = %ld Lex = %d\n", v, Lex);
  return v;
}

// x op y where either may be a text of the extended dialect: == and != compare two texts (a
// name against a name included) byte for byte, a name against a number numerically, and refuse
// a string against a number; every other operator refuses a string.
int32_t applytexts(int op, int32_t x, operandkind xk, const char* xt, size_t xl, int32_t y) {
  bool xs = xk == OPSTRING, ys = opkind == OPSTRING;
  if (op == LEXEQ || op == LEXNE) {
    if ((xs && opkind == OPNUMBER) || (ys && xk == OPNUMBER)) {
      syntaxerror();
      return 0;
    }
    if (xk != OPNUMBER && opkind != OPNUMBER) {
      bool same = xl == oplen && std::memcmp(xt, optext, xl) == 0;
      return op == LEXEQ ? same : !same;
    }
  } else if (xs || ys) {
    syntaxerror();
    return 0;
  }
  return apply(op, x, y);
}

}  // namespace

int32_t expr(int level) {
  nexttoken();
  if (experror) return 0;
  int32_t x = term();
  if (experror) return 0;
  operandkind xk = opkind;
  const char* xt = optext;
  size_t xl = oplen;
  for (;;) {
    if (traceflag) message("expr x = %ld Lex = %d\n", x, Lex);
    if (Lex <= LEXEND || Lex > LEXOROR) break;
    int e = prectab[Lex];
    if (level > e || (level == e && grouptab[level] == 0)) break;
    int op = Lex;
    int32_t y = expr(e);
    if (traceflag) message("expr y = %ld Lex = %d\n", y, Lex);
    if (experror) return 0;
    x = texts() ? applytexts(op, x, xk, xt, xl, y) : apply(op, x, y);
    // After an error nothing more is read: the token that stopped it stays in Lex.
    if (experror) return 0;
    xk = OPNUMBER;
  }
  opkind = xk;
  optext = xt;
  oplen = xl;
  return x;
}

int evalif(const char* text) {
  if (traceflag) message("#if buffer = %s\n", text);
  experror = 0;
  texterror = false;
  exprpos = text;
  int32_t v = expr(0);
  if (Lex > LEXEND) {
    if (!texterror) error(SYNTAX);
  } else if (!experror && opkind == OPSTRING) {
    syntaxerror();  // a string is no condition of its own
  }
  return Lex <= LEXEND && !experror && v != 0;
}

}  // namespace dosmake
