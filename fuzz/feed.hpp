// Fuzz input for a reader: the bytes come through a pipe in chunks of a size the input
// chooses, so that every block boundary the reader can meet is met.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>

class Feed {
public:
    Feed(const std::uint8_t* data, std::size_t size, std::size_t chunk)
    {
        int fds[2];
        if (pipe(fds) != 0)
            __builtin_trap();
        fd_ = fds[0];
        writer_ = std::thread([=] {
            for (std::size_t at = 0; at < size; at += chunk)
                if (write(fds[1], data + at, std::min(chunk, size - at)) < 0)
                    break;
            close(fds[1]);
        });
    }
    ~Feed()
    {
        close(fd_);  // a writer still blocked gets EPIPE
        writer_.join();
    }
    int fd() const { return fd_; }

private:
    int fd_;
    std::thread writer_;
};
