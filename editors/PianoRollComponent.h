#pragma once

#include "editors/PianoRollNotes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad
{
// The note grid of the piano roll: the edited notes with their selection, the
// clip's placement and loop, and the ghost notes of other clips behind them.
// Message thread only.
class PianoRollComponent : public juce::Component
{
public:
    struct ClipGeometry
    {
        double startBeat = 0.0;
        double offsetBeats = 0.0;
        double lengthBeats = 0.0;
        double loopLengthBeats = 0.0;
    };

    void setNotes (PianoRollNoteList notes);
    const PianoRollNoteList& getNotes() const noexcept { return notes; }

    // Loop bracket in beats of the clip's material.
    void setLoopRange (double startBeat, double endBeat);
    std::pair<double, double> getLoopRange() const noexcept { return {loopStart, loopEnd}; }

    void setClipGeometry (double startBeat, double offsetBeats, double lengthBeats, double loopLengthBeats);
    const ClipGeometry& getClipGeometry() const noexcept { return geometry; }

    // Indices into the note list; those out of range are dropped.
    void setSelectedNotes (const std::vector<int>& indices);
    const std::vector<int>& getSelectedNotes() const noexcept { return selected; }

    void setGhostNotes (std::vector<GhostNoteClip> ghosts);
    const std::vector<GhostNoteClip>& getGhostNotes() const noexcept { return ghostClips; }

    // Tells the selection hook, refreshes, then tells the change hook.
    void notifySelectionChanged();
    void refresh();
    int getRefreshCount() const noexcept { return refreshCount; }

    std::function<void (const std::vector<int>& selectedNotes)> onSelectionChanged;
    std::function<void()> onChanged;

    void paint (juce::Graphics& g) override;

private:
    PianoRollNoteList notes;
    std::vector<int> selected;
    std::vector<GhostNoteClip> ghostClips;
    ClipGeometry geometry;
    double loopStart = 0.0, loopEnd = 0.0;
    int refreshCount = 0;
};
} // namespace Virodad
