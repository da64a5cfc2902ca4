// Loading the note surface: a clip's JSON note array, a beat-timed MIDI
// sequence, and the ghost clips built from the project's other clips.
#include "editors/PianoRollComponent.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Virodad
{
namespace
{
// Note-on/off pairing shared by the MIDI loader and the ghost clips: a note-off
// closes the newest open note of its pitch; notes still open at the end last a
// quarter beat, pitch by pitch from 0, oldest first.
struct OpenNote
{
    double start;
    int velocity;
};

template <typename Emit>
double pairNotes (const juce::MidiMessageSequence& sequence, Emit&& emit)
{
    std::array<std::vector<OpenNote>, 128> open;
    double lastTime = 0.0;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer (i)->message;
        lastTime = std::max (lastTime, m.getTimeStamp());
        if (!m.isNoteOnOrOff())
            continue;
        const int pitch = m.getNoteNumber();
        if (pitch < 0 || pitch > 127)
            continue;
        auto& stack = open[(size_t)pitch];
        if (m.isNoteOn())
            stack.push_back ({m.getTimeStamp(), m.getVelocity()});
        else if (!stack.empty())
        {
            const auto on = stack.back();
            stack.pop_back();
            const double end = m.getTimeStamp();
            emit (pitch, on.velocity, on.start, end > on.start ? end : on.start + 0.25);
        }
    }
    for (int pitch = 0; pitch < 128; ++pitch)
        for (const auto& on : open[(size_t)pitch])
            emit (pitch, on.velocity, on.start, on.start + 0.25);
    return lastTime;
}
} // namespace

void PianoRollComponent::setNotesFromJson (const juce::var& array)
{
    cancelGesture();
    // Selected notes are found again by pitch and start, each remembered pair used once.
    std::vector<std::pair<int, double>> kept;
    const bool keep = std::exchange (keepSelectionOnReload, false);
    if (keep)
        for (const int i : validSelection())
            kept.push_back ({notes[(size_t)i].pitch, notes[(size_t)i].start});
    selected.clear();
    if (!keep)
        pasteRepeatCount = 0;
    parseNotesValue (array, notes);

    const double barBeats = getBarLengthBeats();
    double end = std::max (loopShown ? loopEnd : 0.0, 0.01);
    for (const auto& n : notes)
        end = std::max (end, n.end);
    contentLength = std::max (std::ceil (end / barBeats - 1e-6), 8.0) * barBeats;

    for (int i = 0; i < (int)notes.size() && !kept.empty(); ++i)
    {
        const auto& n = notes[(size_t)i];
        const auto match = std::find_if (kept.begin(), kept.end(), [&n] (const auto& pair) {
            return pair.first == n.pitch && std::abs (pair.second - n.start) <= 0.001;
        });
        if (match != kept.end())
        {
            selected.insert (i);
            kept.erase (match);
        }
    }
    if (!selected.empty())
        notifySelectionChanged();
    rebuildHarmonySegments();
    updateSize();
    updateHoverFromMouse();
    repaint();
}

// Only tests call it: clips reach the roll as stored notes, not as a MIDI sequence.
void PianoRollComponent::setNotesFromMidi (const juce::MidiMessageSequence& sequence)
{
    cancelGesture();
    notes.clear();
    selected.clear();
    keepSelectionOnReload = false;
    pasteRepeatCount = 0;
    const double lastTime = pairNotes (sequence, [this] (int pitch, int velocity, double start, double end) {
        PianoRollNote n;
        n.pitch = pitch;
        n.velocity = velocity;
        n.start = start;
        n.end = end;
        notes.push_back (n);
    });

    const double barBeats = getBarLengthBeats();
    double end = std::max (loopShown ? loopEnd : 0.0, std::max (lastTime, 0.01));
    for (const auto& n : notes)
        end = std::max (end, n.end);
    contentLength = std::max (std::ceil (end / barBeats - 1e-6), 8.0) * barBeats;
    rebuildHarmonySegments();
    updateSize();
    updateHoverFromMouse();
    repaint();
}

PianoRollComponent::GhostClip PianoRollComponent::makeGhostClip (juce::int64 contentId,
                                                                 const juce::MidiMessageSequence& events, double shift)
{
    GhostClip ghost;
    ghost.contentId = contentId;
    pairNotes (events, [&ghost, shift] (int pitch, int velocity, double start, double end) {
        PianoRollNote n;
        n.pitch = pitch;
        n.velocity = velocity;
        n.start = start + shift;
        n.end = end + shift;
        if (!(n.end > n.start))
            n.end = n.start + 0.25;
        ghost.notes.push_back (n);
    });
    return ghost;
}
} // namespace Virodad
