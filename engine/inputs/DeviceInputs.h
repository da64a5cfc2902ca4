#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class HostAudioProcessor;

// Lookups joining the audio device's input channels and the tracks, and the
// handlers through which a mapped MIDI controller drives a track. Message
// thread only.
namespace Virodad
{
struct InputChannelEntry
{
    int32_t channelIndex = 0; // on the device
    int32_t ordinal = 0;      // among the listed channels
    juce::String displayName;
};

// What the inputs panel knows of one track.
struct InputTrackView
{
    int32_t trackIndex = 0;
    juce::String name;
    uint32_t colour = 0;
    juce::String secondText;
    bool isAudioTrack = false;
    bool armed = false, monitoring = false;
    int32_t inputChannel = -1; // -1: automatic
    bool stereo = true;
};

struct InputListenerEntry
{
    enum Role : int32_t
    {
        mono = 0,
        left = 1,
        right = 2
    };

    int32_t trackIndex = 0;
    juce::String trackName;
    uint32_t colour = 0;
    juce::String secondText;
    int32_t role = mono;
    bool armed = false, monitoring = false, automaticInput = false;
};

using InputRoutingMap = std::map<int32_t, std::vector<InputListenerEntry>>;

// Every channel when no bit is set, else the channels whose bit is set;
// an empty name becomes "In " and the channel number from 1.
std::vector<InputChannelEntry> buildInputChannelTable (const juce::StringArray& channelNames,
                                                       const juce::BigInteger& activeChannels);

// The channel's position among the active ones (-1 when it is not one).
// Only tests call it: the table's rows carry their ordinal already.
int activeInputOrdinal (const juce::BigInteger& activeChannels, int channel);

// Audio tracks that are armed, monitoring or on a fixed input, by the input
// channels they listen to (stereo pairs as left and right).
InputRoutingMap buildInputRoutingMap (const std::vector<InputTrackView>& tracks,
                                      const std::vector<int32_t>& activeInputs);

// Controller values 0..127 onto a track slot; false when the slot is empty.
// Kept for tests (with playTrackNoteFromController): nothing maps a controller to
// these; the shell's CC 7 and 10 go to the channel volume and pan instead.
bool setTrackVolumeFromController (HostAudioProcessor& engine, int trackIndex, int value);
bool setTrackPanFromController (HostAudioProcessor& engine, int trackIndex, int value);
bool setTrackOutputGainFromController (HostAudioProcessor& engine, int trackIndex, int value);

// Channels 1..16 address tracks 0..15: a note for a track with a built-in
// instrument and no hosted one goes to `noteCallback` (note, track index).
bool playTrackNoteFromController (HostAudioProcessor& engine, const juce::MidiMessage& message,
                                  const std::function<void (int note, int trackIndex)>& noteCallback);
} // namespace Virodad
