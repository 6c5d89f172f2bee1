#include "generator/ansi_writer.h"

#include "document/labels.h"
#include "document/version.h"
#include "generator/frame.h"
#include "os/output_file.h"

namespace generator {
namespace {

// The pieces the rows are made of. Each opens with its own colour, so a row
// reads the same whatever the caller's terminal showed before it.
constexpr std::string_view kClearScreen = "\x1b[2J";
constexpr std::string_view kRed = "\x1b[0m\x1b[30;41m";
constexpr std::string_view kMargin = "\x1b[0m\x1b[30;41m  ";
constexpr std::string_view kBoxColour = "\x1b[0m\x1b[30;46m";
constexpr std::string_view kSide = "\x1b[0m\x1b[30;46m\xB3o\xB3";
constexpr std::string_view kBlankPanelColour = "\x1b[1m\x1b[37;44m";
constexpr std::string_view kPlainEnd = "\x1b[0m\x1b[30;41m    \x1b[0m\x1b[37;40m";
constexpr std::string_view kShadowEnd = "\x1b[0m\x1b[30;41m\xB1\xB1  \x1b[0m\x1b[37;40m";
constexpr std::string_view kHeaderStart = "\x1b[0m\x1b[30;46m\xB3o\xB3\x1b[0m\x1b[34;46m   ";
constexpr std::string_view kHeaderFinish = "\x1b[0m\x1b[30;46m   \xB3o\xB3";
constexpr std::string_view kOddLead = "\x1b[0m\x1b[34;46m   ";
constexpr std::string_view kEvenLead = "\x1b[1m\x1b[37;44m   ";
constexpr std::string_view kReset = "\x1b[0m\x1b[37;40m";
constexpr std::string_view kFooterLead = "Wrenslt ";
constexpr std::string_view kFooterTail = " * Written by Otto Brenvik";
constexpr std::string_view kRowEnd = "\r\n";

constexpr std::size_t kScreenWidth = 79;

std::string Border(char left, char branch, char right) {
  std::string out(kBoxColour);
  out += left;
  out += '\xC4';
  out += branch;
  out.append(kInside, '\xC4');
  out += branch;
  out += '\xC4';
  out += right;
  return out;
}

std::string BlankPanel() {
  std::string out(kBlankPanelColour);
  out.append(kInside, ' ');
  return out;
}

void EndRow(std::string& out) { out += kRowEnd; }

}  // namespace

std::string AnsiBulletinBytes(const document::Bulletin& bulletin, bool clear_screen,
                              std::string_view bbs_name, std::string_view date_label) {
  const std::string title_label =
      document::HeaderTitleLabel(document::LabelStyle::kAnsi, bbs_name, date_label);
  std::string out;
  if (clear_screen) out += kClearScreen;

  out += kRed;
  out.append(kScreenWidth, ' ');
  EndRow(out);

  out += kMargin;
  out += Border('\xDA', '\xC2', '\xBF');
  out += kPlainEnd;
  EndRow(out);

  const std::string blank_panel = BlankPanel();
  out += kMargin;
  out += kSide;
  out += blank_panel;
  out += kSide;
  out += kPlainEnd;
  EndRow(out);

  out += kMargin;
  out += kHeaderStart;
  out += title_label;
  out.append(HeaderGap(document::LabelStyle::kAnsi, title_label, date_label), ' ');
  out += date_label;
  out += kHeaderFinish;
  out += kShadowEnd;
  EndRow(out);

  out += kMargin;
  out += kSide;
  out += blank_panel;
  out += kSide;
  out += kShadowEnd;
  EndRow(out);

  // One row more than the used lines: line n + 1 is always empty (or, for
  // n = 100, does not exist), which leaves an empty row above the border.
  const int count = document::BulletinLineCount(bulletin);
  for (int number = 1; number <= count + 1; ++number) {
    const std::string_view line =
        number <= document::kBulletinLines ? std::string_view(bulletin.Line(number)) : "";
    out += kMargin;
    out += kSide;
    out += number % 2 == 1 ? kOddLead : kEvenLead;
    out += line;
    out.append(kPadding + kTextColumns - line.size(), ' ');
    out += kSide;
    out += kShadowEnd;
    EndRow(out);
  }

  out += kMargin;
  out += Border('\xC0', '\xC1', '\xD9');
  out += kShadowEnd;
  EndRow(out);

  out += kRed;
  out += "    ";
  out.append(73, '\xB1');
  out += "  ";
  out += kReset;
  EndRow(out);

  out += kRed;
  out.append(20, ' ');
  out += kFooterLead;
  out += document::kVersion;
  out += kFooterTail;
  out.append(18, ' ');
  out += kReset;
  EndRow(out);
  return out;
}

void WriteAnsiBulletin(const std::string& save_as_name, const document::Bulletin& bulletin,
                       bool clear_screen_option, std::string_view bbs_name, const os::Clock& clock,
                       const os::WaitObserver& while_waiting) {
  const std::string date = document::DateLabel(document::LabelStyle::kAnsi, clock);
  os::OutputFile file = os::OutputFile::Create(save_as_name + ".ANS");
  if (while_waiting) file.SetWhileWaiting([&] { while_waiting(file.path()); });
  file.Write(AnsiBulletinBytes(bulletin, clear_screen_option, bbs_name, date));
  file.Close();
}

}  // namespace generator
