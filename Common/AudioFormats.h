#pragma once

// The audio file formats the program reads, registered in one place: WAV
// (the default, through `GuardedWavAudioFormat`), AIFF, FLAC and Ogg Vorbis
// from JUCE, MP3 through `Mp3AudioFormat`. Any thread (each caller owns its manager).

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad
{
void registerAudioFormats (juce::AudioFormatManager& formats);
} // namespace Virodad
