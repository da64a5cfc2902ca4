#pragma once

#include "editors/ContentEditorBase.h"
#include "editors/PianoRollComponent.h"

struct TrackContent;

namespace Virodad
{
// The piano roll as the bottom panel hosts it: the note grid for one MIDI
// clip, the alternate note view, and the ghost notes of the other clips.
// Message thread only.
class PianoRollContainer : public ContentEditorBase
{
public:
    PianoRollContainer();

    PianoRollComponent& getRoll() noexcept { return roll; }
    const PianoRollComponent& getRoll() const noexcept { return roll; }

    void replaceNotes (const PianoRollNoteList& notes);
    void replaceNotesFromJson (const juce::var& notesValue);
    // The notes of the view being edited.
    const PianoRollNoteList& getEditedNotes() const noexcept { return roll.getNotes(); }

    // The alternate note view shows the same notes another way.
    void enterAlternateView();
    void leaveAlternateView();
    void refreshAlternateView();
    bool isAlternateViewActive() const noexcept { return alternateView; }
    int getAlternateViewRefreshCount() const noexcept { return alternateRefreshes; }

    // Set while an applied state waits to be drawn.
    void setPendingRefresh (bool pending) noexcept { pendingRefresh = pending; }
    bool hasPendingRefresh() const noexcept { return pendingRefresh; }

    void setGhostNotesEnabled (bool enabled);
    bool areGhostNotesEnabled() const noexcept { return ghostNotesEnabled; }
    void setGhostNotes (std::vector<GhostNoteClip> ghosts) { roll.setGhostNotes (std::move (ghosts)); }

    // The engine clip of the shown content id through the resolver; null
    // without an id or a resolver.
    TrackContent* resolveShownContent() const;
    std::function<TrackContent*(juce::int64 contentId)> contentResolver;

    // The ghost-note option changed.
    std::function<void()> onGhostNotesOptionChanged;

    // IContentEditor
    juce::String getEditorId() const override { return "pianoroll"; }
    bool handlesKind (int kind) const override { return kind == 1; }
    void setContent (juce::int64 contentId) override;
    juce::int64 getContent() const override { return contentId; }
    void clearLoopRange() override { auditionLoop = {0.0, -1.0}; }
    std::pair<double, double> getLoopRange() const override { return auditionLoop; }
    void setLoopRange (double startSeconds, double endSeconds) override { auditionLoop = {startSeconds, endSeconds}; }
    bool hasLoopRange() const override { return auditionLoop.second > auditionLoop.first; }
    int getKindCode() const override { return 1; }
    void contentRemoved (juce::int64 removedId) override;

    void resized() override;

    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    PianoRollComponent roll;
    juce::Viewport viewport;
    juce::int64 contentId = 0;
    std::pair<double, double> auditionLoop{0.0, -1.0}; // seconds, as the loop audition plays it
    bool alternateView = false;
    int alternateRefreshes = 0;
    bool pendingRefresh = false;
    bool ghostNotesEnabled = false;
};
} // namespace Virodad
