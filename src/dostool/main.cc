// The dostool program: one program acting by the name it is started under.
#include "dostool/roles.h"

int main(int argc, char** argv, char** envp) {
  dostool::start(argc, argv, envp);
}
