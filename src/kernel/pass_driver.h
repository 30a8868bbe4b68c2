#pragma once
// Runs gravity passes a block of bodies at a time, one body per lane of V: the partners
// j run one after another, and every lane carries its own body's motion from pair to
// pair. Lanes whose body is its own partner, whose body is not to be moved, or whose
// partner is not finite keep their motion through that pair.
//
// Everything here is a member of PassDriver<V>, so that the files compiled with other
// instruction sets (kernel/pair_kernel.h says why) share no compiled code.

#include <cstddef>

#include "kernel/gravity_pass.h"
#include "kernel/pair_kernel.h"

namespace vantorel::kernel {

template <class V>
struct PassDriver {
    using Traits = lanes::LaneTraits<V>;
    using Mask = typename Traits::Mask;
    using F = typename Traits::Float;
    static constexpr std::size_t width = Traits::width;

    static bool finite(float v) { return v - v == 0.0f; }

    static void run(const PassSystem& system, const PassTask* tasks, std::size_t count, PassResult* results) {
        for (std::size_t first = 0; first < count; first += width) {
            const std::size_t used = count - first < width ? count - first : width;
            block(system, tasks + first, used, results + first);
        }
    }

    // Lanes past `used` repeat the last task; their results are not stored.
    static void block(const PassSystem& system, const PassTask* task, std::size_t used, PassResult* result) {
        alignas(32) double speed[width], heading[width], body[width], moves[width];
        alignas(16) float xi[width], yi[width];
        const PassPositions* at[width];
        bool shared = true;
        bool anyMoves = false;
        for (std::size_t l = 0; l < width; ++l) {
            const PassTask& t = task[l < used ? l : used - 1];
            at[l] = t.positions;
            shared = shared && at[l]->x == at[0]->x && at[l]->y == at[0]->y;
            const std::size_t b = t.body;
            const bool inWalk = b >= 1 && b <= system.bound;
            const bool move = inWalk && finite(t.positions->x[b - 1]) && finite(t.positions->y[b - 1]);
            xi[l] = move ? t.positions->x[b - 1] : 0.0f;
            yi[l] = move ? t.positions->y[b - 1] : 0.0f;
            speed[l] = t.speed;
            heading[l] = t.heading;
            body[l] = static_cast<double>(b);
            moves[l] = move ? 1.0 : 0.0;
            anyMoves = anyMoves || (move && l < used);
        }
        Motion<V> m{Traits::load(speed), Traits::load(heading)};
        if (anyMoves) {
            const F x = Traits::loadFloats(xi), y = Traits::loadFloats(yi);
            const V self = Traits::load(body);
            const Mask still = !(Traits::load(moves) == V(1.0));
            if (shared) {
                m = partnersShared(system, *at[0], x, y, self, still, m);
            } else {
                m = partnersPerLane(system, at, x, y, self, still, m);
            }
        }
        Traits::store(m.speed, speed);
        Traits::store(m.heading, heading);
        for (std::size_t l = 0; l < used; ++l) {
            result[l].speed = static_cast<float>(speed[l]);
            result[l].heading = static_cast<float>(heading[l]);
        }
    }

    static Motion<V> keepWhere(Mask keep, Motion<V> old, Motion<V> bent) {
        using lanes::select;
        return {select(keep, old.speed, bent.speed), select(keep, old.heading, bent.heading)};
    }

    // Every lane sees the same positions: each partner is one broadcast.
    static Motion<V> partnersShared(const PassSystem& system, const PassPositions& at, F x, F y, V self, Mask still,
                                    Motion<V> m) {
        const Constants& c = system.constants;
        for (std::size_t j = 1; j <= system.bound; ++j) {
            const float xj = at.x[j - 1], yj = at.y[j - 1], mj = system.mass[j - 1];
            if (!finite(xj) || !finite(yj) || !finite(mj)) continue;
            const Motion<V> bent = addPull(c, x, y, F(xj), F(yj), V(mj), m);
            m = keepWhere(still | (self == V(static_cast<double>(j))), m, bent);
        }
        return m;
    }

