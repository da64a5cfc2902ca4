/*
 * Fills a format manager with the program's readable audio formats, marking the guarded WAV one as
 * the default.
 */
#include "Common/AudioFormats.h"

#include "Common/GuardedWavAudioFormat.h"
#include "Common/Mp3AudioFormat.h"

namespace Virodad
{
void registerAudioFormats (juce::AudioFormatManager& formats)
{
    // The manager takes ownership of each format object, so nothing is deleted here.
    formats.registerFormat (new GuardedWavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new Mp3AudioFormat(), false);
}
} // namespace Virodad
