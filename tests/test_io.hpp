// What the tests of the reader and the writer share: scratch files and pipes on every
// platform, input fed through either, a writer whose output is captured, and a writer and a
// reader with blocks of their own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#ifndef __wasi__
#include <thread>
#endif

#include "kit/failure.hpp"
#include "kit/input.hpp"
#include "kit/output.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace test_io {

#ifdef _WIN32
inline int fd_of(std::FILE* file)
{
    return _fileno(file);
}
inline int fd_close(int fd) { return _close(fd); }
inline long fd_write(int fd, const void* bytes, std::size_t n) { return _write(fd, bytes, static_cast<unsigned>(n)); }
inline long fd_read(int fd, void* bytes, std::size_t n) { return _read(fd, bytes, static_cast<unsigned>(n)); }
inline constexpr bool has_pipes = true;
inline int make_pipe(int fds[2]) { return _pipe(fds, 4096, _O_BINARY); }
// The C runtime's tmpfile() names its files by a count of its own, which test processes
// running side by side share: a name of this process's own, deleted when closed ("D").
inline std::FILE* scratch_file()
{
    static int count = 0;
    const std::string name = "kit_test_" + std::to_string(_getpid()) + "_" + std::to_string(count++) + ".tmp";
    return std::fopen(name.c_str(), "w+bD");
}
#else
inline int fd_of(std::FILE* file)
{
    return ::fileno(file);
}
inline int fd_close(int fd) { return ::close(fd); }
inline long fd_write(int fd, const void* bytes, std::size_t n) { return ::write(fd, bytes, n); }
inline long fd_read(int fd, void* bytes, std::size_t n) { return ::read(fd, bytes, n); }
#ifdef __wasi__
// WASI has no pipes, and wasi-libc no tmpfile(): scratch files are named files in /tmp, a
// fresh directory of this run's own that cmake/wasi-run.mjs gives the tests (WASI_RUN_SCRATCH),
// each removed as soon as it is open.
inline constexpr bool has_pipes = false;
inline std::FILE* scratch_file()
{
    static int count = 0;
    const std::string name = "/tmp/kit_test_" + std::to_string(count++);
    std::FILE* file = std::fopen(name.c_str(), "w+b");
    if (file == nullptr)
        ADD_FAILURE() << "no scratch file " << name << ": the tests need WASI_RUN_SCRATCH=1";
    else
        std::remove(name.c_str());
    return file;
}
#else
inline constexpr bool has_pipes = true;
inline int make_pipe(int fds[2]) { return ::pipe(fds); }
inline std::FILE* scratch_file() { return std::tmpfile(); }
#endif
#endif

// The chunk sizes that Input is fed by (0 for a file), less those that need a pipe where
// the system has none.
inline std::vector<std::size_t> feeds(std::initializer_list<std::size_t> chunks)
{
    std::vector<std::size_t> kept;
    for (std::size_t chunk : chunks)
        if (chunk == 0 || has_pipes)
            kept.push_back(chunk);
    return kept;
}

// Input for a reader: a temporary file, or a pipe fed in chunks of a given size by a
// second thread, so that every block boundary is crossed.
class Input {
public:
    explicit Input(const std::string& bytes, std::size_t chunk = 0)
    {
        if (chunk == 0) {
            file_ = scratch_file();
            std::fwrite(bytes.data(), 1, bytes.size(), file_);
            std::fflush(file_);
            std::rewind(file_);
            fd_ = fd_of(file_);
            return;
        }
#ifdef __wasi__
        ADD_FAILURE() << "no pipes here: the chunk sizes come through feeds()";
#else
        int fds[2];
        EXPECT_EQ(make_pipe(fds), 0);
        fd_ = fds[0];
        feeder_ = std::thread([bytes, chunk, w = fds[1]] {
            for (std::size_t at = 0; at < bytes.size(); at += chunk) {
                const std::size_t n = std::min(chunk, bytes.size() - at);
                if (fd_write(w, bytes.data() + at, n) != static_cast<long>(n))
                    break;
            }
            fd_close(w);
        });
#endif
    }
    ~Input()
    {
#ifndef __wasi__
        if (feeder_.joinable()) {
            // A reader that stopped early (a failed test) leaves the feeder waiting on a full
            // pipe: the rest is read here and dropped.
            char rest[4096];
            while (fd_read(fd_, rest, sizeof rest) > 0) {
            }
            feeder_.join();
        }
#endif
        if (file_ != nullptr)
            std::fclose(file_);
        else
            fd_close(fd_);
    }
    int fd() const { return fd_; }

private:
    std::FILE* file_ = nullptr;
    int fd_ = -1;
#ifndef __wasi__
    std::thread feeder_;
#endif
};

// A writer with a block of its own, on a descriptor, stopping the program as "test".
class OwnWriter {
public:
    explicit OwnWriter(int fd) : writer_(failure_, fd, *block_) {}
    kit::Writer& writer() { return writer_; }

private:
    kit::FailureReporter failure_{"test"};
    std::unique_ptr<kit::OutputBlock> block_ = std::make_unique<kit::OutputBlock>();
    kit::Writer writer_;
};

// A reader with a block of its own.
class OwnReader : private std::unique_ptr<kit::InputBlock>, public kit::Reader {
public:
    explicit OwnReader(int fd, kit::Hook before_wait = {})
        : std::unique_ptr<kit::InputBlock>(std::make_unique<kit::InputBlock>()), kit::Reader(fd, **this, before_wait)
    {
    }
};

// A writer's output, captured in a temporary file.
class Output {
public:
    Output() : file_(scratch_file()), own_(fd_of(file_)), writer_(own_.writer()) {}
    ~Output() { std::fclose(file_); }
    kit::Writer& writer() { return writer_; }
    // What has reached the file, without flushing the writer.
    long size_so_far()
    {
        std::fseek(file_, 0, SEEK_END);
        return std::ftell(file_);
    }
    std::string text()
    {
        writer_.flush();
        std::rewind(file_);
        std::string s;
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file_)) > 0;)
            s.append(block, n);
        return s;
    }

private:
    std::FILE* file_;
    OwnWriter own_;
    kit::Writer& writer_;
};

}  // namespace test_io
