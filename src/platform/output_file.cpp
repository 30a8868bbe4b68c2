/*
 * Buffers stream output in memory and drains it through the file layer when the buffer fills, on a
 * flush and at close. An empty reason means success so far: the first failure sets it, and later
 * writes are then dropped until another start resets the state.
 */
#include "platform/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vantorel {

OutputFile::OutputFile(FileLayer& layer) : buffer_(layer), stream_(&buffer_) {}

OutputFile::~OutputFile() { close(); }

bool OutputFile::open(const std::string& path) { return start(path, false); }

bool OutputFile::create(const std::string& path) { return start(path, true); }

bool OutputFile::start(const std::string& path, bool fresh) {
    // Comes before the resets, so that a failure while closing the previous file is not reported
    // against the new one.
    close();
    buffer_.reason.clear();
    buffer_.error = 0;
    stream_.clear();
    if (path.empty()) {
        buffer_.reason = "No file name given";
        buffer_.error = ENOENT;
        return false;
    }
    buffer_.written = 0;
    buffer_.fd = fresh ? buffer_.layer.createNew(path) : buffer_.layer.createOutput(path);
    if (buffer_.fd < 0) {
        buffer_.fail(errno);
        return false;
    }
    buffer_.start();
    return true;
}

bool OutputFile::close() {
    // Closing again repeats the earlier verdict, and a failed open also gives false here.
    if (buffer_.fd < 0) return buffer_.reason.empty();
    buffer_.drain();
    if (buffer_.layer.close(buffer_.fd) != 0 && buffer_.reason.empty()) buffer_.fail(errno);
    buffer_.fd = -1;
    // Without a put area the next character goes to overflow, which refuses it because fd is
    // negative.
    buffer_.stop();
    return buffer_.reason.empty();
}

bool OutputFile::removed() const {
    struct stat info {};
    return buffer_.fd >= 0 && buffer_.layer.fileStatus(buffer_.fd, info) == 0 && info.st_nlink == 0;
}

// Writes the buffered bytes. After a failure nothing more is written, and the bytes
// are dropped so that the stream can go on without growing.
bool OutputFile::Buffer::drain() {
    const char* at = pbase();
    const char* const end = pptr();
    while (reason.empty() && at < end) {
        const ssize_t n = layer.write(fd, at, static_cast<std::size_t>(end - at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(errno);
        } else if (n == 0) {
            // A write that takes nothing sets no errno and would loop forever, so it counts as a
            // full disk.
            fail(ENOSPC);
        } else {
            at += n;
            written += static_cast<std::uint64_t>(n);
        }
    }
    start();
    return reason.empty();
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
    if (fd < 0) return traits_type::eof();
    drain();
    // An eof argument asks for a drain alone; a real character goes into the space just freed.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return reason.empty() ? traits_type::not_eof(c) : traits_type::eof();
}

int OutputFile::Buffer::sync() { return fd >= 0 && drain() ? 0 : -1; }

}  // namespace vantorel
