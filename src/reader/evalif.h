// The constant-expression evaluator of !if and !elif conditions.
#pragma once

#include <cstdint>

namespace dosmake {

// 1 when the expression text holds and has no error, else 0. Errors are reported.
int evalif(const char* text);

// Puts the evaluator's values and lexer back as before any expression.
void evalifreset();

// The "?"/":" pair, kept from one evaluation to the next.
extern int32_t thenval;
extern int32_t elseval;

// Token codes of the lexer; LEXILLEGAL is an illegal character.
enum {
  LEXEND = 0,
  LEXPLUS = 1,
  LEXMINUS = 2,
  LEXTIMES = 3,
  LEXDIVIDE = 4,
  LEXMOD = 5,
  LEXAND = 6,
  LEXOR = 7,
  LEXXOR = 8,
  LEXSHL = 9,
  LEXSHR = 10,
  LEXQUEST = 11,
  LEXCOLON = 12,
  LEXEQ = 13,
  LEXNE = 14,
  LEXLT = 15,
  LEXGT = 16,
  LEXLE = 17,
  LEXGE = 18,
  LEXANDAND = 19,
  LEXOROR = 20,
  LEXVALUE = 21,
  LEXNOT = 22,
  LEXCOMPL = 23,
  LEXLPAREN = 24,
  LEXRPAREN = 25,
  LEXILLEGAL = -1,
};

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
extern const uint8_t prectab[26];   // level of each infix token code; 0 for none
extern const uint8_t grouptab[14];  // per level: 1 groups to the right, 0 to the left

// The state of the running evaluation.
extern const char* exprpos;  // the next unread character of the text
extern int Lex;              // the current token code
extern int32_t lexval;       // its value when it is LEXVALUE
extern int experror;         // set by every error but "Character constant too long"

// Parses operators above level (or at it, for a right-grouping level) after reading the next
// token; returns the value and leaves the first token not used in Lex. 0 once experror is set.
int32_t expr(int level);

// Parses one primary from the current token; returns its value, the next token in Lex.
int32_t term();

// Reads the next token into Lex (and lexval); reports illegal characters.
void nexttoken();

// The parts of nexttoken after the first character of a name, number or character constant;
// each leaves its value in lexval and exprpos after the token.
void scanident();
void scannumber(int first);
void scanchar();

}  // namespace dosmake
