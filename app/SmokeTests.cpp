/*
 * Runs a fixed list of quick end-to-end checks over the registries, the state store, the engine
 * and project files, and reports each as passed or failed. A check fails by throwing: the small
 * require helpers turn a false condition into an exception, which the runner catches before it
 * goes on to the next case. Edits go through the store as dispatched actions, as opposed to
 * writing the state directly. Several cases share one representative project, built afresh for
 * each. The registries are process-wide, so each case that needs devices registers them itself and
 * does not lean on an earlier one.
 */
#include "app/SmokeTests.h"

#include "Common/AppLog.h"
#include "Common/RenderPathGuard.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/HostAudioProcessor.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "store/Action.h"
#include "store/ActionKinds.h"
#include "store/StateInvariants.h"
#include "store/StateStore.h"
#include "store/json/ProjectJson.h"
#include "sync/StateStoreProjectPersistence.h"
#include "sync/StateStoreSync.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <stdexcept>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// The name is printed in the report; the function signals success simply by returning.
struct SmokeTestCase
{
    const char* name;
    std::function<void()> test;
};

// Fills in the undo information that belongs to the action's type and returns the action, so it
// can wrap the argument of a dispatch. The type is deduced, so the same call serves every kind of
// action used here.
template <typename Kind> Kind withHead (Kind action)
{
    action.undo = makeActionUndoInfoFor<Kind>();
    return action;
}

// Throwing ends the case at its first unmet condition, so later lines may rely on earlier ones,
// for instance index a list whose size was just checked. The message is built on every call, also
// when the condition holds.
void requireSmoke (bool condition, const juce::String& message)
{
    if (!condition)
        throw std::runtime_error (message.toStdString());
}

// The validator returns a list of violations; a single entry is enough to fail the case.
void requireValidState (const AppState& state, const juce::String& context)
{
    requireSmoke (validateStateInvariants (state).empty(), context + " produced state invariant violations");
}

// Looks for NaN and infinity in every sample of every channel. Level is not judged, so silence
// passes.
void requireFiniteAudio (const juce::AudioBuffer<float>& buffer, const juce::String& context)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            requireSmoke (std::isfinite (buffer.getSample (c, i)), context + " produced non-finite audio");
}

void requireOk (const juce::Result& result, const juce::String& context)
{
    requireSmoke (result.wasOk(), context + ": " + result.getErrorMessage());
}

// Gives the first match in the container's own order, and 0 when the track has no clip, so callers
// treat 0 as "not found".
juce::int64 firstClipOfTrack (const AppState& state, int trackIndex)
{
    for (const auto& [id, clip] : state.contents)
        if (clip.trackIndex == trackIndex)
            return id;
    return 0;
}

// The cases count on new tracks landing in the order of dispatch: the third one added is addressed
// as index 2.
AddTrackAction addTrack (int type)
{
    AddTrackAction a;
    a.trackType = type;
    a.insertIndex = -1;
    a.colorIndex = -1;
    return withHead (a);
}

// Replaces the whole state with a default one of the given track count. The undo case expects
// exactly one entry after its single group, so it relies on the reset leaving no history behind.
void storeOver (StateStore& store, int tracks) { store.resetState (makeDefaultAppState (tracks)); }

