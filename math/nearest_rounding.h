#pragma once
// Drawing runs under round-to-nearest, whatever the tick set. The simulation
// rounds toward minus infinity; a software rasteriser converts colours and
// coordinates with the caller's rounding mode, so under the tick's mode the
// picture comes out a level darker here and there. Restores the caller's mode.
#include <cfenv>

class NearestRounding {
 public:
  NearestRounding() : saved_(std::fegetround()) {
    if (saved_ != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  }
  ~NearestRounding() {
    if (saved_ != FE_TONEAREST) std::fesetround(saved_);
  }
  NearestRounding(const NearestRounding&) = delete;
  NearestRounding& operator=(const NearestRounding&) = delete;

 private:
  int saved_;
};
