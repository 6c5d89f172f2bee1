#include "terminal/render/render_sequences.h"

namespace terminal::render {

void AppendSgr(std::string& out, const Pen* from, const Pen& to) {
  if (from != nullptr && *from == to) return;
  out += "\033[";
  bool first = true;
  auto param = [&out, &first](int value) {
    if (!first) out += ';';
    first = false;
    AppendNumber(out, value);
  };
  const bool reset = from == nullptr || (from->bold && !to.bold) || (from->reverse && !to.reverse);
  if (reset) {
    param(0);
    if (to.bold) param(1);
    if (to.reverse) param(7);
    if (to.fg >= 0) param(to.fg);
    if (to.bg >= 0) param(to.bg);
  } else {
    if (to.bold && !from->bold) param(1);
    if (to.reverse && !from->reverse) param(7);
    if (to.fg != from->fg) param(to.fg);
    if (to.bg != from->bg) param(to.bg);
  }
  out += 'm';
}

std::string Cup(int col, int row) {
  std::string s = "\033[";
  if (row != 1 || col != 1) s += std::to_string(row);
  if (col != 1) {
    s += ';';
    s += std::to_string(col);
  }
  s += 'H';
  return s;
}

}  // namespace terminal::render
