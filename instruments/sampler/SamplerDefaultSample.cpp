/*
 * Fetches the default sample's bytes from the embedded resources by name.
 */
#include "instruments/sampler/SamplerDefaultSample.h"

#include "resources/BinaryData.h"

const char* getSamplerDefaultSampleBytes (int& size)
{
    return BinaryData::getBinaryResource ("sampler_wav", size);
}
