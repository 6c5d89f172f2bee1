#include "document/load_bulletin.h"

#include "document/bulletin_file.h"
#include "os/file_io.h"
#include "ui/file_chooser.h"
#include "ui/form.h"

namespace document {

void LoadBulletin(ui::Toolkit& toolkit, Bulletin& bulletin,
                  const std::function<void(Bulletin&)>& edit) {
  // The chooser lives for this one Load; its window is off the screen once
  // Run returns, before the editor opens.
  ui::FileChooser chooser;
  if (chooser.Run(toolkit) != ui::kFormAccepted) return;
  const std::string name = chooser.FileName();
  // A leading dot keeps out "." and ".." and every relative path into the
  // parent directory; FileExists keeps out the empty name and names of
  // nothing.
  if (name.empty() || name.front() == '.' || !os::FileExists(name)) return;
  ReadBulletinFile(name, bulletin);
  edit(bulletin);
}

}  // namespace document
