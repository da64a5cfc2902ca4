#include "editors/PianoRollContainer.h"

namespace Virodad
{
PianoRollContainer::PianoRollContainer()
{
    roll.gridStep = -1.0; // the step follows the zoom
    viewport.setViewedComponent (&roll, false);
    viewport.setScrollBarsShown (true, true);
    addAndMakeVisible (viewport);
    // Middle C in view, as a musician opens a clip.
    viewport.setViewPosition (0, roll.rowTop (84));
}

void PianoRollContainer::replaceNotes (const PianoRollNoteList& notes)
{
    roll.setNotes (notes);
    roll.refresh();
}

void PianoRollContainer::replaceNotesFromJson (const juce::var& notesValue)
{
    PianoRollNoteList notes;
    parseNotesValue (notesValue, notes);
    replaceNotes (notes);
}

void PianoRollContainer::enterAlternateView()
{
    alternateView = true;
    refreshAlternateView();
}

void PianoRollContainer::leaveAlternateView()
{
    if (!std::exchange (alternateView, false))
        return;
    roll.refresh();
}

void PianoRollContainer::refreshAlternateView()
{
    if (!alternateView)
        return;
    ++alternateRefreshes;
    repaint();
}

void PianoRollContainer::setGhostNotesEnabled (bool enabled)
{
    if (ghostNotesEnabled == enabled)
        return;
    ghostNotesEnabled = enabled;
    if (onGhostNotesOptionChanged)
        onGhostNotesOptionChanged();
}

TrackContent* PianoRollContainer::resolveShownContent() const
{
    if (contentId == 0 || !contentResolver)
        return nullptr;
    return contentResolver (contentId);
}

void PianoRollContainer::setContent (juce::int64 id)
{
    if (id == contentId)
        return;
    contentId = id;
    roll.setNotes ({});
    roll.setSelectedNotes ({});
    roll.setGhostNotes ({});
    pendingRefresh = false;
}

void PianoRollContainer::contentRemoved (juce::int64 removedId)
{
    if (removedId != 0 && removedId == contentId)
        setContent (0);
}

void PianoRollContainer::resized()
{
    viewport.setBounds (getLocalBounds());
    roll.parentSizeChanged();
}
} // namespace Virodad
