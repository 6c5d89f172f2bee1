#include "chooser/directory_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chooser/file_mask.h"
#include "ui/ascii.h"

namespace chooser {
namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// As many characters of a name as the file list shows.
constexpr std::size_t kListedNameWidth = 13;

// A size in at most five characters, as ls -h gives it: bytes up to 1023
// ("999B"), then K, M, G, ... of 1024, rounded up, with one decimal below
// ten ("1.2K", "115G").
std::string ShortSize(std::uintmax_t size) {
  if (size < 1024) return std::to_string(size) + "B";
  const char* const units = "KMGTPE";
  long double value = static_cast<long double>(size);
  for (int unit = 0;; ++unit) {
    value /= 1024;
    char text[16];
    if (value < 10) {
      const long double tenths = std::ceil(value * 10);
      if (tenths < 100) {
        std::snprintf(text, sizeof text, "%.1Lf%c", tenths / 10, units[unit]);
        return text;
      }
    }
    const long double whole = std::ceil(value);
    if (whole < 1024 || units[unit + 1] == '\0') {
      std::snprintf(text, sizeof text, "%.0Lf%c", whole, units[unit]);
      return text;
    }
  }
}

// A name's place in the order of NameLess, folded once: the first eight
// bytes of its upper-case spelling as a big-endian number (zeros after a
// shorter name, which sorts first as no name holds a zero byte), and where
// the upper-case rest of it stands in the arena, as a length byte and the
// bytes. Most comparisons are one comparison of `head`.
struct SortKey {
  std::uint64_t head;
  std::uint32_t rest;
  std::uint32_t index;
};

constexpr std::size_t kHeadBytes = 8;

// Sorts [first, last) in the order of NameLess.
void SortNames(std::vector<std::string>::iterator first, std::vector<std::string>::iterator last) {
  const auto count = static_cast<std::size_t>(last - first);
  if (count < 2) return;
  std::size_t arena_size = 0;
  bool long_name = false;
  for (auto it = first; it != last; ++it) {
    const std::size_t rest = it->size() > kHeadBytes ? it->size() - kHeadBytes : 0;
    long_name = long_name || rest > 255;
    arena_size += 1 + rest;
  }
  // Past what a length byte or the keys can address, the names are compared
  // as they are.
  if (long_name || arena_size > std::numeric_limits<std::uint32_t>::max() ||
      count > std::numeric_limits<std::uint32_t>::max()) {
    std::sort(first, last,
              [](const std::string& a, const std::string& b) { return NameLess(a, b); });
    return;
  }

  std::string arena;
  arena.reserve(arena_size);
  std::vector<SortKey> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& name = first[static_cast<std::ptrdiff_t>(i)];
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < kHeadBytes; ++k) {
      const auto byte = k < name.size() ? static_cast<unsigned char>(ui::AsciiUpper(name[k])) : 0u;
      head = (head << 8) | byte;
    }
    keys.push_back({head, static_cast<std::uint32_t>(arena.size()), static_cast<std::uint32_t>(i)});
    const std::size_t rest = name.size() > kHeadBytes ? name.size() - kHeadBytes : 0;
    arena.push_back(static_cast<char>(rest));
    for (std::size_t k = kHeadBytes; k < name.size(); ++k) arena.push_back(ui::AsciiUpper(name[k]));
  }

  const char* const folded = arena.data();
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.head != b.head) return a.head < b.head;
    const auto a_length = static_cast<unsigned char>(folded[a.rest]);
    const auto b_length = static_cast<unsigned char>(folded[b.rest]);
    const int order =
        std::memcmp(folded + a.rest + 1, folded + b.rest + 1, std::min(a_length, b_length));
    if (order != 0) return order < 0;
    if (a_length != b_length) return a_length < b_length;
    return first[a.index] < first[b.index];  // equal but for case: byte order
  });

  // Puts each name where its key now stands, one cycle of the permutation at
  // a time; a key whose name is in place points at itself.
  for (std::size_t i = 0; i < count; ++i) {
    if (keys[i].index == i) continue;
    std::string held = std::move(first[static_cast<std::ptrdiff_t>(i)]);
    std::size_t at = i;
    while (keys[at].index != i) {
      const std::size_t from = keys[at].index;
      first[static_cast<std::ptrdiff_t>(at)] = std::move(first[static_cast<std::ptrdiff_t>(from)]);
      keys[at].index = static_cast<std::uint32_t>(at);
      at = from;
    }
    first[static_cast<std::ptrdiff_t>(at)] = std::move(held);
    keys[at].index = static_cast<std::uint32_t>(at);
  }
}

}  // namespace

std::optional<os::DirectoryEntries> ReadDirectory(const std::string& directory,
                                                  std::string_view mask) {
  return os::ReadDirectory(directory,
                           [mask](std::string_view name) { return MatchesMask(name, mask); });
}

bool NameLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char fa = ui::AsciiUpper(a[i]), fb = ui::AsciiUpper(b[i]);
    if (fa != fb) return static_cast<unsigned char>(fa) < static_cast<unsigned char>(fb);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void SortEntries(os::DirectoryEntries& entries) {
  SortNames(entries.files.begin(), entries.files.end());
  auto first = entries.directories.begin();
  if (first != entries.directories.end() && *first == "..") ++first;
  SortNames(first, entries.directories.end());
}

std::string DetailsText(std::string_view display_name, std::uintmax_t size, const std::tm& modified,
                        int width) {
  char date[32];
  const int month = std::clamp(modified.tm_mon, 0, 11);
  std::snprintf(date, sizeof date, "%s %2d %04d %02d:%02d", kMonths[month], modified.tm_mday,
                modified.tm_year + 1900, modified.tm_hour, modified.tm_min);
  const std::string exact = size == 1 ? "1 byte" : std::to_string(size) + " bytes";
  const std::string name(display_name);
  // A name shows whole up to the width of the file list; the exact size
  // gives way to a short one before the name is cut below that.
  const std::size_t wanted = std::min<std::size_t>(name.size(), kListedNameWidth);
  const auto line = [&](const std::string& size_text, std::size_t min_gap,
                        std::size_t min_name) -> std::optional<std::string> {
    const std::string tail = size_text + "  " + date;
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    if (tail.size() + min_gap + min_name > w) return std::nullopt;
    const std::string shown = name.substr(0, w - tail.size() - min_gap);
    return shown + std::string(w - shown.size() - tail.size(), ' ') + tail;
  };
  for (const std::size_t gap : {std::size_t{2}, std::size_t{1}}) {
    if (auto text = line(exact, gap, wanted)) return *text;
  }
  if (auto text = line(ShortSize(size), 1, 0)) return *text;
  return std::string(date).substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

}  // namespace chooser
