// Screenshots where libpng is not at hand (the browser and node builds): the same
// 640 x 480 PNG with the 16-colour palette. Its image data is deflated by the page's
// own deflate where the page has one (pako, bundled beside the page), else written in
// stored (uncompressed) deflate blocks. Any PNG reader shows the same pixels as from
// the libpng writer.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/png_image.h"

namespace vantorel {

namespace {

std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

std::uint32_t crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putBigEndian(out, crc32(typed));
}

// The zlib stream of `length` bytes deflated by the page's pako: its length (the bytes
// wait for pageDeflated), or -1 where there is no pako (node, a page without it).
// clang-format off
EM_JS(int, pageDeflate, (const char* bytes, int length), {
  var pako = typeof globalThis !== 'undefined' ? globalThis['pako'] : undefined;
  if (!pako || typeof pako['deflate'] !== 'function') return -1;
  try {
    Module['vantorelDeflated'] = pako['deflate'](HEAPU8.subarray(bytes, bytes + length), { level: 9 });
  } catch (e) {
    return -1;
  }
  return Module['vantorelDeflated'].length;
});
EM_JS(void, pageDeflated, (char* into), {
  HEAPU8.set(Module['vantorelDeflated'], into);
  Module['vantorelDeflated'] = null;
});
// clang-format on

// The rows in stored deflate blocks, as a zlib stream.
std::string storedZlib(const std::string& raw) {
    std::string zlib = {'\x78', '\x01'};
    constexpr std::size_t blockSize = 65535;
    for (std::size_t at = 0; at < raw.size(); at += blockSize) {
        const std::size_t n = std::min(blockSize, raw.size() - at);
        zlib.push_back(at + n == raw.size() ? '\x01' : '\x00');  // final block flag, type "stored"
        zlib.push_back(static_cast<char>(n & 0xFFu));
        zlib.push_back(static_cast<char>(n >> 8));
        zlib.push_back(static_cast<char>(~n & 0xFFu));
        zlib.push_back(static_cast<char>((~n >> 8) & 0xFFu));
        zlib.append(raw, at, n);
    }
    std::uint32_t a = 1, b = 0;  // Adler-32
    for (const char ch : raw) {
        a = (a + static_cast<unsigned char>(ch)) % 65521u;
        b = (b + a) % 65521u;
    }
    putBigEndian(zlib, (b << 16) | a);
    return zlib;
}

std::string zlibOf(const std::string& raw) {
    const int length = pageDeflate(raw.data(), static_cast<int>(raw.size()));
    if (length <= 0) return storedZlib(raw);
    std::string zlib(static_cast<std::size_t>(length), '\0');
    pageDeflated(zlib.data());
    return zlib;
}

std::string encode(const Framebuffer& fb, const Palette& colours) {
    // Rows of palette indices, each after filter byte 0 (none).
    std::string raw;
    raw.reserve(static_cast<std::size_t>(screenHeight) * (screenWidth + 1));
    for (int y = 0; y < screenHeight; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(fb.data() + y * screenWidth), screenWidth);
    }

    const std::string zlib = zlibOf(raw);

    std::string header;
    putBigEndian(header, screenWidth);
    putBigEndian(header, screenHeight);
    header += {'\x08', '\x03', '\x00', '\x00', '\x00'};  // 8 bits, palette, deflate, no filter choice, no interlace
    std::string palette;
    for (const std::uint32_t rgb : colours) {
        palette.push_back(static_cast<char>((rgb >> 16) & 0xFFu));
        palette.push_back(static_cast<char>((rgb >> 8) & 0xFFu));
        palette.push_back(static_cast<char>(rgb & 0xFFu));
    }

    std::string png = "\x89PNG\r\n\x1a\n";
    putChunk(png, "IHDR", header);
    putChunk(png, "PLTE", palette);
    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace

Result<std::string> encodePng(const Framebuffer& fb, const Palette& palette) { return encode(fb, palette); }

}  // namespace vantorel
