/*
 * Points the beats editor at a drums track's engine and first beats clip, or clears it when the
 * track is of another kind or has no beats engine.
 */
#include "shell/ops/DrumsTrackBeatsBinding.h"

#include "engine/Track.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "store/AppState.h"
#include "sync/StateStoreSync.h"

namespace Virodad
{
void bindDrumsTrackPattern (Track* track, const VirodadStore::TrackState& stored,
                            const VirodadStore::StateStoreSync& sync, BeatsEditorStoreBinding* binding,
                            juce::int64 activeContentId)
{
    if (binding == nullptr)
        return;
    if (track == nullptr || track->kind != 2 || track->beatsEngine == nullptr)
    {
        // An id of 0 means there is nothing to take away, and the active clip stays because it is
        // shown in its own right.
        if (const auto shown = binding->getShownContentId(); shown != 0 && shown != activeContentId)
        {
            binding->bindContent (nullptr);
            binding->setEngine (nullptr);
        }
        return;
    }
    TrackContent* first = nullptr;
    // Ids without an engine clip are skipped. If no beats clip turns up, first stays null and the
    // editor gets the kit without a pattern.
    for (const auto id : stored.contentIds)
        if (auto* clip = sync.findEngineContent (id); clip != nullptr && clip->type == TrackContent::beatsKind)
        {
            first = clip;
            break;
        }
    binding->setEngine (track->beatsEngine);
    binding->bindContent (first);
}
} // namespace Virodad
