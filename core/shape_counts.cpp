#include "core/shape_counts.h"

#include <array>

namespace shape_counts {

namespace {
constexpr std::array<int32_t, kMaxShapeLeaves + 1> kShapes = {
    0,    1,     1,     1,     2,      3,      6,      11,     23,     46,     98,
    207,  451,   983,   2179,  4850,   10905,  24631,  56011,  127912, 293547};
}  // namespace

int32_t T(int n) { return n >= 1 && n <= kMaxShapeLeaves ? kShapes[n] : 0; }

}  // namespace shape_counts
