// GSM 6.10 in the WAVE layout: each 65-byte block holds two frames (33 and
// 32 bytes) of 160 samples, decoded by libgsm with its WAV49 option.
extern "C" {
#include <gsm.h>
}

#include "platform/audio.h"

bool gsmDecodeWav49(const uint8_t* blocks, int blockCount, int16_t* samples) {
  gsm decoder = gsm_create();
  if (decoder == nullptr) return false;
  int wav49 = 1;
  gsm_option(decoder, GSM_OPT_WAV49, &wav49);
  bool ok = true;
  for (int b = 0; b < blockCount && ok; ++b) {
    gsm_byte* block = const_cast<gsm_byte*>(blocks + static_cast<size_t>(b) * 65);
    gsm_signal* out = samples + static_cast<size_t>(b) * 320;
    ok = gsm_decode(decoder, block, out) == 0 && gsm_decode(decoder, block + 33, out + 160) == 0;
  }
  gsm_destroy(decoder);
  return ok;
}