// Builds the project through actions in a local store and returns the state by value, so the
// result outlives the store. The round trip, the engine sync and the save case all start from it;
// their expected counts and names must change along with it.
AppState makeRepresentativeSmokeState()
{
    StateStore store;
    storeOver (store, 0);
    // Adds three tracks, so the names, clips and devices below can address them as 0, 1 and 2.
    for (const int type : {0, 1, 2})
        store.dispatch (addTrack (type));
    const char* names[] = {"Smoke Instrument", "Smoke Audio", "Smoke Beats"};
    for (int t = 0; t < 3; ++t)
    {
        SetTrackNameAction a;
        a.trackIndex = t;
        a.name = names[t];
        store.dispatch (withHead (a));
    }
    SetBpmAction bpm;
    bpm.bpm = 128.0;
    store.dispatch (withHead (bpm));
    SetLoopRangeAction range;
    // The loop spans beats 0 to 4, the same stretch each of the clips below fills.
    range.startBeat = 0.0;
    range.endBeat = 4.0;
    store.dispatch (withHead (range));
    SetLoopEnabledAction loop;
    loop.enabled = true;
    store.dispatch (withHead (loop));
    SetTrackVolumeAction volume;
    volume.trackIndex = 0;
    volume.volume = 0.75f;
    store.dispatch (withHead (volume));
    SetTrackPanAction pan;
    pan.trackIndex = 1;
    pan.pan = -0.25f;
    store.dispatch (withHead (pan));

    // A real instrument is made only to obtain a valid starting state for the action; it is
    // released before the dispatch, and the store receives just the id and the state.
    auto piano = InternalInstrumentRegistry::instance().create ("piano");
    if (piano == nullptr)
        throw std::runtime_error ("Internal instrument 'piano' was not created");
    LoadInternalInstrumentAction instrument;
    instrument.trackIndex = 0;
    instrument.instrumentId = "piano";
    instrument.initialState = piano->getState();
    piano.reset();
    store.dispatch (withHead (instrument));

    // Exactly one effect goes on track 0, which the round trip case checks as a count of 1.
    AddInternalEffectAction delay;
    delay.trackIndex = 0;
    delay.internalPluginId = "delay";
    delay.insertIndex = -1;
    store.dispatch (withHead (delay));

    // Each row holds track index, clip type, name and sample length in seconds. Clip types are
    // numbered apart from track types: the third clip has type 3, while its track was added with
    // type 2. Only the clip on track 1 has a sample length.
    const std::tuple<int, int, const char*, double> clips[] = {
        {0, 0, "Smoke Notes", 0.0}, {1, 1, "Smoke Sample", 1.0}, {2, 3, "Smoke Beat", 0.0}};
    for (const auto& [track, type, name, seconds] : clips)
    {
        CreateContentAction c;
        c.trackIndex = track;
        c.type = type;
        c.startBeat = 0.0;
        c.lengthBeats = 4.0;
        c.name = name;
        c.sampleRate = 44100.0;
        c.sampleLengthSeconds = seconds;
        store.dispatch (withHead (c));
    }
    // Copied out here, as the store ends with this function.
    return store.getState();
}

// Plays four blocks of 512 samples, about 43 ms at the 48 kHz the caller prepared. The engine must
// already be prepared and hold its tracks. What is checked is that the run completes and the
// transport reports a stop; the sound itself is not examined.
void runSmokePlayback (HostAudioProcessor& engine)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    // Note on and note off both fall in the first block, at samples 0 and 256.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 256);
    // The suite stands where the transport coordinator would.
    const TransportMutationScope sanctioned;
    // The scope object above lives until the function returns, so it covers both the start here
    // and the stop below.
    engine.play();
    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        engine.processBlock (buffer, midi);
        // Without this the same note would be sent again with each of the remaining blocks.
        midi.clear();
    }
    engine.stop();
    requireSmoke (!engine.playing.load(), "Processor did not stop after smoke playback");
}

// Called by several cases in one process, so the registration functions have to cope with being
// run more than once. MIDI effects are not included.
void registerBuiltIns()
{
    registerAllInternalInstruments();
    registerAllInternalEffects();
}

