// Compiled ahead of every source of a library made with NO_CURSES
// (cmake/Layers.cmake): a pure library that includes a header of curses or
// termios, or names one of their calls, fails to build here.
#pragma once
#pragma GCC poison setupterm newterm initscr cur_term tigetstr tigetflag tigetnum tparm tputs putp
#pragma GCC poison tcgetattr tcsetattr
