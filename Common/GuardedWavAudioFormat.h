#pragma once

// JUCE's WAV format with the metadata text it cannot read taken out of its
// way: an "iXML" or "axml" chunk that is not well-formed UTF-8, or XML its
// parser cannot finish, reaches JUCE's reader as a padding chunk, so the
// audio around it is read as usual. A file with such a chunk is logged once
// per run. Any thread; every reader made owns its stream.

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad
{
class GuardedWavAudioFormat : public juce::WavAudioFormat
{
public:
    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;
};
} // namespace Virodad
