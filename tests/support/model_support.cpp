#include "support/model_support.h"

namespace vantorel {

void PrintTo(const Body& b, std::ostream* out) {
    *out << "{x " << b.x << ", y " << b.y << ", speed " << b.speed << ", heading " << b.heading << ", radius "
         << b.radius << ", mass " << b.mass << '}';
}

void PrintTo(const ViewBox& v, std::ostream* out) {
    *out << "{left " << v.boxLeft << ", right " << v.boxRight << ", top " << v.boxTop << ", bottom " << v.boxBottom
         << ", shift " << v.shiftX << ' ' << v.shiftY << '}';
}

}  // namespace vantorel

