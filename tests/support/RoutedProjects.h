#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Project files written the way a user's older or hand-edited project may
// look: track ids the program would never pick itself (large, sparse, in
// reverse order, a bus first), each audio track playing one clip of a
// constant 0.5 sample, so every level in the mix is a plain product of gains.
namespace VirodadTest::RoutedProjects
{
constexpr double rate = 44100.0;
constexpr float sampleLevel = 0.5f;

struct TrackFile
{
    juce::int64 trackId = 0;
    int type = 1; // 1 audio, 3 bus, 0 instrument
    float volume = 1.0f;
    float pan = 0.0f;
    bool mute = false;
    bool solo = false;
    std::vector<juce::int64> targets{0};
    std::vector<float> levels{1.0f};
    bool plays = true;           // an audio track with the constant clip
    juce::String extra;          // more members, as JSON text starting with a comma
};

// 2 s of the constant level, mono, beside the project as "level.wav".
inline void writeLevelSample (const juce::File& folder)
{
    juce::AudioBuffer<float> level (1, (int)(2 * rate));
    for (int i = 0; i < level.getNumSamples(); ++i)
        level.setSample (0, i, sampleLevel);
    juce::WavAudioFormat wav;
    const auto file = folder.getChildFile ("level.wav");
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 1, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (level, 0, level.getNumSamples());
}

inline juce::String idList (const std::vector<juce::int64>& ids)
{
    juce::StringArray parts;
    for (const auto id : ids)
        parts.add (juce::String (id));
    return "[" + parts.joinIntoString (", ") + "]";
}

inline juce::String levelList (const std::vector<float>& levels)
{
    juce::StringArray parts;
    for (const auto l : levels)
        parts.add (juce::String (l));
    return "[" + parts.joinIntoString (", ") + "]";
}

// One bar at 120 BPM; clip ids count down from 900 so they follow no track order.
inline juce::String projectJson (const std::vector<TrackFile>& tracks)
{
    juce::StringArray trackTexts, contentTexts;
    juce::int64 clipId = 900;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& t = tracks[i];
        juce::String clip;
        if (t.plays)
        {
            clip = juce::String (clipId);
            contentTexts.add (R"({"id": )" + clip + R"(, "trackIndex": )" + juce::String ((int)i)
                              + R"(, "type": 1, "name": "Level", "startBeat": 0.0, "lengthBeats": 4.0,)"
                                R"( "lengthIsManual": true, "sampleFilePath": "project:level.wav", "sampleRate": 44100.0})");
            --clipId;
        }
        trackTexts.add (R"({"trackId": )" + juce::String (t.trackId) + R"(, "index": )" + juce::String ((int)i)
                        + R"(, "type": )" + juce::String (t.type) + R"(, "name": "T)" + juce::String (t.trackId)
                        + R"(", "volume": )" + juce::String (t.volume) + R"(, "pan": )" + juce::String (t.pan)
                        + R"(, "mute": )" + (t.mute ? "true" : "false") + R"(, "solo": )" + (t.solo ? "true" : "false")
                        + R"(, "effectOutputBusTargets": )" + idList (t.targets)
                        + R"(, "effectOutputBusSendLevels": )" + levelList (t.levels) + R"(, "contentIds": [)" + clip
                        + "]" + t.extra + "}");
    }
    return R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0}, "tracks": [)"
           + trackTexts.joinIntoString (",\n") + R"(], "contents": [)" + contentTexts.joinIntoString (",\n") + "]}";
}

// The mean of each channel over the middle of the clip, away from every ramp.
struct Levels
{
    float left = 0.0f;
    float right = 0.0f;
};

inline Levels middleLevels (const juce::AudioBuffer<float>& audio, int from, int count)
{
    Levels l;
    if (audio.getNumChannels() < 2 || from + count > audio.getNumSamples() || count <= 0)
        return {-1.0f, -1.0f};
    for (int i = from; i < from + count; ++i)
    {
        l.left += audio.getSample (0, i);
        l.right += audio.getSample (1, i);
    }
    l.left /= (float)count;
    l.right /= (float)count;
    return l;
}
} // namespace VirodadTest::RoutedProjects
