// kit/system.hpp on POSIX systems (Linux, the BSDs, macOS): terminals by their attributes and
// their controlling terminal, and the signals that a write raises; the descriptor calls are
// system_fd.cpp's, which WASI shares.

// 64-bit file offsets (off_t, lseek, fstat) where long has 32 bits, as on 32-bit Linux: an
// input file may be larger than 4 GiB. Before any header, which fixes it for the C library.
#define _FILE_OFFSET_BITS 64

#include "system.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "system_platform.hpp"

namespace kit::os {

// /dev/tty names the controlling terminal by a device of its own. tcgetsid() answers only for
// the controlling terminal, by whichever name: where it answers for both, both are it.
bool platform::same_terminal(int fd, int other, bool same_device)
{
    return same_device || (tcgetsid(fd) != -1 && tcgetsid(other) != -1);
}

Echo echo_of(int fd)
{
    termios t;
    if (tcgetattr(fd, &t) != 0)
        return Echo::none;
    const bool canonical = (t.c_lflag & ICANON) != 0;
    if ((t.c_lflag & ECHO) != 0) {
#ifdef ECHOCTL
        // Outside canonical mode a typed line feed (Ctrl+J) is echoed as every control
        // character is, as "^J" where ECHOCTL is set. Enter, made a line feed by ICRNL, is
        // still echoed as a line end, but a read returns both as the same byte and cannot tell
        // them apart: a line feed read is taken for the "^J".
        if (!canonical && (t.c_lflag & ECHOCTL) != 0)
            return Echo::all_but_line_ends;
#endif
        return Echo::all;
    }
    return (t.c_lflag & ECHONL) != 0 && canonical ? Echo::line_ends : Echo::none;
}

namespace {
// The signal that a write raised while it was caught (see catch_write_signals), or 0.
volatile std::sig_atomic_t caught_signal = 0;

// A write raises its signal in the program itself. One sent from elsewhere (`kill -PIPE`)
// means what it always meant, the end at once, and is not kept for a write to report.
void note_signal(int number, siginfo_t* info, void*)
{
    if (info->si_pid != getpid()) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    caught_signal = number;
}
}  // namespace

void catch_write_signals()
{
    constexpr int raised_by_writes[] = {SIGPIPE, SIGXFSZ};
    for (const int number : raised_by_writes) {
        struct sigaction now;
        if (sigaction(number, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL)
            continue;
        struct sigaction caught = {};
        caught.sa_sigaction = note_signal;
        sigemptyset(&caught.sa_mask);
        caught.sa_flags = SA_RESTART | SA_SIGINFO;
        sigaction(number, &caught, nullptr);
    }
}

void end_by_caught_signal()
{
    const int number = caught_signal;
    if (number == 0)
        return;
    std::signal(number, SIG_DFL);
    std::raise(number);
}

std::int64_t read_some(int fd, void* data, std::size_t size) { return platform::read_retried(fd, data, size); }

}  // namespace kit::os
