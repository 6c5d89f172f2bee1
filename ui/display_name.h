// ui/: the text-mode toolkit: the screen model, keys and events, windows,
// menus and forms. It draws into the screen model and reads events from a
// Backend; it never talks to a terminal itself.
//
// File names on the screen: a name as the screen shows it, a name as typed
// there as the file system spells it, and a long name cut to fit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// A file name as code page 437 bytes for the screen: UTF-8 sequences become
// their code page 437 glyph, or "?" when it has none; bytes that are not
// valid UTF-8 and control characters also show as "?".
std::string DisplayName(std::string_view name);

// A name typed as code page 437 bytes (the screen's and the keyboard's) as
// the file system spells it: UTF-8, whatever the locale, ASCII unchanged.
// DisplayName gives the typed bytes back, so a name shown can be typed to
// find it, and a name typed to create a file shows as typed.
std::string FileSystemName(std::string_view typed);

// The length in bytes of the character of `name` that starts at `at` (less
// than its size): of the UTF-8 sequence there, or 1 when none is (a stray
// byte is a character of its own).
std::size_t NameCharLength(std::string_view name, std::size_t at);

// The text cut to at most `width` characters by dropping characters from the
// left, "..." marking the cut: the end of a long path is the telling part.
std::string ShortenFromLeft(std::string_view text, int width);

// The text cut to at most `width` characters by dropping characters from its
// middle, "..." marking the cut: a long path keeps where it starts and, at
// greater length, the names it ends in.
std::string ShortenInMiddle(std::string_view text, int width);

}  // namespace ui
