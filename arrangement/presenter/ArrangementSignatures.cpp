#include "arrangement/presenter/ArrangementSignatures.h"

#include <map>
#include <unordered_set>
#include <vector>

namespace Virodad::Arrangement
{
namespace
{
// The bytes of a MIDI message read in place (JUCE's accessors are out of line).
struct NoteBytes
{
    bool on = false, off = false;
    int channel = 1, note = 0, velocity = 0;
};

inline NoteBytes noteBytes (const juce::MidiMessage& msg) noexcept
{
    NoteBytes b;
    if (msg.getRawDataSize() < 3)
        return b;
    const auto* d = msg.getRawData();
    const int type = d[0] & 0xf0;
    b.channel = (d[0] & 0x0f) + 1;
    b.note = d[1] & 0x7f;
    b.velocity = d[2] & 0x7f;
    b.on = type == 0x90 && b.velocity > 0;
    b.off = type == 0x80 || (type == 0x90 && b.velocity == 0);
    return b;
}
} // namespace

namespace
{
// One event into a notes signature: every note-on with its note-off time, and
// every note-off (the matched ones are already in their note-on's off time;
// covering them too costs no lookup and only equality is ever tested).
inline void mixNoteEvent (SignatureMixer& m, const juce::MidiMessageSequence::MidiEventHolder& e, const NoteBytes& b) noexcept
{
    if (b.on)
    {
        m.add ((int32_t) (b.note | (b.velocity << 8) | (b.channel << 16)));
        m.add (e.message.getTimeStamp());
        m.add (e.noteOffObject != nullptr ? e.noteOffObject->message.getTimeStamp() : -1.0);
    }
    else if (b.off)
    {
        m.add ((int32_t) ((b.note + 256) | (b.channel << 16)));
        m.add (e.message.getTimeStamp());
    }
}
} // namespace

uint64_t notesSignature (const juce::MidiMessageSequence& notes)
{
    SignatureMixer m;
    m.add ((int64_t) notes.getNumEvents());
    for (const auto* e : notes)
        mixNoteEvent (m, *e, noteBytes (e->message));
    return m.h;
}

uint64_t beatsStepSignature (const TrackContent::BeatsStepData& s)
{
    SignatureMixer m;
    m.add ((int32_t) s.numSteps);
    m.add (s.patternName);
    const int steps = juce::jlimit (0, TrackContent::BeatsStepData::maxSteps, s.numSteps);
    for (int r = 0; r < TrackContent::BeatsStepData::rowCount; ++r)
        for (int k = 0; k < steps; ++k)
            if (s.steps[r][k])
            {
                m.add ((int32_t) (r * 64 + k));
                m.add (s.velocity[r][k]);
                m.add (s.pan[r][k]);
            }
    return m.h;
}

uint64_t automationLanesSignature (const std::vector<AutomationLane>& lanes)
{
    SignatureMixer m;
    m.add ((int64_t) lanes.size());
    for (const auto& lane : lanes)
    {
        m.add (lane.parameterId);
        m.add (lane.enabled);
        m.add ((int64_t) lane.points.size());
        for (const auto& pt : lane.points)
        {
            m.add (pt.beatPosition);
            m.add (pt.value);
            m.add (pt.curve);
            m.add (pt.shape);
        }
    }
    return m.h;
}

uint64_t clipSignature (const ClipVM& c)
{
    // Built for every clip on every refresh: small values share a word, and
    // two independent mixers halve the chain of multiplies.
    const auto floatBits = [] (float v) noexcept
    {
        uint32_t bits = 0;
        v = v == 0.0f ? 0.0f : v;
        std::memcpy (&bits, &v, sizeof (bits));
        return (uint64_t) bits;
    };
    const uint64_t flags = (uint64_t) c.loopDisabled | ((uint64_t) c.recording << 1) | ((uint64_t) c.lengthIsManual << 2)
                           | ((uint64_t) c.selected << 3) | ((uint64_t) c.sampleNormalize << 4)
                           | ((uint64_t) c.sampleLoaded << 5) | ((uint64_t) c.pendingStretchKeepsEnd << 6)
                           | ((uint64_t) (uint8_t) c.kind << 8) | ((uint64_t) (uint32_t) c.aliasCount << 32);
    SignatureMixer a, b;
    a.add (c.contentId);
    b.add (c.sourceContentId);
    a.add (flags);
    b.add (c.startBeat);
    a.add (c.lengthBeats);
    b.add (c.contentStartOffset);
    a.add (c.loopLengthBeats);
    b.add (c.name);
    a.add (c.notesSignature);
    b.add ((uint64_t) c.eventCount);
    a.add ((const void*) c.audio.get());
    b.add (c.sampleRate);
    a.add (c.sampleLengthSeconds);
    b.add (floatBits (c.sampleGain) | (floatBits (c.fadeInCurveY) << 32));
    a.add (c.fadeInBeats);
    b.add (c.fadeOutBeats);
    a.add (floatBits (c.fadeOutCurveY));
    a.add (c.beatsSteps != nullptr ? beatsStepSignature (*c.beatsSteps) : (uint64_t) 0);
    b.add (c.clipAutomation != nullptr ? automationLanesSignature (*c.clipAutomation) : (uint64_t) 0);
    a.add (c.pendingStretchRatio);
    a.addWord (b.h);
    return a.h;
}

namespace
{
void addStateLanes (SignatureMixer& m, const std::vector<VirodadStore::AutomationLaneState>& lanes)
{
    m.add ((int64_t) lanes.size());
    for (const auto& lane : lanes)
    {
        m.add (lane.parameterId);
        m.add (lane.enabled);
        m.add ((int64_t) lane.points->size());
        for (const auto& pt : *lane.points)
        {
            m.add (pt.beatPosition);
            m.add (pt.value);
            m.add (pt.curve);
            m.add ((int32_t) pt.shape);
        }
    }
}
} // namespace

uint64_t automationSignature (const VirodadStore::AppState& state)
{
    SignatureMixer m;
    for (const auto& track : state.tracks)
    {
        m.add ((int32_t) track.index);
        m.add ((int64_t) track.trackId);
        addStateLanes (m, track.automationLanes);
    }
    m.add ((int32_t) -1);
    addStateLanes (m, state.project.masterAutomationLanes);
    return m.h;
}

MiniNotesVM buildMiniNotes (const juce::MidiMessageSequence& seq, uint64_t* signature)
{
    // One pass over the events (they live apart on the heap, so each pass is
    // a walk through cold memory): the miniature, its pitch range and, when
    // asked, the same signature notesSignature gives.
    MiniNotesVM mini;
    mini.notes.reserve ((size_t) seq.getNumEvents() / 2 + 1);
    SignatureMixer m;
    m.add ((int64_t) seq.getNumEvents());
    int low = 128, high = -1;

    // Note-ons without a linked note-off wait on a stack per channel and key
    // (key, note index pairs, searched from the newest).
    std::vector<std::pair<int, size_t>> open;
    for (const auto* e : seq)
    {
        const auto b = noteBytes (e->message);
        if (signature != nullptr)
            mixNoteEvent (m, *e, b);
        const int key = b.channel * 256 + b.note;
        const auto time = (float) e->message.getTimeStamp();
        if (b.on)
        {
            low = juce::jmin (low, b.note);
            high = juce::jmax (high, b.note);
            if (e->noteOffObject != nullptr)
                mini.notes.push_back ({time, (float) e->noteOffObject->message.getTimeStamp() - time, b.note});
            else
            {
                mini.notes.push_back ({time, 0.25f, b.note});
                open.push_back ({key, mini.notes.size() - 1});
            }
        }
        else if (b.off && ! open.empty())
        {
            for (auto it = open.rbegin(); it != open.rend(); ++it)
                if (it->first == key)
                {
                    auto& note = mini.notes[it->second];
                    note.length = juce::jmax (0.0f, time - note.start);
                    open.erase (std::next (it).base());
                    break;
                }
        }
    }
    if (high >= 0)
    {
        mini.lowestPitch = low;
        mini.highestPitch = high;
    }
    if (signature != nullptr)
        *signature = m.h;
    return mini;
}
} // namespace Virodad::Arrangement
