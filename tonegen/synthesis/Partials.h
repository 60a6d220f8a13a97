#pragma once
// The level rules: which partial tones a tone's parameters make.

#include "ToneParameters.h"

namespace tonegen {

// Partial index of a tone (0 the main tone, 1..8 the AM levels). The main tone takes what the
// level amplitudes leave of 100; levels above a total of 100 are scaled down. A level frequency
// is a factor of the main frequency (then clamped to 20..20000 Hz) while AMUseMultiplier is
// set, else Hz cut to a signed 16-bit integer. Throws platform::EInvalidOp when the level
// frequency (or its product) is not finite or has no 64-bit integer form.
Partial MakePartial(const ToneParameters& tone, int index);

} // namespace tonegen
