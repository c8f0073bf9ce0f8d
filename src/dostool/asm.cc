// dosasm: reads both families' assembler lines only to name the source in its refusal. Every
// assembly source of the field is 16-bit DOS code or 32-bit code for another system; the
// message is the cue to choose the project's C alternative.
#include <string>
#include <vector>

#include "dostool/out.h"
#include "dostool/roles.h"

namespace dostool {

// "[/options] src[,obj[,lst[,xref]]] [;]": the first word of the first field that is no option.
int dosasm(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  std::string field = text.substr(0, text.find_first_of(",;"));
  std::string word, source;
  for (size_t i = 0; i <= field.size() && source.empty(); ++i) {
    if (i < field.size() && field[i] != ' ' && field[i] != '\t') {
      word += field[i];
      continue;
    }
    if (!word.empty() && word[0] != '/' && word[0] != '-') source = word;
    word.clear();
  }
  if (source.empty()) return fatal("16-bit DOS assembly cannot be built on this host");
  return fatal("16-bit DOS assembly cannot be built on this host: " + source);
}

}  // namespace dostool
