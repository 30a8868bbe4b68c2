/*
 * Encodes the whole screen in memory before the file layer is touched, so a failed encoding leaves
 * whatever stood at the path as it was.
 */
#include "platform/files.h"
#include "platform/png_image.h"

namespace vantorel {

Result<> writePng(FileLayer& layer, const Framebuffer& fb, const std::string& path, const Palette& palette) {
    const Result<std::string> png = encodePng(fb, palette);
    const Result<> written = png.ok ? replaceFile(layer, path, png.value) : Result<>(failure(png.reason));
    if (!written.ok) return failure("cannot write " + path + ": " + written.reason);
    return Done{};
}

}  // namespace vantorel
