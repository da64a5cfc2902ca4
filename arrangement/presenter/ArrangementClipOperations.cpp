// The presenter's clip operations: the automatic crossfade pass and pasting
// the clip clipboard with the track-type rule.

#include "arrangement/presenter/ArrangementFlags.h"
#include "arrangement/presenter/ArrangementIntentHandlers.h"
#include "arrangement/presenter/AutoCrossfades.h"
#include "widgets/ThemedDialog.h"

#include <algorithm>

namespace Virodad
{
using namespace VirodadStore;

// Fits automatic fades on queued tracks and pastes the clipboard onto a track. A paste first
// checks every clipboard entry against the target, then dispatches, finds the new clips by
// comparing content ids, and passes their tracks to queueAutoCrossfade. The fade pass takes its
// tracks from pendingCrossfadeTracks and dispatches one fade action per change computed.
void ArrangementPresenter::applyAutoCrossfades()
{
    if (pendingCrossfadeTracks.empty())
        return;
    // Emptied before the preference is tested, so tracks queued while it is off are dropped
    // instead of being faded later. The loop also runs over its own list, whatever is queued
    // meanwhile.
    const auto queued = std::exchange (pendingCrossfadeTracks, {});
    if (! clipAutoCrossfadeEnabled.load())
        return;
    ++crossfadePasses;

    for (int t : queued)
    {
        // Read anew for each track, since the previous track's dispatches went to the store; the
        // index was queued earlier and may no longer name a track.
        const auto& state = deps.store.getState();
        if (t < 0 || t >= (int) state.tracks.size())
            continue;
        // Values are copied out for the whole track before its first dispatch, so the computation
        // sees one consistent set of clips.
        std::vector<Arrangement::ClipFadeInput> inputs;
        for (const auto* content : state.trackContents (t))
            inputs.push_back ({content->id, content->startBeat, content->lengthBeats, content->fadeInBeats,
                               content->fadeOutBeats, content->type == ContentState::Type::Sample, content->fadeInIsAuto, content->fadeOutIsAuto,
                               content->fadeInUserSized, content->fadeOutUserSized});
        for (const auto& change : Arrangement::computeAutoCrossfades (std::move (inputs)))
        {
            // Looked up again because earlier changes in this loop have already been dispatched.
            // The curves come from this clip, so the action carries its present fade shapes along
            // with the new lengths.
            const auto* content = deps.store.getState().findContent (change.contentId);
            if (content == nullptr)
                continue;
            SetContentFadesAction fades;
            fades.contentId = change.contentId;
            fades.fadeInBeats = change.fadeInBeats;
            fades.fadeOutBeats = change.fadeOutBeats;
            fades.fadeInCurveY = content->fadeInCurveY;
            fades.fadeOutCurveY = content->fadeOutCurveY;
            fades.fadeInIsAuto = change.fadeInIsAuto;
            fades.fadeOutIsAuto = change.fadeOutIsAuto;
            fades.fadeInUserSized = change.fadeInUserSized;
            fades.fadeOutUserSized = change.fadeOutUserSized;
            dispatchWithUndo (deps.store, fades, "Adjust clip fades", UndoKind::merging);
        }
    }
}

namespace
{
juce::String clipKindName (int type)
{
    switch (type)
    {
        case 0: return "Instrument/Notes";
        case 1: return "Audio";
        case 3: return "Drums";
        default: return "Unknown";
    }
}

juce::String trackKindName (int type)
{
    switch (type)
    {
        case 0: return "Instrument";
        case 1: return "Audio";
        case 2: return "Drums";
        case 3: return "Bus";
        default: return "Unknown";
    }
}

// Clip and track types are numbered differently: drums are 3 for a clip but 2 for a track, where 3
// is a bus. The numbers must therefore never be compared directly. Clip types without a case fit
// everywhere.
bool clipFitsTrack (int clipType, int trackType)
{
    switch (clipType)
    {
        case 0: return trackType == 0;
        case 1: return trackType == 1;
        case 3: return trackType == 2;
        default: return true;
    }
}
} // namespace

void ArrangementPresenter::pasteClips (int trackIndex, double beat, bool asAlias)
{
    const auto& state = deps.store.getState();
    const auto& clipboard = state.editorView.clipboardContents;
    if (clipboard.empty() || trackIndex < 0 || trackIndex >= (int) state.tracks.size())
        return;
    const int trackType = (int) state.tracks[(size_t) trackIndex].type;
    // All or nothing: the first entry that doesn't fit ends the paste before anything is
    // dispatched, even if the others would fit.
    for (const auto& entry : clipboard)
        if (! clipFitsTrack ((int) entry.type, trackType))
        {
            ThemedDialog::showMessage ("Paste Error",
                                       "Cannot paste this clip into the selected track because the track type is "
                                       "incompatible.\n\nClipboard contains a '"
                                           + clipKindName ((int) entry.type) + "' clip, but the target track is a '"
                                           + trackKindName (trackType) + "' track.",
                                       deps.shell);
            return;
        }

    std::vector<int64_t> before;
    before.reserve (state.contents.size());
    for (const auto& [id, content] : state.contents)
        before.push_back (id);
    // binary_search below needs ascending ids.
    std::sort (before.begin(), before.end());

    inTransaction ("Paste",
                   [&]
                   {
                       dispatchWithUndo (deps.store, PasteAction{beat, trackIndex, asAlias, {}}, "Paste",
                                         UndoKind::undoable);
                       // Tracks are read from the new clips, not assumed to be trackIndex. With
                       // ids 3 and 7 before and 3, 7, 12 and 13 after, 12 and 13 are new; if both
                       // lie on track 2, it is listed once.
                       std::vector<int> tracks;
                       for (const auto& [id, content] : deps.store.getState().contents)
                           if (! std::binary_search (before.begin(), before.end(), id) && content.trackIndex >= 0
                               && std::find (tracks.begin(), tracks.end(), content.trackIndex) == tracks.end())
                               tracks.push_back (content.trackIndex);
                       queueAutoCrossfade (tracks);
                   });
}
} // namespace Virodad
