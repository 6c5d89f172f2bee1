// generator/: the .ASC and .ANS display files and the Generate/Save dialog.
//
// The frame both display files draw around the bulletin: its geometry, which
// the two writers read from here alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "document/bulletin.h"
#include "document/labels.h"

namespace generator {

// A bulletin line's columns, and the blank columns either side of it inside
// the frame's sides.
constexpr std::size_t kTextColumns = document::kLineWidth;
constexpr std::size_t kPadding = 3;
// The columns between the frame's sides.
constexpr std::size_t kInside = kTextColumns + 2 * kPadding;

// The spaces between the title label and the date label (both of `style`,
// as HeaderTitleLabel and DateLabel give them) on the header row: what the
// two leave of the text columns, counted without their colour sequences;
// none when they fill it.
std::size_t HeaderGap(document::LabelStyle style, std::string_view title_label,
                      std::string_view date_label);

}  // namespace generator
