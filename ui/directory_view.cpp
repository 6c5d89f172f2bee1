#include "ui/directory_view.h"

#include <algorithm>
#include <cstdio>

#include "ui/ascii.h"
#include "ui/file_mask.h"

namespace ui {
namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::optional<os::DirectoryEntries> ReadDirectory(const std::string& directory,
                                                  std::string_view mask) {
  return os::ReadDirectory(directory,
                           [mask](std::string_view name) { return MatchesMask(name, mask); });
}

bool NameLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char fa = AsciiUpper(a[i]), fb = AsciiUpper(b[i]);
    if (fa != fb) return static_cast<unsigned char>(fa) < static_cast<unsigned char>(fb);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void SortEntries(os::DirectoryEntries& entries) {
  const auto less = [](const std::string& a, const std::string& b) { return NameLess(a, b); };
  std::sort(entries.files.begin(), entries.files.end(), less);
  auto first = entries.directories.begin();
  if (first != entries.directories.end() && *first == "..") ++first;
  std::sort(first, entries.directories.end(), less);
}

std::string DetailsText(std::string_view display_name, std::uintmax_t size, const std::tm& modified,
                        int width) {
  char facts[64];
  const int month = std::clamp(modified.tm_mon, 0, 11);
  std::snprintf(facts, sizeof facts, "%ju bytes  %s %2d %04d %02d:%02d", size, kMonths[month],
                modified.tm_mday, modified.tm_year + 1900, modified.tm_hour, modified.tm_min);
  const std::string tail(facts);
  const int room = width - static_cast<int>(tail.size()) - 2;
  if (room <= 0) return tail.substr(0, static_cast<std::size_t>(std::max(width, 0)));
  std::string line(display_name.substr(0, static_cast<std::size_t>(room)));
  line.append(static_cast<std::size_t>(width) - line.size() - tail.size(), ' ');
  return line + tail;
}

}  // namespace ui
