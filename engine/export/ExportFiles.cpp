/*
 * Reopens the file and compares its length with the expected count; if no reader can be made, the
 * answer is false.
 */
#include "engine/export/ExportFiles.h"

#include <memory>

namespace Virodad
{
bool fileHoldsSamples (juce::AudioFormat& format, const juce::File& file, int64_t samples)
{
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    return reader != nullptr && reader->lengthInSamples == samples;
}
} // namespace Virodad
