// kit/system.hpp on Windows: the C runtime's descriptors (_read, _write, _lseeki64), and the
// Windows API where the runtime has nothing (a pipe's end, a file's identity, the console).
#include "system.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "system_platform.hpp"

namespace kit::os {

using platform::max_chunk;

std::int64_t platform::write_some(int fd, const char* p, std::size_t size)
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

bool reads_console(int fd)
{
    DWORD mode;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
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

}  // namespace kit::os
