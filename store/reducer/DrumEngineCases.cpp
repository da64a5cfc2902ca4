/*
 * Edits the drum engine state of a track: one parameter of one lane, the loaded kit, or the state
 * as a whole. That state is a tree of reference-counted JSON objects, so the first two edits work
 * on a clone from ownedEngineState and store it back when finished. The engine state carries its
 * own kit name, lane count and lane list, which the cases keep in step with each other.
 */
#include "Common/JsonReaders.h"
#include "store/Action.h"
#include "store/reducer/ClipDataCaseList.h"
#include "store/reducer/DrumGridLimits.h"
#include "store/reducer/ReducerCases.h"

#include <algorithm>

namespace VirodadStore
{
namespace
{
const juce::Identifier kitNameKey ("kitName");
const juce::Identifier numTracksKey ("numTracks");
const juce::Identifier drumTracksKey ("drumTracks");
const juce::Identifier drumSamplesKey ("drumSamples");

// The index check must come first, as the type test reads the track.
bool isDrumsTrack (const AppState& state, int trackIndex)
{
    return isValidTrackIndex (state, trackIndex) &&
           state.tracks[(std::size_t)trackIndex].type == TrackState::Type::Drums;
}

// Builds a new object on each call. A var shares its object when copied, so reusing one lane would
// let an edit to it show in every lane made from it.
juce::var defaultDrumLane()
{
    auto* lane = new juce::DynamicObject();
    // Widened from float, the same way lane parameters are stored below, so a volume set to 0.8f
    // later gives exactly this value.
    lane->setProperty ("volume", (double)0.8f);
    lane->setProperty ("pan", 0.0);
    lane->setProperty ("pitch", 0.0);
    lane->setProperty ("solo", false);
    lane->setProperty ("mute", false);
    lane->setProperty ("name", "Track");
    lane->setProperty ("category", juce::String());
    lane->setProperty ("midiNote", -1);
    return juce::var (lane);
}

// The engine state as an object of its own: older states in the undo history
// share the input's objects and must keep their data.
juce::var ownedEngineState (const juce::var& engineState)
{
    // An array passes isObject() too; only an object is kept.
    return engineState.getDynamicObject() != nullptr ? engineState.clone() : juce::var (new juce::DynamicObject());
}
} // namespace

AppState reduceSetBeatsDrumParam (const AppState& state, const SetBeatsDrumParamAction& action)
{
    // Drum lanes are numbered below drumLaneCount; a lane beyond that would
    // make the list grow without bound.
    if (!isDrumsTrack (state, action.trackIndex) || action.drumTrack < 0 || action.drumTrack >= drumLaneCount)
        return state;

    return editTrack (state, action.trackIndex,
                      [&] (TrackState& track)
                      {
                          // The clone is deep: the lane objects reached through it are copies too,
                          // and can be written in place further down.
                          auto engineState = ownedEngineState (track.beatsEngineState);
                          auto* engine = engineState.getDynamicObject();

                          // The count grows to take in the addressed lane and never shrinks: with
                          // 8 stored, lane 10 makes it 11, while lane 3 leaves it at 8.
                          const auto laneCount =
                              std::max (Virodad::readJsonInt (engineState, "numTracks", 0), action.drumTrack + 1);
                          engine->setProperty (numTracksKey, laneCount);

                          juce::Array<juce::var> lanes;

                          if (const auto* existing = engine->getProperty (drumTracksKey).getArray())
                              lanes = *existing;

                          // Missing lanes up to the count get defaults. The cap stops a large
                          // stored count from filling the list past 24, and since the addressed
                          // lane is below both bounds, the reference taken next always exists.
                          while (lanes.size() < std::min (laneCount, drumLaneCount))
                              lanes.add (defaultDrumLane());

                          auto& lane = lanes.getReference (action.drumTrack);

                          if (lane.getDynamicObject() == nullptr) // an array is isObject() too
                              lane = juce::var (new juce::DynamicObject());

                          // Switches are stored as booleans, on from 0.5 upwards; any other
                          // parameter is stored as a number under the name the action gives.
                          if (action.param == "mute" || action.param == "solo")
                              lane.getDynamicObject()->setProperty (action.param, action.value >= 0.5f);
                          else
                              lane.getDynamicObject()->setProperty (action.param, (double)action.value);

                          // The list was copied out of the engine object, so added or replaced
                          // lanes reach the state only through this write.
                          engine->setProperty (drumTracksKey, lanes);
                          track.beatsEngineState = std::move (engineState);
                      });
}

AppState reduceLoadBeatsKit (const AppState& state, const LoadBeatsKitAction& action)
{
    if (!isDrumsTrack (state, action.trackIndex))
        return state;

    return editTrack (state, action.trackIndex,
                      [&] (TrackState& track)
                      {
                          track.beatsKitName = action.kitName;

                          auto engineState = ownedEngineState (track.beatsEngineState);
                          auto* engine = engineState.getDynamicObject();

                          // Lanes and samples belong to the kit they were set up for.
                          if (engine->getProperty (kitNameKey).toString() != action.kitName)
                          {
                              engine->removeProperty (numTracksKey);
                              engine->removeProperty (drumTracksKey);
                              engine->removeProperty (drumSamplesKey);
                          }

                          engine->setProperty (kitNameKey, action.kitName);
                          track.beatsEngineState = std::move (engineState);
                      });
}

AppState reduceSetBeatsEngineState (const AppState& state, const SetBeatsEngineStateAction& action)
{
    // The new state is stored as given and may share its object with the action. The other cases
    // clone before they write, so their later edits do not reach it.
    return editTrack (state, action.trackIndex, [&] (TrackState& track) { track.beatsEngineState = action.newState; });
}
} // namespace VirodadStore
