#include "app/bulletin_operands.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "app/rescue.h"
#include "os/directory_listing.h"
#include "os/file_error.h"

namespace app {

bool IsBulletinFileName(const std::string& name) {
  constexpr std::string_view kExtension = ".BUL";
  if (name.size() <= kExtension.size() || name.front() == '.') return false;
  const std::string_view tail = std::string_view(name).substr(name.size() - kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
    return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
  });
}

NamedBulletins BulletinsNamedBy(const std::string& operand) {
  if (!os::IsDirectory(operand)) return {{operand}, {}};
  // From the root, as ReadDirectory takes it; as given when the current
  // directory cannot be told.
  const std::optional<std::string> here = os::CurrentDirectory();
  const std::string absolute =
      operand.front() == '/' || !here ? operand : (std::filesystem::path(*here) / operand).string();
  errno = 0;
  const std::optional<os::DirectoryEntries> entries = os::ReadDirectory(
      absolute, [](std::string_view name) { return IsBulletinFileName(std::string(name)); });
  if (!entries) os::ThrowFileError(errno != 0 ? errno : ENOENT, os::FileOp::kOpen, operand);
  std::vector<std::string> names = entries->files;
  std::sort(names.begin(), names.end());
  const std::string directory = operand.back() == '/' ? operand : operand + "/";
  NamedBulletins named;
  named.bulletins.reserve(names.size());
  for (const std::string& name : names)
    (IsKeptTextFileName(name) ? named.kept_text : named.bulletins).push_back(directory + name);
  return named;
}

bool NamesADisplayFile(const std::string& name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  const std::string_view extension = std::string_view(name).substr(name.size() - 3);
  return ::strncasecmp(extension.data(), "ASC", 3) == 0 ||
         ::strncasecmp(extension.data(), "ANS", 3) == 0;
}

}  // namespace app
