#include "os/file_status.h"

#include "os/file_error.h"
#include "os/input_file.h"

namespace os {

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool FileHolds(const std::string& path, std::string_view bytes) {
  const std::optional<std::uint64_t> size = RegularFileSize(path);
  if (!size || *size != bytes.size()) return false;
  try {
    InputFile file = InputFile::Open(path);
    for (const char expected : bytes) {
      if (file.Get() != static_cast<unsigned char>(expected)) return false;
    }
    return file.Get() == -1;
  } catch (const FileError&) {
    return false;
  }
}

}  // namespace os
