// The evaluator's own, for evalif.cc and its tests: the token codes of its lexer, the state of a
// running evaluation and the parser of an expression.
#pragma once

#include <cstdint>

namespace dosmake {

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

// The state of the running evaluation.
extern const char* exprpos;  // the next unread character of the text
extern int Lex;              // the current token code
extern int32_t lexval;       // its value when it is LEXVALUE
extern int experror;         // set by every error but "Character constant too long"

// Parses operators above level (or at it, for a right-grouping level) after reading the next
// token; returns the value and leaves the first token not used in Lex. 0 once experror is set.
int32_t expr(int level);

}  // namespace dosmake
