// 64-bit file offsets (off_t, lseek, fstat) where long has 32 bits, as on 32-bit Linux: an
// input file may be larger than 4 GiB. Before any header, which fixes it for the C library.
#define _FILE_OFFSET_BITS 64

#include "system.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__wasi__)
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#endif

namespace kit::os {

namespace {
// One system call moves at most this much, which every platform accepts.
constexpr std::size_t max_chunk = 1u << 30;
}  // namespace

#ifdef _WIN32

namespace {
// One write of at most max_chunk bytes: the count, or -1 with errno set.
std::int64_t write_some(int fd, const char* p, std::size_t size)
{
    for (;;) {
        const int n = _write(fd, p, static_cast<unsigned>(size));
        if (n >= 0)
            return n;
        // The C runtime has no errno for a pipe whose reader has gone: it is EPIPE, as on
        // POSIX systems.
        if (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE || _doserrno == ERROR_PIPE_NOT_CONNECTED)
            errno = EPIPE;
        if (errno != EINTR)
            return -1;
    }
}
}  // namespace

void set_binary_streams()
{
    _setmode(standard_input, _O_BINARY);
    _setmode(standard_output, _O_BINARY);
    _setmode(standard_error, _O_BINARY);
}

bool is_terminal(int fd) { return _isatty(fd) != 0; }

bool is_regular_file(int fd)
{
    struct _stati64 s;
    return _fstati64(fd, &s) == 0 && (s.st_mode & _S_IFREG) != 0;
}

// Files, and pipes where the system can say so, are told apart by their volume and their
// identity on it; a handle whose identity cannot be had is taken to lead elsewhere. A console
// is never the same: its own line editing moves the cursor, and nothing here follows it.
bool same_destination(int fd, int other)
{
    FILE_ID_INFO a, b;
    const auto identify = [](int d, FILE_ID_INFO& id) {
        const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(d));
        return GetFileType(h) != FILE_TYPE_CHAR && GetFileInformationByHandleEx(h, FileIdInfo, &id, sizeof id);
    };
    return identify(fd, a) && identify(other, b) && a.VolumeSerialNumber == b.VolumeSerialNumber &&
           std::memcmp(&a.FileId, &b.FileId, sizeof a.FileId) == 0;
}

Echo echo_of(int) { return Echo::none; }

void catch_write_signals() {}
void end_by_caught_signal() {}

