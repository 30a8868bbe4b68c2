// emscripten 3.1.6 declares getrandom but its library has none: the browser build gets
// one from getentropy, which emscripten takes from the browser's (or node's) crypto.

// clang-format off
#include <unistd.h>  // before sys/random.h, whose emscripten form needs size_t

#include <sys/random.h>
// clang-format on

#include <algorithm>
#include <cstddef>

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const std::size_t part = std::min<std::size_t>(length - done, 256);  // getentropy's limit
        if (getentropy(bytes + done, part) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += part;
    }
    return static_cast<ssize_t>(done);
}
