#pragma once

#include <cstddef>

// The sample a new sampler plays before the user loads one: the bytes of an
// audio file in a format the sampler reads, or nullptr when there is none.
// The fuzz build, which has no resource table, links a small stand-in.
const char* getSamplerDefaultSampleBytes (int& size);
