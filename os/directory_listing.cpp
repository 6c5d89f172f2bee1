#include "os/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace os {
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

bool SameInAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<DirectoryEntries> ReadDirectory(
    const std::string& directory, const std::function<bool(std::string_view)>& keep_file) {
  DirStream stream(directory);
  if (stream.get() == nullptr) return std::nullopt;
  DirectoryEntries entries;
  if (directory != "/") entries.directories.emplace_back("..");
  while (const dirent* entry = readdir(stream.get())) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (IsDirectory(stream.get(), *entry)) {
      if (name.front() != '.') entries.directories.emplace_back(name);
    } else if (keep_file(name)) {
      entries.files.emplace_back(name);
    }
  }
  return entries;
}

std::optional<FileDetails> ReadFileDetails(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileDetails{static_cast<std::uintmax_t>(st.st_size), st.st_mtime};
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> FindNameInAnyCase(const std::string& directory, std::string_view name) {
  DirStream stream(directory);
  if (stream.get() == nullptr || name.empty()) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(stream.get())) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name == "." || entry_name == ".." || !SameInAnyCase(entry_name, name)) continue;
    if (found) return std::nullopt;  // which one was meant cannot be told
    found.emplace(entry_name);
  }
  return found;
}

std::optional<std::string> FirstNameInAnyCase(const std::string& directory, std::string_view name) {
  DirStream stream(directory);
  if (stream.get() == nullptr) return std::nullopt;
  while (const dirent* entry = readdir(stream.get())) {
    if (SameInAnyCase(entry->d_name, name)) return std::string(entry->d_name);
  }
  return std::nullopt;
}

bool OthersMayWrite(const std::string& directory) {
  struct stat st {};
  if (stat(directory.empty() ? "." : directory.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_uid != geteuid();
}

std::optional<std::string> CurrentDirectory() {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  return std::move(here).string();
}

}  // namespace os
