#include "arrangement/presenter/ArrangementSignatures.h"

#include <map>
#include <unordered_set>
#include <vector>

namespace Virodad::Arrangement
{
uint64_t notesSignature (const juce::MidiMessageSequence& notes)
{
    std::unordered_set<const void*> linkedOffs;
    for (int i = 0; i < notes.getNumEvents(); ++i)
        if (const auto* off = notes.getEventPointer (i)->noteOffObject)
            linkedOffs.insert (off);
    SignatureMixer m;
    m.add ((int64_t) notes.getNumEvents());
    for (int i = 0; i < notes.getNumEvents(); ++i)
    {
        const auto* e = notes.getEventPointer (i);
        const auto& msg = e->message;
        if (msg.isNoteOn())
        {
            m.add ((int32_t) msg.getNoteNumber());
            m.add (msg.getTimeStamp());
            m.add (e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : -1.0);
            m.add ((int32_t) msg.getVelocity());
        }
        else if (msg.isNoteOff())
        {
            if (linkedOffs.count (e) == 0)
            {
                m.add ((int32_t) (msg.getNoteNumber() + 256));
                m.add (msg.getTimeStamp());
            }
        }
    }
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
    SignatureMixer m;
    m.add (c.contentId);
    m.add (c.sourceContentId);
    m.add ((int32_t) c.kind);
    m.add (c.startBeat);
    m.add (c.lengthBeats);
    m.add (c.contentStartOffset);
    m.add (c.loopLengthBeats);
    m.add (c.loopDisabled);
    m.add (c.name);
    m.add (c.recording);
    m.add (c.lengthIsManual);
    m.add ((int32_t) c.aliasCount);
    m.add (c.selected);
    m.add ((uintptr_t) c.audio.get());
    m.add (c.sampleRate);
    m.add (c.sampleLengthSeconds);
    m.add (c.sampleGain);
    m.add (c.sampleNormalize);
    m.add (c.sampleLoaded);
    m.add (c.fadeInBeats);
    m.add (c.fadeOutBeats);
    m.add (c.fadeInCurveY);
    m.add (c.fadeOutCurveY);
    m.add (c.notesSignature);
    m.add (c.eventCount);
    m.add (c.beatsSteps != nullptr ? beatsStepSignature (*c.beatsSteps) : (uint64_t) 0);
    m.add (c.clipAutomation != nullptr ? automationLanesSignature (*c.clipAutomation) : (uint64_t) 0);
    m.add (c.pendingStretchRatio);
    m.add (c.pendingStretchKeepsEnd);
    return m.h;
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

MiniNotesVM buildMiniNotes (const juce::MidiMessageSequence& seq)
{
    MiniNotesVM mini;
    int low = 128, high = -1;
    for (int i = 0; i < seq.getNumEvents(); ++i)
        if (const auto& msg = seq.getEventPointer (i)->message; msg.isNoteOn())
        {
            low = juce::jmin (low, msg.getNoteNumber());
            high = juce::jmax (high, msg.getNoteNumber());
        }
    if (high >= 0)
    {
        mini.lowestPitch = low;
        mini.highestPitch = high;
    }

    // Note-ons without a linked note-off wait on a stack per channel and key.
    std::map<int, std::vector<size_t>> open;
    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        const auto* e = seq.getEventPointer (i);
        const auto& msg = e->message;
        const int key = juce::jlimit (1, 16, msg.getChannel()) * 256 + juce::jlimit (0, 127, msg.getNoteNumber());
        if (msg.isNoteOn())
        {
            const auto start = (float) msg.getTimeStamp();
            if (e->noteOffObject != nullptr)
                mini.notes.push_back ({start, (float) (e->noteOffObject->message.getTimeStamp() - msg.getTimeStamp()),
                                       msg.getNoteNumber()});
            else
            {
                mini.notes.push_back ({start, 0.25f, msg.getNoteNumber()});
                open[key].push_back (mini.notes.size() - 1);
            }
        }
        else if (msg.isNoteOff())
        {
            auto found = open.find (key);
            if (found != open.end() && ! found->second.empty())
            {
                auto& note = mini.notes[found->second.back()];
                found->second.pop_back();
                note.length = juce::jmax (0.0f, (float) msg.getTimeStamp() - note.start);
            }
        }
    }
    return mini;
}
} // namespace Virodad::Arrangement
