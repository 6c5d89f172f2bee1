#include "generator/frame.h"

namespace generator {

std::size_t HeaderGap(document::LabelStyle style, std::string_view title_label,
                      std::string_view date_label) {
  const std::size_t labels =
      document::LabelColumns(style, title_label) + document::LabelColumns(style, date_label);
  return labels < kTextColumns ? kTextColumns - labels : 0;
}

}  // namespace generator
