/*
 * Reports a failed check on stderr, then aborts; the flush comes first because abort need not
 * flush streams.
 */
#include "platform/check.h"

#include <cstdio>
#include <cstdlib>

namespace vantorel {

void checkFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "vantorel: internal error: %s failed at %s:%d\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace vantorel
