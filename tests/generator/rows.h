// Splitting a display file into its rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace generator {

// The rows of a file whose every row ends with CR LF; anything after the
// last CR LF fails the test.
inline std::vector<std::string> SplitRows(const std::string& bytes) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "bytes after the last CR LF: " << bytes.substr(start);
      break;
    }
    rows.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return rows;
}

}  // namespace generator
