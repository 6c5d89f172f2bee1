#include "app/load_bulletin.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "chooser/file_chooser.h"
#include "document/bulletin_file.h"
#include "os/file_error.h"
#include "os/file_status.h"
#include "ui/form.h"
#include "ui/message_box.h"

namespace app {
namespace {

// A file at least this long takes a moment to read, even skipped a buffer
// at a time: the status line says what is going on meanwhile.
constexpr std::uint64_t kLongReadBytes = std::uint64_t{64} << 20;
constexpr const char* kReadingNotice = "Reading the file... (Esc cancels)";

// Esc was typed during a long read.
struct ReadCancelled {};

// Reads `name` into the bulletin; for a long file the status line shows
// kReadingNotice in its own colours until the read is over, and between
// buffers the read hears Esc, which cancels it (ReadCancelled), and the
// signals that end the program (ui::Interrupted).
document::BulletinRead ReadShowingProgress(ui::Toolkit& toolkit, const std::string& name,
                                           document::Bulletin& bulletin) {
  const std::optional<std::uint64_t> size = os::RegularFileSize(name);
  if (!size || *size < kLongReadBytes) return document::ReadBulletinFile(name, bulletin);
  ui::Screen& screen = toolkit.screen();
  const ui::ScreenImage before = screen.Save();
  {
    const ui::RegionScope whole(screen, ui::kWholeScreen);
    const std::uint8_t attr = std::as_const(screen).At(1, ui::kScreenRows).attr;
    screen.FillRect(1, ui::kScreenRows, ui::kScreenCols, ui::kScreenRows, attr, ' ');
    screen.WriteCentered(ui::kScreenRows, attr, kReadingNotice);
  }
  toolkit.Present();
  // The screen as it was, however the read ends.
  struct PutBack {
    ui::Screen& screen;
    const ui::ScreenImage& image;
    ~PutBack() { screen.Restore(image); }
  } put_back{screen, before};
  return document::ReadBulletinFile(name, bulletin, [&toolkit] {
    if (toolkit.EscTypedMeanwhile()) throw ReadCancelled{};
  });
}

}  // namespace

void LoadBulletin(ui::Toolkit& toolkit,
                  const std::function<void(document::Bulletin& loaded,
                                           const document::BulletinRead& read)>& open) {
  // The chooser lives for this one Load; its window is off the screen once
  // Run returns, before the editor opens.
  chooser::FileChooser chooser;
  if (chooser.Run(toolkit) != ui::kFormAccepted) return;
  // The chosen name is a path from the root: the directory shown and the
  // name typed or picked there. A name that cannot be read (no such file)
  // is reported by the FileError of the read, not passed over in silence.
  LoadNamedBulletin(toolkit, chooser.FileName(), open);
}

void LoadNamedBulletin(ui::Toolkit& toolkit, const std::string& name,
                       const std::function<void(document::Bulletin& loaded,
                                                const document::BulletinRead& read)>& open) {
  document::Bulletin loaded;
  document::BulletinRead read;
  try {
    read = ReadShowingProgress(toolkit, name, loaded);
  } catch (const ReadCancelled&) {
    ui::ShowMessageBox(
        toolkit, "Load",
        {"Reading was cancelled: nothing was loaded.", "", "The bulletin in memory is unchanged."});
    return;
  }
  open(loaded, read);
}

}  // namespace app
