#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The outside MP3 encoder program, run on a finished 16-bit WAV file. The
// program is started with an argument list (never through a shell), and an
// encode counts only when the program ended with code 0 and left a file.
class LameMp3Encoder
{
public:
    explicit LameMp3Encoder (juce::File program) : encoder (std::move (program)) {}

    // VBR levels 0 (best) to 9, then the CBR rates 32 to 320 kbit/s, in the
    // order and with the names the export's quality option indexes.
    static juce::StringArray getQualityOptions();

    // The option "<kbps> Kb/s CBR" for a bit rate in bits per second, kbps
    // clamped to 32..320; 0 (the first option) when no such rate is offered.
    static int qualityOptionForBitRate (int bitsPerSecond);

    // MPEG audio knows nine sample rates; the encoder would resample any other.
    static bool canHoldSampleRate (double rate) noexcept;

    // The program and its arguments for one encode.
    juce::StringArray arguments (const juce::File& wav, const juce::File& mp3, int qualityOption, double rate) const;

    // Encodes `wav` into `mp3` (replaced). Blocks until the program ends or
    // `timeoutMs` passes (then it is stopped). On failure `mp3` is deleted.
    bool encode (const juce::File& wav, const juce::File& mp3, int qualityOption, double rate, int timeoutMs,
                 juce::String& error) const;

private:
    juce::File encoder;
};
} // namespace Virodad
