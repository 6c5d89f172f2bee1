// terminal/: the terminal backend's parts (terminal_backend.h puts them
// together).
//
// The bytes that take the terminal into the program's modes (the mouse,
// marked pastes, the alternate screen) and that give it back as it was
// found. Pure.
#pragma once

#include <string>

#include "terminal/description/terminal_description.h"
#include "terminal/render/terminal_renderer.h"

namespace terminal {

// Bracketed paste: the terminal marks what it pastes (ESC [ 200 ~ ... ESC [
// 201 ~). A terminal that does not know the mode ignores it, as it does any
// private mode it does not know, and its pastes come as keys.
inline constexpr const char* kPasteMarkedOn = "\033[?2004h";
inline constexpr const char* kPasteMarkedOff = "\033[?2004l";

// DECLRMM, the mode in which the terminal keeps left and right margins.
inline constexpr int kLrMarginMode = 69;

// Into the program's modes: the mouse where the description has one, marked
// pastes where the toolkit wants them (`paste_marked`), the description's
// alternate screen, then `enable_alternate` (the line-drawing set made
// ready). `ask_lr_margins`: the question whether the terminal knows DECLRMM
// (answered with a report of mode kLrMarginMode). `ask_utf8`: the question
// whether it takes UTF-8, answered with a report of the cursor's position:
// column 2 where it does.
std::string EnterBytes(const TerminalDescription& description, bool paste_marked,
                       const std::string& enable_alternate, bool ask_lr_margins, bool ask_utf8);

// The terminal given back: the cursor as normal, the colours, scroll region,
// margins and tab stops that the frames (`term`) set undone, the cursor at
// the bottom left of a terminal of `rows` x `cols`, out of the alternate
// screen and the program's modes.
std::string LeaveBytes(const TerminalDescription& description, const TerminalCaps& caps,
                       const TerminalState& term, bool has_lr_margins, bool paste_marked, int rows,
                       int cols);

}  // namespace terminal