// The cases run in the order listed. None captures anything, so what they have in common is
// limited to process-wide state such as the registries.
std::vector<SmokeTestCase> smokeCases()
{
    return {
        {"register internal instruments and effects",
         []
         {
             registerBuiltIns();
             auto& instruments = InternalInstrumentRegistry::instance();
             requireSmoke (!instruments.listAvailable().empty(), "No internal instruments were registered");
             requireSmoke (instruments.create ("piano") != nullptr, "Internal instrument registry could not create 'piano'");
             requireSmoke (!listInternalEffects().empty(), "No internal effects were registered");
             const auto* delay = InternalEffectRegistry::instance().findByTypeId ("delay");
             // The order of the operands matters: entry, then factory, then the processor made by
             // it, each looked at only if the one before it exists. The processor is dropped at
             // once.
             requireSmoke (delay != nullptr && delay->processorFactory && delay->processorFactory() != nullptr,
                           "Internal effect registry could not create 'delay'");
         }},
        {"roundtrip representative app state",
         []
         {
             registerBuiltIns();
             // Converts the state to its var form and back in memory; files are covered by the
             // save case further down.
             const auto t = appStateFromVar (appStateToVar (makeRepresentativeSmokeState()));
             // The sizes come first because the checks below index tracks 0 and 2.
             requireSmoke (t.tracks.size() == 3, "State roundtrip lost tracks");
             requireSmoke (t.contents.size() == 3, "State roundtrip lost contents");
             requireSmoke (t.tracks[0].name == "Smoke Instrument", "State roundtrip lost track name");
             requireSmoke (t.tracks[0].internalInstrumentId == "piano", "State roundtrip lost internal instrument");
             requireSmoke (t.tracks[0].effects.size() == 1, "State roundtrip lost internal effect");
             requireSmoke (t.tracks[2].type == TrackState::Type::Drums, "State roundtrip lost beats track type");
             requireSmoke (t.project.isLoopingEnabled, "State roundtrip lost loop enabled state");
             requireValidState (t, "State roundtrip");
         }},
        {"undo and redo grouped edits",
         []
         {
             StateStore store;
             storeOver (store, 3);
             {
                 // The group closes at the end of this block. The history is inspected only after
                 // that, when the three actions have become one undo step.
                 const StateStore::ScopedTransaction group (store, "Smoke track controls");
                 SetTrackMuteAction mute;
                 // No track index is set, so the action's default applies; the check below expects
                 // track 0.
                 mute.mute = true;
                 store.dispatch (withHead (mute));
                 SetTrackSoloAction solo;
                 solo.trackIndex = 1;
                 solo.solo = true;
                 store.dispatch (withHead (solo));
                 SetTrackMonitorAction monitor;
                 monitor.trackIndex = 2;
                 monitor.monitor = true;
                 store.dispatch (withHead (monitor));
             }
             // Fetches the state anew at each use, so no reference is held across the undo and
             // redo dispatches.
             const auto& s = [&]() -> const AppState& { return store.getState(); };
             requireSmoke (store.canUndo(), "Grouped track controls did not create undo history");
             // Three dispatches inside the transaction must leave one entry; three would mean the
             // grouping had no effect.
             requireSmoke (store.getUndoCount() == 1, "Grouped track controls created more than one undo entry");
             requireSmoke (s().tracks[0].mute, "Mute action did not apply");
             requireSmoke (s().tracks[1].solo, "Solo action did not apply");
             requireSmoke (s().tracks[2].monitor, "Monitor action did not apply");
             // Undo is itself dispatched as an action. A single one has to take back mute, solo
             // and monitor together, although they sit on three different tracks.
             store.dispatch (withHead (UndoAction{}));
             requireSmoke (!s().tracks[0].mute, "Undo did not restore mute state");
             requireSmoke (!s().tracks[1].solo, "Undo did not restore solo state");
             requireSmoke (!s().tracks[2].monitor, "Undo did not restore monitor state");
             requireSmoke (store.canRedo(), "Redo was not available after undo");
             // The single redo must bring back all three again, which shows that the group stayed
             // whole in both directions.
             store.dispatch (withHead (RedoAction{}));
             requireSmoke (s().tracks[0].mute, "Redo did not reapply mute state");
             requireSmoke (s().tracks[1].solo, "Redo did not reapply solo state");
             requireSmoke (s().tracks[2].monitor, "Redo did not reapply monitor state");
             requireValidState (s(), "Undo/redo smoke test");
         }},
        {"apply track controls routing and metadata",
         []
         {
             StateStore store;
             storeOver (store, 0);
             for (const int type : {0, 1, 3})
                 store.dispatch (addTrack (type));
             // Routing targets are track ids and not indices, so the id of the third track is read
             // from the store before any routing is set up.
             const auto busId = store.getState().tracks[2].trackId;
             SetProjectMetadataAction meta;
             meta.projectTitle = "Smoke Project";
             meta.comment = "Release smoke test";
             meta.author = "Automation";
             meta.genre = "Test";
             store.dispatch (withHead (meta));
             // This and the next two actions leave the track index at its default; the checks look
             // for their effect on track 0.
             SetTrackArmedAction armed;
             armed.armed = true;
             store.dispatch (withHead (armed));
             SetTrackMonitorAction monitor;
             monitor.monitor = true;
             store.dispatch (withHead (monitor));
             SetTrackEffectChainBypassedAction bypass;
             bypass.bypassed = true;
             store.dispatch (withHead (bypass));
             SetTrackAudioInputChannelAction input;
             input.trackIndex = 1;
             input.channelIndex = 2;
             input.stereo = false;
             store.dispatch (withHead (input));
             SetTrackInputGainAction gain;
             gain.trackIndex = 1;
             gain.gainDb = 6.0f;
             store.dispatch (withHead (gain));
             SetTrackDelayOffsetAction delay;
             delay.trackIndex = 1;
             delay.delayOffsetSamples = 256;
             store.dispatch (withHead (delay));
             // Sets the first routing target. The next action adds a second one, id 0, behind it,
             // so the list should read bus id, then 0.
             SetEffectOutputBusAction bus;
             bus.targetTrackId = busId;
             store.dispatch (withHead (bus));
             AddEffectOutputBusTargetAction master;
             master.targetTrackId = 0;
             store.dispatch (withHead (master));
             // The level is addressed by target id, while the check reads it by position: the bus
             // is the first target, so its level is expected at index 0.
             SetEffectOutputBusTargetLevelAction level;
             level.targetTrackId = busId;
             level.level = 0.5f;
             store.dispatch (withHead (level));

             // The reference is taken after the last dispatch, so all checks see the finished
             // state.
             const auto& s = store.getState();
             requireSmoke (s.projectTitle == "Smoke Project", "Project metadata title did not apply");
             requireSmoke (s.tracks[0].armed, "Track armed state did not apply");
             requireSmoke (s.tracks[0].monitor, "Track monitor state did not apply");
             requireSmoke (s.tracks[0].effectChainBypassed, "Track effect-chain bypass did not apply");
             requireSmoke (s.tracks[1].audioInputChannelIndex == 2, "Audio input channel did not apply");
             requireSmoke (!s.tracks[1].audioInputStereo, "Audio input mono/stereo state did not apply");
             // Levels and gains are floating point, hence a tolerance of 0.001 in place of
             // equality.
             requireSmoke (std::abs (s.tracks[1].audioInputGainDb - 6.0f) < 0.001f, "Input gain did not apply");
             requireSmoke (s.tracks[1].delayOffsetSamples == 256, "Track delay offset did not apply");
             const auto& targets = s.tracks[0].effectOutputBusTargets;
             // Guards the index below, and shows that the second target was added next to the
             // first without replacing it.
             requireSmoke (targets.size() == 2, "Effect routing targets were not added");
             requireSmoke (targets[0] == busId, "Bus routing target did not apply");
             requireSmoke (std::abs (s.tracks[0].effectOutputBusSendLevels[0] - 0.5f) < 0.001f,
                           "Bus routing send level did not apply");
             requireValidState (s, "Track controls/routing smoke test");
         }},
        {"edit clip lifecycle",
         []
         {
             // Takes one clip through create, rename, move, resize, duplicate and change of track.
             // Its start goes from 0 to 2 to 4 and its length from 8 to 6, and the checks read the
             // final values.
             StateStore store;
             storeOver (store, 0);
             store.dispatch (addTrack (0));
             store.dispatch (addTrack (1));
             CreateContentAction create;
             create.lengthBeats = 8.0;
             create.name = "Smoke Clip";
             create.sampleRate = 44100.0;
             store.dispatch (withHead (create));
             // The new clip's id is looked up in the state. Track 0 holds just this one clip, so
             // the first match is the right one.
             const auto id = firstClipOfTrack (store.getState(), 0);
             requireSmoke (id != 0, "Notes clip was not created");
             RenameContentAction rename;
             rename.contentId = id;
             rename.newName = "Smoke Clip Renamed";
             store.dispatch (withHead (rename));
             MoveContentAction move;
             move.contentId = id;
             move.newStartBeat = 2.0;
             store.dispatch (withHead (move));
             ResizeContentAction resize;
             resize.contentId = id;
             // The start repeats the 2.0 set by the move, so only the right edge changes: from 8
             // beats long to 6.
             resize.newStartBeat = 2.0;
             resize.newLengthBeats = 6.0;
             resize.newLoopLengthBeats = -1.0;
             store.dispatch (withHead (resize));
             DuplicateContentAction duplicate;
             duplicate.contentId = id;
             duplicate.offsetBeats = 1.0;
             // An alias keeps a link to its source clip. The original is then moved to another
             // track, and the link must survive that.
             duplicate.asAlias = true;
             store.dispatch (withHead (duplicate));
             MoveContentToTrackAction toTrack;
             toTrack.contentId = id;
             toTrack.newTrackIndex = 1;
             toTrack.newStartBeat = 4.0;
             store.dispatch (withHead (toTrack));

             const auto& s = store.getState();
             const auto* clip = s.findContent (id);
             // Must come before the field checks, which read through the pointer.
             requireSmoke (clip != nullptr, "Original clip disappeared");
             requireSmoke (clip->name == "Smoke Clip Renamed", "Clip rename did not apply");
             requireSmoke (clip->trackIndex == 1, "Clip did not move to target track");
             requireSmoke (std::abs (clip->startBeat - 4.0) < 0.001, "Clip move did not apply");
             requireSmoke (std::abs (clip->lengthBeats - 6.0) < 0.001, "Clip resize did not apply");
             requireSmoke (s.contents.size() == 2, "Alias duplicate was not created");
             // Counts the other clips that resolve to the original. The original itself is left
             // out by its id, so the result is 1 only if the duplicate kept its link.
             int aliases = 0;
             for (const auto& [otherId, other] : s.contents)
                 aliases += otherId != id && other.resolvedSourceId() == id ? 1 : 0;
             requireSmoke (aliases == 1, "Alias duplicate source link was not preserved");
             requireValidState (s, "Content editing smoke test");
         }},
        {"sync state to processor and process audio",
         []
         {
             registerBuiltIns();
             const auto state = makeRepresentativeSmokeState();
             HostAudioProcessor engine;
             // The engine gets its sample rate and block size before any track is built; the block
             // size matches the 512 samples of the playback below.
             engine.prepareToPlay (48000.0, 512);
             {
                 // The sync object works on the engine, so the inner block ends its life before
                 // the engine releases its resources.
                 StateStoreSync sync (engine);
                 sync.syncToEngine (state);
                 // Asks only for the first two tracks; a null pointer means the sync did not
                 // create them.
                 requireSmoke (engine.getTrack (0) != nullptr, "Processor track 0 missing after state sync");
                 requireSmoke (engine.getTrack (1) != nullptr, "Processor track 1 missing after state sync");
                 runSmokePlayback (engine);
             }
             engine.releaseResources();
         }},
        {"process internal instrument MIDI messages",
         []
         {
             registerAllInternalInstruments();
             auto piano = InternalInstrumentRegistry::instance().create ("piano");
             requireSmoke (piano != nullptr, "Internal instrument 'piano' was not created for MIDI smoke test");
             // Rendering needs the sample rate and the largest block size, so this has to come
             // first. The buffer below is exactly that size.
             piano->prepare (48000.0, 512);
             juce::AudioBuffer<float> buffer (2, 512);
             buffer.clear();
             juce::MidiBuffer midi;
             // One event of each kind, one sample apart, reaches the instrument before the note
             // starts, so the note begins with all of them in force.
             midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 96), 0);
             // Controller 64 is the sustain pedal in the MIDI standard. It goes down at sample 1
             // and up at 256, so the note off at 128 arrives while the pedal is held, and the
             // release is put to the test as well.
             midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1);
             // The 14-bit wheel rests at 8192, so 12288 is a bend halfway up.
             midi.addEvent (juce::MidiMessage::pitchWheel (1, 12288), 2);
             midi.addEvent (juce::MidiMessage::channelPressureChange (1, 80), 3);
             midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 70), 4);
             midi.addEvent (juce::MidiMessage::programChange (1, 0), 5);
             midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 6);
             midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8)0), 128);
             midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 256);
             // All events lie within these 512 samples, so one call covers the whole sequence.
             piano->render (buffer, midi);
             requireFiniteAudio (buffer, "Internal instrument MIDI smoke test");
             piano->reset();
         }},
        {"process internal effect and state",
         []
         {
             registerAllInternalEffects();
             const auto* entry = InternalEffectRegistry::instance().findByTypeId ("delay");
             // Ends up null if the entry, its factory or the result is missing, so the single
             // check below covers all three.
             auto delay = entry != nullptr && entry->processorFactory ? entry->processorFactory() : nullptr;
             requireSmoke (delay != nullptr, "Internal effect 'delay' was not created for processing smoke test");
             delay->prepareToPlay (48000.0, 512);
             delay->setTempo (128.0);
             // Hands the processor its own state back, which takes both the writing and the
             // reading side through one turn.
             delay->setState (delay->getState());
             // Called after setState and before the block, so the state just given is in effect
             // when the sound is processed.
             delay->applyPendingState();
             juce::AudioBuffer<float> buffer (2, 512);
             buffer.clear();
             // A single sample of 0.75 in each channel, followed by silence, gives the effect a
             // known input in place of an empty block.
             buffer.setSample (0, 0, 0.75f);
             buffer.setSample (1, 0, 0.75f);
             delay->processBlock (buffer);
             requireFiniteAudio (buffer, "Internal effect processing smoke test");
             delay->reset();
         }},
        {"save and reload representative project",
         []
         {
             registerBuiltIns();
             const auto state = makeRepresentativeSmokeState();
             // A name that does not exist yet keeps the test from overwriting a file in the temp
             // folder.
             const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("virodad-smoke", ".kelv", true);
             HostAudioProcessor engineA;
             engineA.prepareToPlay (48000.0, 512);
             {
                 // The engine must hold the project before the save, since saving takes the engine
                 // as well as the state.
                 StateStoreSync sync (engineA);
                 sync.syncToEngine (state);
             }
             requireOk (StateStoreProjectPersistence::saveProject (file, state, engineA, nullptr),
                        "Smoke project save failed");
             requireSmoke (file.existsAsFile(), "Smoke project file was not created");

             // A second engine and an empty state take the load, so what is found afterwards comes
             // from the file and not from the first engine.
             HostAudioProcessor engineB;
             engineB.prepareToPlay (48000.0, 512);
             AppState loaded;
             juce::AudioPluginFormatManager formats;
             ProjectPersistence::LoadIssueList issues;
             requireOk (StateStoreProjectPersistence::loadProjectNow (file, loaded, engineB, formats, issues),
                        "Smoke project load failed");
             // The same facts as in the in-memory round trip are looked at, this time after a pass
             // through a real file. Sizes again come before the index.
             requireSmoke (loaded.tracks.size() == 3, "Loaded smoke project has wrong track count");
             requireSmoke (loaded.contents.size() == 3, "Loaded smoke project has wrong content count");
             requireSmoke (loaded.tracks[0].internalInstrumentId == "piano",
                           "Loaded smoke project lost internal instrument");
             requireSmoke (!loaded.tracks[0].effects.empty(), "Loaded smoke project lost internal effect");
             requireSmoke (loaded.project.isLoopingEnabled, "Loaded smoke project lost loop state");
             requireValidState (loaded, "Project save/load smoke test");
             // Comes after the last check, when the file is no longer needed.
             file.deleteFile();
             engineA.releaseResources();
             engineB.releaseResources();
         }},
    };
}

// Sends each line to both the console and the log. The stream is flushed with every line, so the
// output so far is visible even if the next case ends the process.
void report (const juce::String& line)
{
    std::cout << line << std::endl;
    AppLog::write ("[SMOKE] " + line);
}
} // namespace

// Runs every case whatever the earlier ones did, so passed and failed together equal the length of
// the list. The caller gets the counts; the reasons appear only in the report.
SmokeTestResult runSmokeTests()
{
    SmokeTestResult result;
    report ("Virodad smoke tests starting");
    for (const auto& c : smokeCases())
    {
        try
        {
            c.test();
            // Reached only when the case returned without throwing.
            ++result.passed;
            report (juce::String ("PASS ") + c.name);
        }
        catch (const std::exception& e)
        {
            ++result.failed;
            report (juce::String ("FAIL ") + c.name + " - " + e.what());
        }
        catch (...)
        {
            // Takes anything thrown that is not a standard exception, so that it too counts as a
            // failure and the remaining cases still run.
            ++result.failed;
            report (juce::String ("FAIL ") + c.name + " - unknown exception");
        }
    }
    report ("Smoke tests complete: " + juce::String (result.passed) + " passed, " + juce::String (result.failed)
            + " failed");
    return result;
}
} // namespace Virodad
