// Directives (placeholder until the directive handlers exist): every directive is unknown.
#include "reader/control.h"

#include "driver/diag.h"
#include "reader/input.h"

namespace dosmake {

void control() {
  error("Unknown preprocessor statement");
  int c;
  while ((c = nextch()) != '\n' && c != EOFCH) {
  }
}

}  // namespace dosmake
