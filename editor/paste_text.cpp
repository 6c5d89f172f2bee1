#include "editor/paste_text.h"

#include <algorithm>
#include <vector>

#include "ui/event.h"

namespace editor {
namespace {

constexpr std::size_t kWidth = static_cast<std::size_t>(kWrapWidth);

bool Blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// `segment` broken into lines of at most W characters, each split where the
// wrap rules split a line that long. `mark`, an offset into `segment`,
// becomes its line (0-based among them) and offset there.
std::vector<std::string> Broken(std::string segment, int& mark_line, int& mark_offset) {
  std::vector<std::string> out;
  std::size_t start = 0;  // of what is left of segment, in the segment
  const auto mark = static_cast<std::size_t>(mark_offset);
  bool placed = false;
  while (segment.size() - start > kWidth) {
    const std::size_t p = document::SplitPoint(std::string_view(segment).substr(start));
    if (!placed && mark < start + p) {
      mark_line = static_cast<int>(out.size());
      mark_offset = static_cast<int>(mark - start);
      placed = true;
    }
    out.push_back(segment.substr(start, p));
    start += p;
  }
  if (!placed) {
    mark_line = static_cast<int>(out.size());
    mark_offset = static_cast<int>(mark - start);
  }
  out.push_back(segment.substr(start));
  return out;
}

}  // namespace

PastedText EditorPasteText(std::string_view paste) {
  PastedText result;
  std::vector<std::string> lines(1);
  for (const char c : paste) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == ui::Event::kPasteSubstitute) {
      lines.back() += '?';
      ++result.substituted;
    } else if (c == '\t') {
      lines.back() += ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      lines.back() += c;
    }
  }
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return !Blank(line); });
  if (first == lines.end()) return result;
  const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
                      return !Blank(line);
                    }).base();
  bool after_blank = false;
  for (auto line = first; line != last; ++line) {
    std::string& text = result.text;
    if (line == first) {
      text = *line;
    } else if (Blank(*line)) {
      text += '\n';
      after_blank = true;
      continue;
    } else if (after_blank) {
      text += '\n';
      text += *line;
    } else {
      if (text.back() != ' ') text += ' ';
      text += *line;
    }
    after_blank = false;
  }
  return result;
}

bool PasteInto(Lines& lines, TextMark& at, std::string_view text, bool insert) {
  const std::string& current = LineAt(lines, at.line);
  const auto offset = std::min(static_cast<std::size_t>(at.offset), current.size());
  std::string right = current.substr(offset);
  // The lines that the text makes of the cursor's line, each maybe longer
  // than W, and where the cursor ends up in the last.
  std::vector<std::string> segments(1, current.substr(0, offset));
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    segments.back() += piece;
    if (!insert) right.erase(0, std::min(right.size(), piece.size()));
    if (end == text.size()) break;
    segments.emplace_back();
    start = end + 1;
  }
  int mark_offset = static_cast<int>(segments.back().size());
  segments.back() += right;

  std::vector<std::string> made;
  int mark_line = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    int line = 0;
    int offset_here = i + 1 == segments.size() ? mark_offset : 0;
    std::vector<std::string> broken = Broken(std::move(segments[i]), line, offset_here);
    if (i + 1 == segments.size()) {
      mark_line = static_cast<int>(made.size()) + line;
      mark_offset = offset_here;
    }
    for (std::string& piece : broken) made.push_back(std::move(piece));
  }

  // The made lines in place of the cursor's line; what is pushed past line
  // 100 must be empty.
  const int first = at.line;
  const int added = static_cast<int>(made.size()) - 1;
  bool lost = false;
  for (int n = kLineCount - added + 1; n <= kLineCount; ++n) {
    if (n > first && !LineAt(lines, n).empty()) lost = true;
  }
  if (added > 0) {
    for (int n = kLineCount; n > first + added; --n) {
      LineAt(lines, n) = std::move(LineAt(lines, n - added));
    }
  }
  for (int i = 0; i <= added; ++i) {
    if (first + i > kLineCount) {
      if (!made[static_cast<std::size_t>(i)].empty()) lost = true;
      continue;
    }
    LineAt(lines, first + i) = std::move(made[static_cast<std::size_t>(i)]);
  }
  at.line = first + mark_line;
  at.offset = mark_offset;
  if (at.line > kLineCount) {
    at.line = kLineCount;
    at.offset = static_cast<int>(LineAt(lines, kLineCount).size());
  }
  return RewrapFrom(lines, std::max(1, first - 1), &at) || lost;
}

}  // namespace editor
