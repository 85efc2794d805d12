// The part of kit/system.hpp that is the same on every platform: errno values in words, and
// the loop of a whole write over the platform's single writes (system_platform.hpp).
#include "system.hpp"

#include <cerrno>
#include <string>

#include "system_platform.hpp"

namespace kit::os {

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

bool write_all(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const std::int64_t n = platform::write_some(fd, p, size < platform::max_chunk ? size : platform::max_chunk);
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
