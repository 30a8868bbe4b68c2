#pragma once
// The benchmarks' systems: a model with the start-up settings holding n bodies, body k
// (1 to n) made by bodyOf(k), made as New makes a table.

#include <cstddef>

#include "model/model.h"

namespace vantorel::bench {

template <class BodyOf>
Model systemOf(std::size_t n, BodyOf bodyOf) {
    Model model;
    model.setStartValues();
    model.bodyCount = static_cast<float>(n);
    model.create();
    for (std::size_t k = 1; k <= n; ++k) model.bodies.setBody(k, bodyOf(k));
    return model;
}

}  // namespace vantorel::bench
