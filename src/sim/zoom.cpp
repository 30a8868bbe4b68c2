#include <cmath>

#include "sim/kernel.h"
#include "sim/kernel_detail.h"

namespace vantorel {

using detail::wide;

void rescaleAboutCentre(Model& model, float f) {
    BodyTable& b = model.bodies;
    const std::size_t n = detail::walkBound(model);
    // The same for every body. A negative f (the prompts refuse it) has no square
    // root: the speeds become NaN, nothing else goes wrong.
    const double speedFactor = std::pow(wide(f), 0.5);
    for (std::size_t k = 0; k < n; ++k) {
        float hx = static_cast<float>(wide(b.x[k]) - 320.0);
        float hy = static_cast<float>(wide(b.y[k]) - 240.0);
        hx = static_cast<float>(wide(hx) * f);
        hy = static_cast<float>(wide(hy) * f);
        b.x[k] = static_cast<float>(320.0 + hx);
        b.y[k] = static_cast<float>(240.0 + hy);
        b.radius[k] = static_cast<float>(wide(b.radius[k]) * f);
        b.speed[k] = static_cast<float>(speedFactor * b.speed[k]);
    }
}

}  // namespace vantorel
