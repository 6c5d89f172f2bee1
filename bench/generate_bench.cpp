// Time to write NEWS.ASC and NEWS.ANS for a 100-line bulletin, as the
// Generate command does: WriteAsciiBulletin then WriteAnsiBulletin, per call,
// in microseconds. Run in the directory whose file system is to be measured:
//
//   bench_generate [DIR]
//
// Prints "name value" lines: the median over batches of the mean time of one
// call, the same for building the bytes alone (no file operations), and the
// sizes of the two files.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "document/bulletin.h"
#include "document/labels.h"
#include "generator/ansi_writer.h"
#include "generator/ascii_writer.h"
#include "os/clock.h"
#include "os/file_error.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBatches = 11;
constexpr double kMinimumBatchSeconds = 0.1;

// 100 full lines of words, so every row of both files carries text.
document::Bulletin HundredLineBulletin() {
  static const char* const kWords[] = {"the",  "board", "opens", "at",    "nine",  "tonight",
                                       "with", "new",   "files", "in",    "the",   "games",
                                       "area", "and",   "a",     "fresh", "batch", "of"};
  document::Bulletin bulletin;
  std::size_t w = 0;
  for (int number = 1; number <= document::kBulletinLines; ++number) {
    std::string& line = bulletin.Line(number);
    for (;;) {
      const std::string word = std::string(kWords[w % std::size(kWords)]) + " ";
      if (line.size() + word.size() > static_cast<std::size_t>(document::kLineWidth)) break;
      line += word;
      ++w;
    }
  }
  return bulletin;
}

template <typename F>
double MicrosecondsPerCall(F&& call) {
  // Calibrate the batch so that it lasts long enough to time well.
  long calls = 1;
  for (;;) {
    const auto start = Clock::now();
    for (long i = 0; i < calls; ++i) call();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (seconds >= kMinimumBatchSeconds || calls >= (1L << 24)) break;
    calls *= 2;
  }
  std::vector<double> per_call;
  for (int b = 0; b < kBatches; ++b) {
    const auto start = Clock::now();
    for (long i = 0; i < calls; ++i) call();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    per_call.push_back(seconds * 1e6 / static_cast<double>(calls));
  }
  std::sort(per_call.begin(), per_call.end());
  return per_call[per_call.size() / 2];
}

long FileSize(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: bench_generate [DIR]\n");
    return 2;
  }
  if (argc == 2 && ::chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const document::Bulletin bulletin = HundredLineBulletin();
  const std::string bbs_name = "The Lantern Hollow Board";
  const os::Clock clock = os::LocalDate;
  try {
    const double files_us = MicrosecondsPerCall([&] {
      generator::WriteAsciiBulletin("NEWS", bulletin, bbs_name, clock);
      generator::WriteAnsiBulletin("NEWS", bulletin, true, bbs_name, clock);
    });
    std::size_t sink = 0;
    const double bytes_us = MicrosecondsPerCall([&] {
      const std::string ascii = generator::AsciiBulletinBytes(
          bulletin, bbs_name, document::DateLabel(document::LabelStyle::kAscii, clock));
      const std::string ansi = generator::AnsiBulletinBytes(
          bulletin, true, bbs_name, document::DateLabel(document::LabelStyle::kAnsi, clock));
      sink += ascii.size() + ansi.size();
    });
    std::printf("lines %d\n", document::BulletinLineCount(bulletin));
    std::printf("generate_us %.2f\n", files_us);
    std::printf("generate_bytes_only_us %.2f\n", bytes_us);
    std::printf("asc_bytes %ld\n", FileSize("NEWS.ASC"));
    std::printf("ans_bytes %ld\n", FileSize("NEWS.ANS"));
    std::fprintf(stderr, "(%zu bytes built)\n", sink);
  } catch (const os::FileError& error) {
    std::fprintf(stderr, "%s\n%s: %s\n", os::RuntimeErrorLine(error).c_str(), error.what(),
                 error.path().c_str());
    return error.code();
  }
  return 0;
}
