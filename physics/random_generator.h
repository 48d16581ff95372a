#pragma once
// The universal random number generator of Marsaglia, Zaman and Tsang
// (RANMAR): 97 lagged values and a carry, 32-bit float state. Every value is
// a multiple of 2^-24, so the float arithmetic is exact in any rounding mode.

struct RandomGenerator {
  float u[97];  // lagged values u[1..97] of the publication, at 0..96
  float c;      // carry
  float cd;     // carry decrement, 7654321/16777216
  float cm;     // carry modulus, 16777213/16777216
  int i97;      // lag indices, 1-based as published
  int j97;

  // Published initialisation; seeds outside 0..31328 and 0..30081 become (1231, 7354).
  constexpr RandomGenerator(int ij, int kl) : u{}, c(0), cd(0), cm(0), i97(0), j97(0) { seed(ij, kl); }

  constexpr void seed(int ij, int kl) {
    if (ij < 0 || ij > 31328 || kl < 0 || kl > 30081) {
      ij = 1231;
      kl = 7354;
    }
    int i = (ij / 177) % 177 + 2;
    int j = ij % 177 + 2;
    int k = (kl / 169) % 178 + 1;
    int l = kl % 169;
    for (int ii = 0; ii < 97; ii++) {
      float s = 0.0f, t = 0.5f;
      for (int jj = 0; jj < 24; jj++) {
        int m = (((i * j) % 179) * k) % 179;
        i = j;
        j = k;
        k = m;
        l = (53 * l + 1) % 169;
        if ((l * m) % 64 >= 32) s += t;
        t *= 0.5f;
      }
      u[ii] = s;
    }
    c = 362436.0f / 16777216.0f;
    cd = 7654321.0f / 16777216.0f;
    cm = 16777213.0f / 16777216.0f;
    i97 = 97;
    j97 = 33;
  }

  // The next value in [0, 1).
  float next() {
    float uni = u[i97 - 1] - u[j97 - 1];
    if (uni < 0.0f) uni += 1.0f;
    u[i97 - 1] = uni;
    i97 -= 1;
    if (i97 == 0) i97 = 97;
    j97 -= 1;
    if (j97 == 0) j97 = 97;
    c -= cd;
    if (c < 0.0f) c += cm;
    uni -= c;
    if (uni < 0.0f) uni += 1.0f;
    return uni;
  }
};
