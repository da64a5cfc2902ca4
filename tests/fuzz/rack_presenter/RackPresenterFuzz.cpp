// Every track's rack, and the master's, built from a project document: each
// view model shows the track it was asked for with one slot per stored slot,
// every slot with an id, a name and a positive instance number.

#include "fuzz/FuzzInput.h"

#include "rack/RackPresenter.h"
#include "store/StateNormalizer.h"
#include "store/json/ProjectJson.h"

namespace
{
// A template so that one check serves the audio, MIDI and master chains; what names the chain in
// the failure text.
template <typename Slot>
void checkSlots (const std::vector<Slot>& slots, size_t stored, const char* what)
{
    if (slots.size() != stored)
        VirodadFuzz::fail (juce::String (what) + ": slot count differs from the stored chain");
    // Each slotIndex must equal the slot's place in the list, so the third slot carries 2, while
    // instance numbers start at 1.
    for (size_t n = 0; n < slots.size(); ++n)
        if (slots[n].slotId.isEmpty() || slots[n].name.isEmpty() || slots[n].instanceNumber < 1
            || slots[n].slotIndex != (int) n)
            VirodadFuzz::fail (juce::String (what) + ": a slot without id, name or number");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Virodad::Rack;
    const auto state = VirodadStore::normalizeState (
        VirodadStore::appStateFromVar (VirodadFuzz::jsonFromBytes (data, size)));
    RackPresenter::Dependencies deps;
    // The explicit return type hands out a reference to state instead of a copy. state is declared
    // before the presenter, so it outlives it.
    deps.getState = [&state]() -> const VirodadStore::AppState& { return state; };
    RackPresenter presenter (std::move (deps));

    for (int i = 0; i < (int) state.tracks.size(); ++i)
    {
        // buildViewModel takes no index, so the selection has to come first.
        presenter.selectTrack (i);
        const auto v = presenter.buildViewModel();
        const auto& track = state.tracks[(size_t) i];
        if (!v.hasRack || v.owner.trackIndex != i || v.owner.trackId != track.trackId || v.title.isEmpty())
            VirodadFuzz::fail ("a track's rack is not shown for it");
        checkSlots (v.audioSlots, track.effects.size(), "effects");
        const bool instrument = track.type == VirodadStore::TrackState::Type::Instrument;
        // Only an instrument track shows MIDI slots: on any other type the expected count is 0,
        // even if midiEffects holds entries.
        checkSlots (v.midiSlots, instrument ? track.midiEffects.size() : 0, "MIDI effects");
        if (v.instrument.has_value() != instrument || v.outputTargets.empty())
            VirodadFuzz::fail ("instrument slot or outputs wrong");
    }
    presenter.selectMaster();
    const auto m = presenter.buildViewModel();
    if (!m.isMaster || !m.outputTargets.empty())
        VirodadFuzz::fail ("the master rack");
    checkSlots (m.audioSlots, state.project.masterEffects.size(), "master effects");
    // One past the last index: with 3 tracks this selects 3, with none 0. The master selected just
    // before must not stay on show.
    presenter.selectTrack ((int) state.tracks.size());
    if (presenter.buildViewModel().hasRack)
        VirodadFuzz::fail ("a rack past the last track");
    return 0;
}
