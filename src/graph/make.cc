// The update engine (placeholder until it is built): every target counts as up to date.
#include "graph/make.h"

namespace dosmake {

uint32_t make(filenode* target) {
  return target->time;
}

}  // namespace dosmake
