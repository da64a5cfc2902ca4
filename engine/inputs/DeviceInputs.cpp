/*
 * Joins the device's input channels with the tracks that listen to them, and applies controller
 * values to a track. The channel table numbers the active channels in device order, and
 * activeInputOrdinal computes the same number for one channel. The routing map is keyed by device
 * channel, not by that ordinal. An empty channel mask means that all channels are active, whereas
 * an empty activeInputs list means that none is.
 */
#include "engine/inputs/DeviceInputs.h"

#include "engine/HostAudioProcessor.h"

#include <algorithm>

namespace Virodad
{
std::vector<InputChannelEntry> buildInputChannelTable (const juce::StringArray& channelNames,
                                                       const juce::BigInteger& activeChannels)
{
    std::vector<InputChannelEntry> rows;
    const bool all = activeChannels.isZero();
    for (int i = 0; i < channelNames.size(); ++i)
        if (all || activeChannels[i])
        {
            const auto& name = channelNames[i];
            // The row count before the insertion is the ordinal: with channels 2 and 3 active the
            // rows are (2, 0) and (3, 1), and an unnamed channel 2 shows as "In 3".
            rows.push_back ({i, (int32_t)rows.size(), name.isNotEmpty() ? name : "In " + juce::String (i + 1)});
        }
    return rows;
}

// Only tests call it: the tables above give the ordinals the views need.
int activeInputOrdinal (const juce::BigInteger& activeChannels, int channel)
{
    if (channel < 0)
        return -1;
    if (activeChannels.isZero())
        return channel;
    if (!activeChannels[channel])
        return -1;

    // Counts the active channels below this one: with 0, 2 and 3 active, channel 3 gives 2.
    int below = 0;
    for (int i = 0; i < channel; ++i)
        if (activeChannels[i])
            ++below;
    return below;
}

InputRoutingMap buildInputRoutingMap (const std::vector<InputTrackView>& tracks,
                                      const std::vector<int32_t>& activeInputs)
{
    InputRoutingMap map;
    auto isActive = [&activeInputs] (int channel)
    { return std::find (activeInputs.begin(), activeInputs.end(), channel) != activeInputs.end(); };

    for (const auto& t : tracks)
    {
        // An audio track on automatic input that is neither armed nor monitoring listens to
        // nothing and is left out.
        if (!t.isAudioTrack || !(t.armed || t.monitoring || t.inputChannel >= 0))
            continue;

        InputListenerEntry entry;
        entry.trackIndex = t.trackIndex;
        entry.trackName = t.name.isNotEmpty() ? t.name : "Track " + juce::String (t.trackIndex + 1);
        entry.colour = t.colour;
        entry.secondText = t.secondText;
        entry.armed = t.armed;
        entry.monitoring = t.monitoring;
        entry.automaticInput = t.inputChannel < 0;

        int first = -1, second = -1;
        // Automatic input takes the first active channels, adjacent or not: {2, 5} gives 2 as left
        // and 5 as right. A fixed input pairs just with the next device channel, and is mono when
        // that one is inactive.
        if (entry.automaticInput)
        {
            if (activeInputs.empty())
                continue;
            first = activeInputs[0];
            if (t.stereo && activeInputs.size() >= 2)
                second = activeInputs[1];
        }
        else
        {
            if (!isActive (t.inputChannel))
                continue;
            first = t.inputChannel;
            if (t.stereo && isActive (first + 1))
                second = first + 1;
        }

        // The same entry is stored twice with its role changed in between. Channels without a
        // listener get no key in the map.
        if (second >= 0)
        {
            entry.role = InputListenerEntry::left;
            map[first].push_back (entry);
            entry.role = InputListenerEntry::right;
            map[second].push_back (entry);
        }
        else
        {
            entry.role = InputListenerEntry::mono;
            map[first].push_back (entry);
        }
    }
    return map;
}

// Only tests call these four: no controller mapping is bound to them yet.
bool setTrackVolumeFromController (HostAudioProcessor& engine, int trackIndex, int value)
{
    auto* track = engine.getTrack (trackIndex);
    if (track == nullptr)
        return false;
    // Squaring gives finer steps at the quiet end: 64 becomes about 0.25 and 127 becomes 1.
    const float v = (float)std::clamp (value, 0, 127) / 127.0f;
    track->volume = v * v;
    return true;
}

bool setTrackPanFromController (HostAudioProcessor& engine, int trackIndex, int value)
{
    auto* track = engine.getTrack (trackIndex);
    if (track == nullptr)
        return false;
    // 64 is the exact centre, 1 and 127 are the ends; 0 would give -1.016 and is clamped to -1.
    track->pan = std::clamp ((float)(value - 64) / 63.0f, -1.0f, 1.0f);
    return true;
}

bool setTrackOutputGainFromController (HostAudioProcessor& engine, int trackIndex, int value)
{
    auto* track = engine.getTrack (trackIndex);
    if (track == nullptr)
        return false;
    track->outputGain = (float)std::clamp (value, 0, 127) / 127.0f;
    return true;
}

bool playTrackNoteFromController (HostAudioProcessor& engine, const juce::MidiMessage& message,
                                  const std::function<void (int note, int trackIndex)>& noteCallback)
{
    const int trackIndex = message.getChannel() - 1;
    auto* track = engine.getTrack (trackIndex);
    if (track == nullptr || track->builtInInstrument == nullptr || track->hostedInstrument != nullptr)
        return false;
    // The result says that the track takes the note, so it is true even without a callback.
    if (noteCallback)
        noteCallback (message.getNoteNumber(), trackIndex);
    return true;
}
} // namespace Virodad
