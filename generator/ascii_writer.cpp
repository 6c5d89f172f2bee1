#include "generator/ascii_writer.h"

#include "document/labels.h"
#include "document/version.h"
#include "generator/frame.h"
#include "os/output_file.h"

namespace generator {
namespace {

constexpr std::string_view kBorder =
    "  +-:-------------------------------------------------------------------:-+";
constexpr std::string_view kBlankRow =
    "  :o:                                                                   :o:";
constexpr std::string_view kLeftEdge = "  :o:   ";
constexpr std::string_view kRightEdge = "   :o:XX";
constexpr std::string_view kShadowUnder =
    "    XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
constexpr std::string_view kFooterLead = "                  Wrenslt ";
constexpr std::string_view kFooterTail = " * Written by Otto Brenvik";
constexpr std::string_view kRowEnd = "\r\n";

// A line's row is as wide as the blank row, and the shadow's two columns.
static_assert(kLeftEdge.size() + kTextColumns + kRightEdge.size() == kBlankRow.size() + 2);

void AddRow(std::string& out, std::string_view row) {
  out += row;
  out += kRowEnd;
}

}  // namespace

std::string AsciiBulletinBytes(const document::Bulletin& bulletin, std::string_view bbs_name,
                               std::string_view date_label) {
  const std::string title_label =
      document::HeaderTitleLabel(document::LabelStyle::kAscii, bbs_name, date_label);
  std::string out;
  AddRow(out, kBorder);
  AddRow(out, kBlankRow);

  out += kLeftEdge;
  out += title_label;
  out.append(HeaderGap(document::LabelStyle::kAscii, title_label, date_label), ' ');
  out += date_label;
  out += kRightEdge;
  out += kRowEnd;

  const std::string blank_with_shadow = std::string(kBlankRow) + "XX";
  AddRow(out, blank_with_shadow);

  const int count = document::BulletinLineCount(bulletin);
  for (int number = 1; number <= count; ++number) {
    const std::string& line = bulletin.Line(number);
    out += kLeftEdge;
    out += line;
    out.append(kTextColumns - line.size(), ' ');
    out += kRightEdge;
    out += kRowEnd;
  }

  AddRow(out, blank_with_shadow);
  AddRow(out, std::string(kBorder) + "XX");
  AddRow(out, kShadowUnder);
  out += kFooterLead;
  out += document::kVersion;
  out += kFooterTail;
  out += kRowEnd;
  return out;
}

void WriteAsciiBulletin(const std::string& save_as_name, const document::Bulletin& bulletin,
                        std::string_view bbs_name, const os::Clock& clock,
                        const os::WaitObserver& while_waiting) {
  const std::string date = document::DateLabel(document::LabelStyle::kAscii, clock);
  os::OutputFile file = os::OutputFile::Create(save_as_name + ".ASC");
  if (while_waiting) file.SetWhileWaiting([&] { while_waiting(file.path()); });
  file.Write(AsciiBulletinBytes(bulletin, bbs_name, date));
  file.Close();
}

}  // namespace generator
