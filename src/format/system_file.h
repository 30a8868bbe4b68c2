#pragma once
// The system file: line 1 holds the body count and the recommended scale, then one
// line per body with x, y, speed, heading, radius and mass, every number in its
// display form followed by one space, in 14-column zones, lines ended by CR LF.
// The reader takes a LF alone as a line end too, so files from Linux editors load.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/model.h"
#include "platform/files.h"
#include "platform/result.h"

namespace vantorel {

// What a file is written from: the count, the scale, and body k (from 0) for each k
// below walkLength(bodyCount).
struct SystemToWrite {
    float bodyCount = 0;
    float recommendedScale = 0;
    std::function<Body(std::size_t)> body;
};

// The model's bodies as they stand; a body the table does not hold is all zeros.
SystemToWrite systemAsStored(const Model& model);

// Writes the file line by line into `sink`; false as soon as a put fails.
bool writeSystemFile(const SystemToWrite& system, ByteSink& sink);

// The whole file for the bodies 1..bodyCount of the model, as bytes.
std::string systemFileText(const Model& model);

// The fewest significant digits that read back as `value` exactly, in the fixed form
// unless the scientific one ("1e+28") is shorter, a whole number written exactly: the
// text std::to_chars writes, made by hand for a C++ library without to_chars for
// floats (the browser build's). Finite values only.
std::string shortestFloatForm(float value);

// A body value that has no form in the file (NaN or infinite), named for the user,
// e.g. "Object 3 has no valid mass"; nothing when every value can be written.
std::optional<std::string> unwritableValue(const SystemToWrite& system);
std::optional<std::string> unwritableValue(const Model& model);

// Where the reader takes its bytes from. next() returns 0-255, or -1 at the end.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int next() = 0;
};

class StringByteSource final : public ByteSource {
public:
    explicit StringByteSource(std::string_view bytes) : bytes_(bytes) {}
    int next() override { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// The most bytes one field may take, with the spaces and the separator around it;
// beyond it the file is refused ("Field longer than 10000000 bytes"), so an endless
// stream of zero bytes or spaces ends.
constexpr std::size_t maxFieldBytes = 10'000'000;

struct LoadedSystem {
    float bodyCount = 0;
    float recommendedScale = 0;
    BodyTable bodies;  // length walkLength(bodyCount)
};

// Reads the count, the scale and the bodies' fields; the reason of a failure names
// the field, e.g. "Number too large in field 7". Storage grows with what the
// file actually holds, so a short file claiming a huge count costs little memory.
Result<LoadedSystem> readSystemFile(ByteSource& source);

}  // namespace vantorel