std::int64_t read_some(int fd, void* data, std::size_t size)
{
    const unsigned chunk = static_cast<unsigned>(size < max_chunk ? size : max_chunk);
    for (;;) {
        const int n = _read(fd, data, chunk);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool close(int fd) { return _close(fd) == 0; }

void seek_back(int fd, std::uint64_t count)
{
    if (count != 0 && count <= static_cast<std::uint64_t>(LLONG_MAX) && is_regular_file(fd))
        _lseeki64(fd, -static_cast<long long>(count), SEEK_CUR);
}

bool console_is_own()
{
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void wait_for_enter(std::string_view text)
{
    // The console itself, wherever the standard streams lead.
    const auto open_console = [](const wchar_t* name) {
        return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    const HANDLE out = open_console(L"CONOUT$");
    const HANDLE in = open_console(L"CONIN$");
    if (out != INVALID_HANDLE_VALUE && in != INVALID_HANDLE_VALUE) {
        // Keys pressed before the question are not its answer.
        FlushConsoleInputBuffer(in);
        CONSOLE_SCREEN_BUFFER_INFO screen;
        DWORD n;
        if (GetConsoleScreenBufferInfo(out, &screen) && screen.dwCursorPosition.X != 0)
            WriteConsoleA(out, "\r\n", 2, &n, nullptr);
        WriteConsoleA(out, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
        char typed[256];
        while (ReadConsoleA(in, typed, sizeof typed, &n, nullptr) && n != 0 && std::memchr(typed, '\n', n) == nullptr) {
        }
    }
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE)
        CloseHandle(in);
}

#else

namespace {
// Waits until a non-blocking descriptor can be read or written (`events`); false with errno
// set where even that fails.
bool wait_until_ready(int fd, short events)
{
    pollfd p{fd, events, 0};
    for (;;) {
        if (poll(&p, 1, -1) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Whether a read or write that failed (errno) is to be made again: it was interrupted, or the
// descriptor is non-blocking and is now ready for `events`.
bool try_again(int fd, short events) { return errno == EINTR || (would_block(errno) && wait_until_ready(fd, events)); }

// One write of at most max_chunk bytes: the count, or -1 with errno set.
std::int64_t write_some(int fd, const char* p, std::size_t size)
{
    for (;;) {
        const ssize_t n = write(fd, p, size);
        if (n >= 0 || !try_again(fd, POLLOUT))
            return n;
    }
}
}  // namespace

void set_binary_streams() {}

bool is_terminal(int fd) { return isatty(fd) != 0; }

bool is_regular_file(int fd)
{
    struct stat s;
    return fstat(fd, &s) == 0 && S_ISREG(s.st_mode);
}

bool same_destination(int fd, int other)
{
    struct stat a, b;
    if (fstat(fd, &a) != 0 || fstat(other, &b) != 0)
        return false;
    if (isatty(fd) == 0 || isatty(other) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#ifdef __wasi__
    // WASI tells a terminal by its file type alone: it has no terminal attributes, no device
    // number and no controlling terminal, so which terminal it is cannot be told, nor what
    // its echo shows. A terminal is taken to be another place than every other descriptor.
    return false;
#else
    // /dev/tty names the controlling terminal by a device of its own. tcgetsid() answers only
    // for the controlling terminal, by whichever name: where it answers for both, both are it.
    return a.st_rdev == b.st_rdev || (tcgetsid(fd) != -1 && tcgetsid(other) != -1);
#endif
}

#ifdef __wasi__
Echo echo_of(int)
{
    return Echo::none;
}

void catch_write_signals() {}
void end_by_caught_signal() {}
#else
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
#endif

std::int64_t read_some(int fd, void* data, std::size_t size)
{
    const std::size_t chunk = size < max_chunk ? size : max_chunk;
    for (;;) {
        const ssize_t n = read(fd, data, chunk);
#ifdef __wasi__
        // WASI grants a directory no right to read, and refuses for that reason (EBADF):
        // the reason in POSIX's words.
        if (n < 0 && errno == EBADF) {
            struct stat s;
            if (fstat(fd, &s) == 0 && S_ISDIR(s.st_mode))
                errno = EISDIR;
        }
#endif
        if (n >= 0 || !try_again(fd, POLLIN))
            return n;
    }
}

// After an interrupted close the descriptor is gone all the same (Linux, the BSDs), so it is
// not closed twice.
bool close(int fd) { return ::close(fd) == 0 || errno == EINTR; }

void seek_back(int fd, std::uint64_t count)
{
    struct stat s;
    if (count != 0 && count <= static_cast<std::uint64_t>(LLONG_MAX) && fstat(fd, &s) == 0 &&
        (S_ISREG(s.st_mode) || S_ISBLK(s.st_mode)))
        lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

#endif

std::string describe_errno(int error)
{
    switch (error) {
    case ENOSPC: return "na zarizeni neni misto";
    case EPIPE: return "roura je uzavrena";
    case EIO: return "chyba vstupu nebo vystupu";
    case EISDIR: return "je to adresar";
    case EBADF: return "neplatny popisovac souboru";
    case EACCES:
    case EPERM: return "pristup odepren";
    case EFBIG: return "soubor je prilis velky";
#ifdef EDQUOT
    case EDQUOT: return "prekrocena kvota";
#endif
    default: return "chyba cislo " + std::to_string(error);
    }
}

// The one loop of both platforms over their single writes.
bool write_all(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const std::int64_t n = write_some(fd, p, size < max_chunk ? size : max_chunk);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;  // nothing written and no reason given: it would never end
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace kit::os
