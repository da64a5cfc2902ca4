#include "shell/ops/DrumsTrackBeatsBinding.h"

#include "engine/Track.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "store/AppState.h"
#include "sync/StateStoreSync.h"

namespace Virodad
{
void bindDrumsTrackPattern (Track* track, const VirodadStore::TrackState& stored,
                            const VirodadStore::StateStoreSync& sync, BeatsEditorStoreBinding* binding)
{
    if (binding == nullptr || track == nullptr || track->kind != 2 || track->beatsEngine == nullptr)
        return;
    TrackContent* first = nullptr;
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
