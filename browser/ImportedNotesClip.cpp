/*
 * Sets a clip's notes and then puts its length back if that changed it.
 */
#include "browser/ImportedNotesClip.h"

#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"

namespace Virodad
{
void setNotesKeepingLength (VirodadStore::StateStore& store, juce::int64 contentId, const juce::var& notes,
                            double lengthBeats)
{
    namespace S = VirodadStore;
    store.dispatch (S::SetContentNotesAction{contentId, notes, S::makeActionUndoInfo ("Edit notes", true, true)});
    // Looked up after the first dispatch, so the length compared is the one the new notes left. An
    // unknown id ends here, and an unchanged length adds no resize action.
    const auto* clip = store.getState().findContent (contentId);
    if (clip == nullptr || clip->lengthBeats == lengthBeats)
        return;
    store.dispatch (S::ResizeContentAction{contentId, clip->startBeat, lengthBeats, clip->contentStartOffset, -1.0,
                                           S::makeActionUndoInfo ("Resize clip", true, true)});
}
} // namespace Virodad
