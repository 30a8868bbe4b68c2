#pragma once
// A file written as a std::ostream through the file layer, for the transcript and
// the state CSVs. The first failing call's reason is kept, so a full disk is told
// to the user rather than lost in a stream's error bit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/files.h"

namespace vantorel {

class OutputFile {
public:
    explicit OutputFile(FileLayer& layer);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file or empties an existing one. False, with reason(), on failure.
    bool open(const std::string& path);
    // Creates a new file, never one whose name is taken (error() is then EEXIST).
    bool create(const std::string& path);
    bool isOpen() const { return buffer_.fd >= 0; }
    std::ostream& stream() { return stream_; }

    // Writes what is buffered and closes the file. False, with reason(), when this
    // or any earlier write failed.
    bool close();
    const std::string& reason() const { return buffer_.reason; }
    // The bytes handed to the stream since the file was opened, written or not yet.
    std::uint64_t size() const { return buffer_.written + static_cast<std::uint64_t>(buffer_.buffered()); }
    // Whether the open file has lost its last name: it, or its folder, was deleted
    // while it was written (what is written from then on is lost).
    bool removed() const;
    // The errno of the first failure, 0 while there is none.
    int error() const { return buffer_.error; }

private:
    bool start(const std::string& path, bool fresh);

    struct Buffer final : std::streambuf {
        explicit Buffer(FileLayer& files) : layer(files) {}
        int_type overflow(int_type c) override;
        int sync() override;
        bool drain();
        void start() { setp(bytes.data(), bytes.data() + bytes.size()); }
        std::ptrdiff_t buffered() const { return pptr() - pbase(); }
        void stop() { setp(nullptr, nullptr); }

        FileLayer& layer;
        int fd = -1;
        std::uint64_t written = 0;  // bytes written to the file
        void fail(int e) {
            error = e;
            reason = std::strerror(e);
        }
        std::string reason;  // of the first failure
        int error = 0;
        std::array<char, 65536> bytes{};
    };

    Buffer buffer_;
    std::ostream stream_;
};

}  // namespace vantorel
