#include "document/load_bulletin.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/bulletin_file.h"
#include "os/file_io.h"
#include "ui/file_chooser.h"
#include "ui/form.h"

namespace document {
namespace {

// A file at least this long takes a moment to read, even skipped a buffer
// at a time: the status line says what is going on meanwhile.
constexpr std::uint64_t kLongReadBytes = std::uint64_t{64} << 20;
constexpr const char* kReadingNotice = "Reading the file...";

// Reads `name` into the bulletin; for a long file the status line shows
// kReadingNotice in its own colours until the read is over.
int ReadShowingProgress(ui::Toolkit& toolkit, const std::string& name, Bulletin& bulletin) {
  const std::optional<std::uint64_t> size = os::RegularFileSize(name);
  if (!size || *size < kLongReadBytes) return ReadBulletinFile(name, bulletin);
  ui::Screen& screen = toolkit.screen();
  const ui::ScreenImage before = screen.Save();
  const std::string_view notice = kReadingNotice;
  const std::uint8_t attr = screen.At(1, ui::kScreenRows).attr;
  const int first = (ui::kScreenCols - static_cast<int>(notice.size())) / 2;
  for (int col = 1; col <= ui::kScreenCols; ++col) {
    const int at = col - first;
    const bool in_notice = at >= 0 && at < static_cast<int>(notice.size());
    screen.At(col, ui::kScreenRows) = ui::Cell{
        static_cast<std::uint8_t>(in_notice ? notice[static_cast<std::size_t>(at)] : ' '), attr};
  }
  toolkit.Present();
  int lines_read = 0;
  try {
    lines_read = ReadBulletinFile(name, bulletin);
  } catch (...) {
    screen.Restore(before);
    throw;
  }
  screen.Restore(before);
  return lines_read;
}

}  // namespace

void LoadBulletin(ui::Toolkit& toolkit, Bulletin& bulletin,
                  const std::function<void(Bulletin&, int lines_read)>& edit) {
  // The chooser lives for this one Load; its window is off the screen once
  // Run returns, before the editor opens.
  ui::FileChooser chooser;
  if (chooser.Run(toolkit) != ui::kFormAccepted) return;
  const std::string name = chooser.FileName();
  // A leading dot keeps out "." and ".." and every relative path into the
  // parent directory; FileExists keeps out the empty name and names of
  // nothing.
  if (name.empty() || name.front() == '.' || !os::FileExists(name)) return;
  const int lines_read = ReadShowingProgress(toolkit, name, bulletin);
  edit(bulletin, lines_read);
}

}  // namespace document
