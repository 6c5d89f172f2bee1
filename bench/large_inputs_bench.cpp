// Inputs far beyond a bulletin's size, timed:
//
//   bench_large_inputs [DIR]
//
// In DIR (a fresh temporary directory by default) it first makes a directory
// of 1,000,000 empty files and times, in a child process of its own each, the
// file chooser from opening to the first screen with the list and
// `ls -1 -U` on the same directory, with the peak memory of each (medians of
// three runs). Then it makes a directory of 100,000 files and times the
// chooser on it: from opening to the first screen with the list, then each
// scrolling key (PgDn, PgUp, Down, Up, End, Home in the file list) from the
// key to the next screen. Then it reads a 1 GiB file as a bulletin (a sparse
// one without a line end; then one of text whose lines end in LF alone, of
// which the first 100 lines are kept, beside the time of `cat FILE > /dev/null` on
// it, both once the file is in the page cache) and a configuration file whose
// first line is 1 MiB long. Prints "name value" lines; the peak memory of the
// 100,000-file run is the process's (getrusage), which includes the
// directory's names.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/configuration.h"
#include "chooser/file_chooser.h"
#include "document/bulletin_file.h"
#include "ui/backend.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

namespace fs = std::filesystem;
namespace key = ui::key;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 100000;
constexpr int kManyFiles = 1000000;
constexpr int kChildRuns = 3;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long PeakRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Gives the chooser its keys and notes how long each took: from handing out
// a key to the chooser's next wait, which comes after it has drawn.
class TimingBackend : public ui::Backend {
 public:
  explicit TimingBackend(std::vector<int> keys) : keys_(std::move(keys)) {}
  void Present(const ui::Screen&) override {}
  void Beep() override {}
  ui::Event NextEvent() override {
    const Clock::time_point now = Clock::now();
    latencies_.push_back(Ms(now - last_));
    if (next_ == keys_.size()) throw std::runtime_error("out of keys");
    last_ = Clock::now();
    return ui::Event::Key(keys_[next_++]);
  }
  void Start() { last_ = Clock::now(); }
  // latencies()[0] is the time to the first screen; [i] that of key i - 1.
  const std::vector<double>& latencies() const { return latencies_; }

 private:
  std::vector<int> keys_;
  std::size_t next_ = 0;
  Clock::time_point last_;
  std::vector<double> latencies_;
};

// A directory of `count` files named F000000.BUL and on, each one byte long
// unless `empty`.
void MakeFiles(const fs::path& dir, int count, bool empty) {
  fs::create_directory(dir);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%06d.BUL", i);
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || (!empty && ::write(fd, "x", 1) != 1) || ::close(fd) != 0) {
      throw std::runtime_error("cannot make the files in " + dir.string());
    }
  }
}

struct ChildFigures {
  double ms = 0;  // what the child reported, else from fork to its exit
  long peak_rss_kib = 0;
};

// Runs `body` in a child process and returns its figures. `body` returns
// its exit code and may set `reported_ms`, which comes back through a pipe.
template <typename Body>
ChildFigures InChild(Body body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(pipe_fds[0]);
    double reported_ms = -1;
    const int code = body(reported_ms);
    if (::write(pipe_fds[1], &reported_ms, sizeof reported_ms) != sizeof reported_ms) _exit(1);
    _exit(code);
  }
  ::close(pipe_fds[1]);
  double reported_ms = -1;
  const bool reported = ::read(pipe_fds[0], &reported_ms, sizeof reported_ms) ==
                        static_cast<ssize_t>(sizeof reported_ms);
  ::close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  const double wall = Ms(Clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("a timed child failed");
  }
  return {reported && reported_ms >= 0 ? reported_ms : wall, usage.ru_maxrss};
}

ChildFigures Median(std::vector<ChildFigures> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const ChildFigures& a, const ChildFigures& b) { return a.ms < b.ms; });
  return runs[runs.size() / 2];
}

// The chooser from opening to the listed screen on `dir`, against the whole
// run of `ls -1 -U dir` (into /dev/null), each in a fresh child process.
void MillionFilesFigures(const fs::path& base) {
  const fs::path dir = base / "million";
  MakeFiles(dir, kManyFiles, true);
  std::vector<ChildFigures> ours, ls;
  for (int run = 0; run < kChildRuns; ++run) {
    ours.push_back(InChild([&dir](double& reported_ms) {
      TimingBackend backend({key::kEsc});
      ui::Toolkit toolkit(backend);
      chooser::FileChooser chooser(dir.string());
      backend.Start();
      chooser.Run(toolkit);
      reported_ms = backend.latencies().at(0);
      return chooser.files().size() == kManyFiles ? 0 : 1;
    }));
    ls.push_back(InChild([&dir](double&) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) return 1;
      ::execlp("ls", "ls", "-1", "-U", dir.c_str(), static_cast<char*>(nullptr));
      return 127;
    }));
  }
  const ChildFigures chooser = Median(ours), listing = Median(ls);
  std::printf("chooser_1m_open_to_list_ms %.0f\n", chooser.ms);
  std::printf("ls_1m_ms %.0f\n", listing.ms);
  std::printf("chooser_1m_vs_ls %.2f\n", chooser.ms / listing.ms);
  std::printf("chooser_1m_peak_rss_kib %ld\n", chooser.peak_rss_kib);
  std::printf("ls_1m_peak_rss_kib %ld\n", listing.peak_rss_kib);
  std::fflush(stdout);
  fs::remove_all(dir);
}

