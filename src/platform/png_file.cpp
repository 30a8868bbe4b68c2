#include <cerrno>

#include "platform/files.h"
#include "platform/output_file.h"
#include "platform/png_image.h"

namespace vantorel {

Result<> writePng(FileLayer& layer, const Framebuffer& fb, const std::string& path) {
    OutputFile out(layer);
    if (!out.open(path)) return failure("cannot create " + path + ": " + out.reason());
    const Result<std::string> png = encodePng(fb);
    if (png.ok) out.stream().write(png.value.data(), static_cast<std::streamsize>(png.value.size()));
    if (!out.close() || !png.ok) {
        layer.unlink(path);
        return failure("cannot write " + path + ": " + (png.ok ? out.reason() : png.reason));
    }
    return Done{};
}

}  // namespace vantorel