    // Lanes see different positions (bodies on both sides of a view shift).
    static Motion<V> partnersPerLane(const PassSystem& system, const PassPositions* const* at, F x, F y, V self,
                                     Mask still, Motion<V> m) {
        const Constants& c = system.constants;
        alignas(32) double partnerFinite[width];
        alignas(16) float xj[width], yj[width];
        for (std::size_t j = 1; j <= system.bound; ++j) {
            const float mj = system.mass[j - 1];
            if (!finite(mj)) continue;
            for (std::size_t l = 0; l < width; ++l) {
                const float px = at[l]->x[j - 1], py = at[l]->y[j - 1];
                const bool ok = finite(px) && finite(py);
                xj[l] = ok ? px : 0.0f;
                yj[l] = ok ? py : 0.0f;
                partnerFinite[l] = ok ? 1.0 : 0.0;
            }
            const Motion<V> bent = addPull(c, x, y, Traits::loadFloats(xj), Traits::loadFloats(yj), V(mj), m);
            const Mask skip = !(Traits::load(partnerFinite) == V(1.0));
            m = keepWhere(still | skip | (self == V(static_cast<double>(j))), m, bent);
        }
        return m;
    }
};

// Velocity targets a lane width at a time; the last block repeats its last body.
template <class V>
struct TargetDriver {
    using Traits = lanes::LaneTraits<V>;
    using F = typename Traits::Float;
    static constexpr std::size_t width = Traits::width;

    static void run(const Constants& c, const TargetJob& job, std::size_t count) {
        using lanes::widen;
        for (std::size_t first = 0; first < count; first += width) {
            const std::size_t used = count - first < width ? count - first : width;
            alignas(16) float x[width], y[width], speed[width], heading[width], tx[width], ty[width];
            for (std::size_t l = 0; l < width; ++l) {
                const std::size_t k = first + (l < used ? l : used - 1);
                x[l] = job.x[k], y[l] = job.y[k], speed[l] = job.speed[k], heading[l] = job.heading[k];
            }
            const Target<V> t =
                polarTarget(c, Traits::loadFloats(x), Traits::loadFloats(y),
                            toRadians(c, widen(Traits::loadFloats(heading))), widen(Traits::loadFloats(speed)));
            Traits::storeFloats(t.x, tx);
            Traits::storeFloats(t.y, ty);
            for (std::size_t l = 0; l < used; ++l) job.targetX[first + l] = tx[l], job.targetY[first + l] = ty[l];
        }
    }
};

// The kernel's sin, cos and atan over arrays, a lane width at a time; the last block's
// unused lanes take 0.
template <class V>
struct MathDriver {
    using Traits = lanes::LaneTraits<V>;
    static constexpr std::size_t width = Traits::width;

    static void sinCos(const double* x, std::size_t count, double* sin, double* cos) {
        using lanes::sinCos;
        for (std::size_t first = 0; first < count; first += width) {
            const std::size_t used = count - first < width ? count - first : width;
            alignas(64) double in[width] = {}, s[width], c[width];
            for (std::size_t l = 0; l < used; ++l) in[l] = x[first + l];
            const lanes::SinCos<V> r = sinCos(Traits::load(in));
            Traits::store(r.sin, s);
            Traits::store(r.cos, c);
            for (std::size_t l = 0; l < used; ++l) sin[first + l] = s[l], cos[first + l] = c[l];
        }
    }

    static void atan(const double* x, std::size_t count, double* out) {
        using lanes::atan;
        for (std::size_t first = 0; first < count; first += width) {
            const std::size_t used = count - first < width ? count - first : width;
            alignas(64) double in[width] = {}, a[width];
            for (std::size_t l = 0; l < used; ++l) in[l] = x[first + l];
            Traits::store(atan(Traits::load(in)), a);
            for (std::size_t l = 0; l < used; ++l) out[first + l] = a[l];
        }
    }
};

}  // namespace vantorel::kernel
