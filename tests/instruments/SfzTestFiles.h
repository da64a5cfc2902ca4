/*
 * Owns one directory for the lifetime of an object and puts all generated files beneath it. Each
 * writer creates missing parent folders and replaces an earlier file of the same name, so a test
 * can nest paths or rewrite a sample freely. The sine and ramp writers only supply a generator;
 * the encoding happens in one place, writeAudio.
 */
#pragma once

// Generated SFZ fixtures: a temporary folder per fixture, SFZ texts and
// synthetic WAV and FLAC samples (sines of known pitch, clicks at known frames).

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>

namespace VirodadTest
{
// Share it by reference: a copy would point at the same directory, and whichever object is
// destroyed first deletes it for both.
class SfzFolder
{
public:
    // The time together with a random 64-bit number keeps test processes that run at the same
    // moment out of each other's folders.
    SfzFolder()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("virodad-sfz-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                   + juce::String (juce::Random::getSystemRandom().nextInt64())))
    {
        root.createDirectory();
    }
    ~SfzFolder() { root.deleteRecursively(); }

    juce::File file (const juce::String& relative) const { return root.getChildFile (relative); }

    juce::File writeText (const juce::String& relative, const juce::String& text) const
    {
        auto f = file (relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }

    juce::File writeBytes (const juce::String& relative, const void* data, size_t size) const
    {
        auto f = file (relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithData (data, size);
        return f;
    }

    // Writes frames from a generator (frame, channel) -> sample as 24-bit WAV or FLAC.
    juce::File writeAudio (const juce::String& relative, double sampleRate, int channels, int frames,
                           const std::function<float (int, int)>& generator) const
    {
        auto f = file (relative);
        f.getParentDirectory().createDirectory();
        // A JUCE file output stream appends to an existing file, so without this a rewritten
        // sample would land behind the old one.
        f.deleteFile();
        std::unique_ptr<juce::AudioFormat> format;
        if (f.hasFileExtension ("flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        juce::AudioBuffer<float> buffer (channels, frames);
        // The generator sees all frames of channel 0 before channel 1, which matters if it keeps
        // state between calls.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, generator (i, c));
        auto stream = f.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), sampleRate, (unsigned)channels, 24, {}, 0));
        if (writer != nullptr)
        {
            // The writer owns the stream only if it was created. Releasing it here avoids a double
            // delete, while on failure the unique_ptr still frees it.
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        }
        return f;
    }

    juce::File writeSine (const juce::String& relative, double sampleRate, double hz, int frames,
                          int channels = 1, float amplitude = 0.5f) const
    {
        return writeAudio (relative, sampleRate, channels, frames,
                           [=] (int i, int) { return amplitude * (float)std::sin (2.0 * M_PI * hz * i / sampleRate); });
    }

    // A ramp that makes every frame's value tell its index (exact in 24 bits).
    juce::File writeRamp (const juce::String& relative, double sampleRate, int frames, int channels = 2) const
    {
        // Frame 0 gives 1/8192 and frame 4095 gives 0.5; then the values repeat, so an index is
        // unique only within 4096 frames. Channel 1 is negated to tell the sides apart, and no
        // frame is zero.
        return writeAudio (relative, sampleRate, channels, frames,
                           [] (int i, int c) { return (float)((i % 4096) + 1) / 8192.0f * (c == 0 ? 1.0f : -1.0f); });
    }

    juce::File root;
};
} // namespace VirodadTest
