#include "terminal/text_output.h"

#include "terminal/render/render_sequences.h"
#include "terminal/terminal_locale.h"

namespace terminal {
namespace {

constexpr std::size_t kCols = ui::kScreenCols;
constexpr std::uint8_t kPlain = 0x07;
constexpr int kColours = 8;

bool Blank(const ui::Cell& cell, bool colours) {
  return (cell.ch == ' ' || cell.ch == 0) && (!colours || (cell.attr & 0x70) == 0);
}

}  // namespace

GlyphSet LocaleGlyphs() {
  LocaleCharset locale = ReadLocaleCharset();
  if (locale.is_c) locale.charset = Charset{false, {}};
  return MakeGlyphs(locale.charset, AlternateCharset{}, false);
}

void AppendCellRows(std::string& out, std::span<const ui::Cell> cells, const GlyphSet& glyphs,
                    bool colours) {
  const std::size_t rows = cells.size() / kCols;
  std::size_t used_rows = rows;
  const auto row_length = [&](std::size_t row) {
    std::size_t length = kCols;
    while (length > 0 && Blank(cells[row * kCols + length - 1], colours)) --length;
    return length;
  };
  while (used_rows > 0 && row_length(used_rows - 1) == 0) --used_rows;
  for (std::size_t row = 0; row < used_rows; ++row) {
    const std::size_t length = row_length(row);
    // Light grey on black, the text's own colours, needs no SGR.
    bool coloured = false;
    render::Pen pen = render::PenFor(kPlain, kColours);
    for (std::size_t col = 0; col < length; ++col) {
      const ui::Cell& cell = cells[row * kCols + col];
      if (colours) {
        const render::Pen next = render::PenFor(cell.attr, kColours);
        if (!(next == pen)) {
          render::AppendSgr(out, coloured ? &pen : nullptr, next);
          pen = next;
          coloured = true;
        }
      }
      const Glyph& glyph = glyphs.glyphs[cell.ch];
      out.append(glyph.bytes, glyph.size);
    }
    if (coloured) out += "\033[0m";
    out += '\n';
  }
}

}  // namespace terminal
