#include "platform/png_image.h"

#include <png.h>

#include <string>

namespace vantorel {

namespace {

struct PngErrors {
    std::string message;
};

// libpng reports errors through this hook and expects it not to return; it jumps
// back to the setjmp in writeImage. Only C frames lie between the two.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    static_cast<PngErrors*>(png_get_error_ptr(png))->message = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// libpng hands the encoded bytes here.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

void noFlush(png_structp) {}

bool writeImage(std::string& bytes, const Framebuffer& fb, const Palette& colours, PngErrors& errors) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
    if (!png) {
        errors.message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        errors.message = "out of memory";
        return false;
    }
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i].red = static_cast<png_byte>(colours[i] >> 16);
        palette[i].green = static_cast<png_byte>(colours[i] >> 8);
        palette[i].blue = static_cast<png_byte>(colours[i]);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, appendBytes, noFlush);
    png_set_IHDR(png, info, screenWidth, screenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    // The screen holds one palette index a byte, row after row: exactly a PNG row.
    for (int y = 0; y < screenHeight; ++y) png_write_row(png, fb.data() + y * screenWidth);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<std::string> encodePng(const Framebuffer& fb, const Palette& palette) {
    std::string bytes;
    PngErrors errors;
    if (!writeImage(bytes, fb, palette, errors)) return failure(errors.message);
    return bytes;
}

}  // namespace vantorel
