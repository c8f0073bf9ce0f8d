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

}  // namespace dosmake
