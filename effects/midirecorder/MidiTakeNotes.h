#pragma once

// The MIDI recorder's take: notes paired from captured events (held notes,
// the sustain pedal and the channel-mode messages), the compact "takeData"
// text, the note list clips and MIDI files take, a parsed MIDI file as a take,
// and small measures. Plain data code, no threads.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace Virodad::MidiRecorder
{
struct TakeNote
{
    int32_t note = 60;
    int32_t velocity = 100;
    int32_t channel = 1;
    double start = 0.0;  // beats from the take's start
    double length = 0.0; // beats
};

using Take = std::vector<TakeNote>; // by start; equal starts keep their order
using SharedTake = std::shared_ptr<const Take>;

constexpr double shortestNote = 0.03125; // 1/32 beat
constexpr int ticksPerBeat = 960;

enum CaptureEventKind : uint8_t
{
    noteOnEvent = 0,
    noteOffEvent = 1,
    sustainPedalEvent = 2,
    allNotesOffEvent = 3,
    allSoundOffEvent = 4,
    resetControllersEvent = 5
};

struct CaptureEvent
{
    // Bytes: a capture buffer without a time limit holds half a million of these.
    double beat = 0.0;
    uint8_t kind = noteOnEvent;
    uint8_t number = 0;
    uint8_t value = 0;
    uint8_t channel = 1;
};

class TakeBuilder
{
public:
    struct OpenNote
    {
        int32_t note = 0, channel = 1, velocity = 1;
        double start = 0.0;
    };

    void addEvents (const CaptureEvent* events, int count);
    // The finished notes plus every held and pedal-sustained note cut at `beat`.
    Take notesUpTo (double beat) const;
    void clear();
    bool hasOpenNotes() const noexcept { return !held.empty() || !sustained.empty(); }
    void releaseSustained (int channel, double beat);
    void endChannelNotes (int channel, double beat, bool respectPedal);

private:
    void finish (const OpenNote& open, double beat);

    std::vector<TakeNote> finished;
    std::vector<OpenNote> held, sustained;
    std::array<bool, 16> pedalDown{};
};

Take buildTakeNotes (const CaptureEvent* events, int count, double endBeat);

// "note,startTicks,lengthTicks,velocity[,channel]" records joined by ";"; 960 ticks a beat.
juce::String encodeTakeData (const Take& take);
// Never fails: short records are skipped and numbers saturate.
Take decodeTakeData (const juce::String& text);

// [{"note", "velocity", "start", "duration"}, ...] with `offset` added to the starts.
juce::var notesToVar (const Take& take, double offset);

// A parsed MIDI file as a take; SMPTE files are timed at `beatsPerSecond` (2 when not above 0).
Take readMidiFileNotes (const juce::MidiFile& file, double beatsPerSecond);

double takeEndBeat (const Take& take);
// The end rounded up to whole units (a unit not above 0 is 4); an empty take is one unit.
double takeLengthInBeats (const Take& take, double unit);
bool noteRange (const Take& take, int& lowest, int& highest);
} // namespace Virodad::MidiRecorder
