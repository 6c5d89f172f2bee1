// Runs a fuzz target's entry point once on every file of the directories it
// is given: the seed corpus and the inputs of crashes found and fixed. Built
// with the program's own compiler, so that the normal test run (plain and
// under the sanitizers) keeps them passing without libFuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path dir = fs::absolute(argv[i]);
    if (!fs::is_directory(dir)) continue;  // a target may have no regressions yet
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  // Read every input before running any: a target may change directory.
  std::vector<std::string> contents;
  for (const fs::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::fprintf(stderr, "replay %s\n", inputs[i].c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(contents[i].data()),
                           contents[i].size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
