#include "Common/AudioFormats.h"

#include "Common/Mp3AudioFormat.h"

namespace Virodad
{
void registerAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new Mp3AudioFormat(), false);
}
} // namespace Virodad
