/*
 * Keeps one shared RcParams; restoring assigns in place, so references stay valid.
 */
#include "rc.hpp"

namespace plot {

RcParams& rc() {
  static RcParams params;
  return params;
}

void rc_restore_defaults() { rc() = RcParams{}; }

}  // namespace plot
