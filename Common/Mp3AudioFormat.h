#pragma once

// MP3 reading over the system's libmpg123 instead of JUCE's own decoder,
// which reads past its buffers on damaged files. A reader decodes to 32-bit
// float with the encoder's delay and padding removed (gapless), so its length
// is the length that was encoded. Read-only: MP3 files are written by the
// external encoder. A reader serves one thread at a time, as JUCE's do.

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad
{
class Mp3AudioFormat : public juce::AudioFormat
{
public:
    Mp3AudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    // Null for a stream that holds no decodable MPEG audio; the stream is
    // deleted then when asked to be.
    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;
    // Always null: there is no MP3 writer here.
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override;
    using juce::AudioFormat::createWriterFor;
};
} // namespace Virodad
