#pragma once
// The state CSV read by scripts and plotting tools: one row per body,
//   tick,scale,body,x,y,speed,heading,radius,mass
// floats with 9 significant digits (they read back exactly), nan, inf and -inf for
// values that are not finite.

#include <ostream>
#include <string>

#include "model/model.h"

namespace vantorel {

std::string csvNumber(float value);
void writeStateHeader(std::ostream& out);
void writeStateRows(const Model& model, std::ostream& out);

}  // namespace vantorel
