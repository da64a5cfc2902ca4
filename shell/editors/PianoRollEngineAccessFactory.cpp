#include "shell/editors/PianoRollEngineAccessFactory.h"

#include "engine/HostAudioProcessor.h"

namespace Virodad
{
PianoRollEngineAccess makePianoRollEngineAccess (HostAudioProcessor& engine)
{
    PianoRollEngineAccess a;
    auto* e = &engine;
    a.previewNoteOn = [e] (int note, int velocity)
    {
        e->queueLiveMidi (
            juce::MidiMessage::noteOn (1, juce::jlimit (0, 127, note), (juce::uint8)juce::jlimit (0, 127, velocity)));
    };
    a.previewNoteOff = [e] (int note)
    { e->queueLiveMidi (juce::MidiMessage::noteOff (1, juce::jlimit (0, 127, note))); };
    a.getTempo = [e] { return e->readStateSnapshot().tempo; };
    a.getTempoAtBeat = [e] (double beat) { return e->getTempoMap().tempoAtBeat (beat); };
    a.getBeatsPerBar = [e] { return (int)e->readStateSnapshot().beatsPerBar; };
    a.isPlaying = [e] { return e->playing.load(); };
    // The notes clip's preview loop is the loop state's first mode.
    a.getEngineFlag = [e]
    { return e->loopState.active.load() == 1 && e->loopState.kind.load() == LoopStateManager::midiPreview; };
    a.raiseEngineRequest = [e] { e->transportDiscontinuity.store (true); };
    a.getInteractionSettings = [e] { return e->pianoRollInteraction; };
    // Both ends written one after the other, the listener told; a running preview keeps going.
    a.setRangeStart = [e] (double start) { e->loopState.rescaleLoop (start, e->loopState.rangeEnd.load(), 1.0); };
    a.setRangeEnd = [e] (double end)
    { e->loopState.rescaleLoop (e->loopState.rangeStart.load(), end < 0.0 ? -1.0 : end, 1.0); };
    a.getSnapshotRange = [e]
    {
        const auto s = e->readStateSnapshot();
        return std::pair{s.previewStartSeconds, s.previewEndSeconds};
    };
    a.getEngineRange = [e] { return std::pair{e->loopState.rangeStart.load(), e->loopState.rangeEnd.load()}; };
    return a;
}
PianoRollInteractionSettings interactionSettingsOf (const PianoRollInteraction& p)
{
    PianoRollInteractionSettings s;
    s.defaultTool = p.defaultTool;
    s.bareClickEmpty = p.bareClickEmpty;
    s.dragEmpty = p.dragEmpty;
    s.momentaryPencilB = p.momentaryPencilB ? 1 : 0;
    s.doubleClickEmpty = p.doubleClickEmpty;
    s.doubleClickNote = p.doubleClickNote;
    s.activePreset = p.activePreset;
    s.showVelocityLine = p.showVelocityLine;
    s.dimNotesByVelocity = p.dimNotesByVelocity;
    s.showNoteNames = p.showNoteNames;
    return s;
}
} // namespace Virodad