void ChooserFigures(const fs::path& base) {
  const fs::path dir = base / "many";
  MakeFiles(dir, kFiles, false);
  std::vector<int> keys = {key::kTab};  // to the file list
  std::vector<std::pair<std::string, int>> scrolls = {
      {"pgdn", key::kPgDn}, {"pgup", key::kPgUp}, {"down", key::kDown}, {"up", key::kUp}};
  constexpr int kRepeats = 200;
  for (const auto& [name, code] : scrolls) {
    for (int i = 0; i < kRepeats; ++i) keys.push_back(code);
  }
  keys.push_back(key::kEnd);
  keys.push_back(key::kHome);
  keys.push_back(key::kEsc);

  TimingBackend backend(keys);
  ui::Toolkit toolkit(backend);
  chooser::FileChooser chooser(dir.string());
  backend.Start();
  const int result = chooser.Run(toolkit);
  const std::vector<double>& t = backend.latencies();
  std::printf("chooser_files %zu\n", chooser.files().size());
  std::printf("chooser_result %d\n", result);
  std::printf("chooser_open_to_list_ms %.1f\n", t[0]);
  std::size_t at = 2;  // t[1] is the Tab
  for (const auto& [name, code] : scrolls) {
    std::vector<double> run(t.begin() + static_cast<long>(at),
                            t.begin() + static_cast<long>(at + kRepeats));
    at += kRepeats;
    std::sort(run.begin(), run.end());
    std::printf("chooser_%s_median_ms %.3f\n", name.c_str(), run[run.size() / 2]);
    std::printf("chooser_%s_max_ms %.3f\n", name.c_str(), run.back());
  }
  std::printf("chooser_end_ms %.3f\n", t[at++]);
  std::printf("chooser_home_ms %.3f\n", t[at++]);
  std::printf("chooser_peak_rss_kib %ld\n", PeakRssKiB());
}

void LoadFigures(const fs::path& base) {
  const std::string name = (base / "BIG.TXT").string();
  std::ofstream(name) << "Only these sixty-one bytes land in line 1 of the bulletin, no more.";
  fs::resize_file(name, std::uintmax_t{1} << 30);
  document::Bulletin bulletin;
  const long before = PeakRssKiB();
  const Clock::time_point start = Clock::now();
  document::ReadBulletinFile(name, bulletin);
  std::printf("load_1gib_ms %.0f\n", Ms(Clock::now() - start));
  std::printf("load_1gib_peak_rss_growth_kib %ld\n", PeakRssKiB() - before);
  std::printf("load_1gib_line1_length %zu\n", bulletin.Line(1).size());
  fs::remove(name);
}

void LfLineFigures(const fs::path& base) {
  const std::string name = (base / "LF.TXT").string();
  {
    std::string line;
    for (int i = 0; i < 63; ++i) line += static_cast<char>('a' + i % 26);
    line += '\n';
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += line;
    chunk.resize(1u << 20);
    std::ofstream out(name, std::ios::binary);
    for (int i = 0; i < 1024; ++i)
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  const std::string cat = "cat '" + name + "' > /dev/null";
  if (std::system(cat.c_str()) != 0) throw std::runtime_error("cat failed");  // into the cache
  Clock::time_point start = Clock::now();
  if (std::system(cat.c_str()) != 0) throw std::runtime_error("cat failed");
  const double cat_ms = Ms(Clock::now() - start);
  document::Bulletin bulletin;
  start = Clock::now();
  document::ReadBulletinFile(name, bulletin);
  const double load_ms = Ms(Clock::now() - start);
  std::printf("load_1gib_lf_line_ms %.0f\n", load_ms);
  std::printf("cat_1gib_lf_line_ms %.0f\n", cat_ms);
  std::printf("load_1gib_lf_line_per_cat %.2f\n", load_ms / cat_ms);
  std::printf("load_1gib_lf_line1_length %zu\n", bulletin.Line(1).size());
  fs::remove(name);
}

void ConfigurationFigures(const fs::path& base) {
  const fs::path dir = base / "cfg";
  fs::create_directory(dir);
  std::ofstream(dir / app::kConfigurationFileName) << std::string(1 << 20, 'B') << "\r\n";
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  std::string bbs_name;
  const Clock::time_point start = Clock::now();
  app::ReadConfiguration(bbs_name);
  std::printf("configuration_1mib_line_ms %.1f\n", Ms(Clock::now() - start));
  std::printf("configuration_1mib_name_length %zu\n", bbs_name.size());
  fs::current_path(previous);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: bench_large_inputs [DIR]\n");
    return 2;
  }
  fs::path base;
  if (argc == 2) {
    base = fs::absolute(argv[1]);
  } else {
    std::string pattern = (fs::temp_directory_path() / "wren-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    base = pattern;
  }
  try {
    // First, while this process is small: a forked child starts with its
    // parent's memory.
    MillionFilesFigures(base);
    ChooserFigures(base);
    LoadFigures(base);
    LfLineFigures(base);
    ConfigurationFigures(base);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_large_inputs: %s\n", e.what());
    return 1;
  }
  if (argc == 1) fs::remove_all(base);
  return 0;
}
