#include "os/ending_signal.h"

#include <csignal>

namespace os {
namespace {

// A signal handler's flag: the one place where this must be a global.
volatile std::sig_atomic_t g_ending_signal = 0;

}  // namespace

void NoteEndingSignal() noexcept { g_ending_signal = 1; }

bool EndingSignalNoted() noexcept { return g_ending_signal != 0; }

}  // namespace os
