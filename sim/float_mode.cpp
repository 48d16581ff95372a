#include "sim/float_mode.h"

#include <cfenv>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

void setSimulationFloatMode() {
  std::fesetround(FE_DOWNWARD);
#if defined(__x86_64__) || defined(__i386__)
  // The rounding mode alone is not the whole mode: a graphics driver may leave
  // denormals flushed to zero (FTZ, DAZ) on this thread, which changes results
  // near zero. Denormals on, every exception masked.
  _mm_setcsr((_mm_getcsr() & ~0x8040u) | 0x1F80u);
#endif
}
