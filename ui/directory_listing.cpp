#include "ui/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "ui/ascii.h"
#include "ui/file_mask.h"

namespace ui {
namespace {

// Closes the directory stream on every path out.
class DirStream {
 public:
  explicit DirStream(const std::string& path) : dir_(opendir(path.c_str())) {}
  DirStream(const DirStream&) = delete;
  DirStream& operator=(const DirStream&) = delete;
  ~DirStream() {
    if (dir_ != nullptr) closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// Whether the entry names a directory, following a symbolic link. Only an
// entry whose type the directory does not record costs a stat.
bool IsDirectory(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  struct stat st {};
  if (fstatat(dirfd(dir), entry.d_name, &st, 0) != 0) return false;
  return S_ISDIR(st.st_mode);
}

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char fa = AsciiUpper(a[i]), fb = AsciiUpper(b[i]);
    if (fa != fb) return static_cast<unsigned char>(fa) < static_cast<unsigned char>(fb);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::optional<DirectoryEntries> ReadDirectory(const std::string& directory, std::string_view mask) {
  DirStream stream(directory);
  if (stream.get() == nullptr) return std::nullopt;
  DirectoryEntries entries;
  if (directory != "/") entries.directories.emplace_back("..");
  while (const dirent* entry = readdir(stream.get())) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (IsDirectory(stream.get(), *entry)) {
      if (name.front() != '.') entries.directories.emplace_back(name);
    } else if (MatchesMask(name, mask)) {
      entries.files.emplace_back(name);
    }
  }
  return entries;
}

void SortEntries(DirectoryEntries& entries) {
  const auto less = [](const std::string& a, const std::string& b) { return NameLess(a, b); };
  std::sort(entries.files.begin(), entries.files.end(), less);
  auto first = entries.directories.begin();
  if (first != entries.directories.end() && *first == "..") ++first;
  std::sort(first, entries.directories.end(), less);
}

std::optional<FileDetails> ReadFileDetails(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileDetails{static_cast<std::uintmax_t>(st.st_size), st.st_mtime};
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
