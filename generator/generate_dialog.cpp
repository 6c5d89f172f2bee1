#include "generator/generate_dialog.h"

#include "document/bulletin_file.h"
#include "generator/board_outputs.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/display_name.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace generator {
namespace {

constexpr ui::Rect kDialogPlace{16, 6, 59, 15};
constexpr int kNameLength = 8;

}  // namespace

std::optional<DialogAnswer> GenerateDialog(ui::Toolkit& toolkit, DialogMode mode) {
  const bool generate = mode == DialogMode::kGenerate;

  // The dialog stands on a colour on which the name field shows, focused or
  // not, in the field colours of the moment: grey on the toolkit's own, cyan
  // once the editor has made the focused field grey. Text is black on it.
  const std::uint8_t ground =
      static_cast<std::uint8_t>(ui::DialogBackground(toolkit.field_colors) << 4);
  ui::CheckBoxColors box_colors;
  box_colors.normal = ground;
  box_colors.hot = static_cast<std::uint8_t>(ground | 0x04);  // red letter
  ui::ButtonColors button_colors;
  button_colors.shadow = ground;

  // Everything is made anew for each call, whatever the previous call left.
  ui::TextField save_as_field(10, 2, kNameLength, kNameLength);
  save_as_field.SetLabel("Save As", ui::LabelPlace::kLeft, ground);
  ui::CheckBoxGroup options_group(25, 2, 17, 4, "Options", box_colors);
  if (generate) options_group.AddItem("~C~lear Screen", ui::key::AltLetter('C'));
  ui::Button action_button(10, 6, generate ? " ~G~enerate " : " ~S~ave ", ui::kFormAccepted,
                           button_colors);
  action_button.SetHotKey(ui::key::AltLetter(generate ? 'G' : 'S'));
  ui::Button cancel_button(24, 6, " C~a~ncel ", ui::kFormCancelled, button_colors);
  cancel_button.SetHotKey(ui::key::AltLetter('A'));
  ui::ControlKeys dialog_keys;

  ui::Form form(ui::Window(kDialogPlace,
                           generate ? " Generate ANSI/ASCII Bulletins " : " Save Bulletin ",
                           ui::FrameStyle::kSingle, {ground, ground}));
  form.Add(dialog_keys);
  form.Add(save_as_field);
  if (generate) form.Add(options_group);
  form.Add(action_button);
  form.Add(cancel_button);

  form.Draw(toolkit);
  const int result = form.Run(toolkit);
  // The window goes before any file is written, so that a failed write
  // reports over the screen as it was.
  form.Remove(toolkit);
  if (result != ui::kFormAccepted) return std::nullopt;
  return DialogAnswer{ui::FileSystemName(save_as_field.text()),
                      generate && options_group.checked(0)};
}

bool WriteDialogFiles(DialogMode mode, const DialogAnswer& answer,
                      const document::Bulletin& bulletin, std::string_view bbs_name,
                      const os::Clock& clock, const OutputSettings& settings,
                      const os::WaitObserver& while_waiting) {
  const std::string& name = answer.save_as_name;
  if (name.empty()) return false;
  if (mode == DialogMode::kGenerate) {
    WriteBoardFiles(name, bulletin, answer.clear_screen_option, bbs_name, clock, settings,
                    while_waiting);
  } else {
    document::WriteBulletinFile(name, bulletin, while_waiting);
  }
  return true;
}

}  // namespace generator
