/*
 * Loads a project file into an AppState and the engine, and builds and writes the JSON when
 * saving. A load reads the document, plans the tracks, syncs the state, swaps saved plug-ins into
 * their slots, prepares the chains and rebuilds the notes, and hands the state out at the end.
 * Work that may need the message thread goes there through runOnMessageThreadAndWait, with the
 * engine lock released by the waiting thread. Plug-in state bytes are collected for the caller to
 * apply afterwards. Saving merges entries taken from the live plug-ins into the state's JSON and
 * makes its paths relative.
 */
#include "sync/StateStoreProjectPersistence.h"
#include "sync/ProjectDocumentLoad.h"

#include "Common/AppLog.h"
#include "Common/JsonReaders.h"
#include "Common/RegularFile.h"
#include "Common/TrackColourThemes.h"
#include "Common/SafeJson.h"
#include "platform/DurableFileReplace.h"
#include "plugins/PluginInstanceLifetime.h"
#include "store/json/ProjectJson.h"
#include "sync/AutomationValueSpaceUpgrade.h"
#include "store/json/JsonTextWriter.h"
#include "sync/MessageThreadHandover.h"
#include "sync/PluginRestore.h"
#include "sync/ProjectDocumentRead.h"
#include "sync/ProjectPaths.h"
#include "sync/StateStoreSync.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace VirodadStore
{
namespace
{
using ProjectPersistence::LoadIssueList;
using Deferred = StateStoreProjectPersistence::DeferredPluginState;

void log (const juce::String& line)
{
    Virodad::AppLog::write (line);
}

// Holds the engine's project-load flag and the retire drain's suspension for
// the load, and clears both on every way out.
struct LoadFlag
{
    explicit LoadFlag (HostAudioProcessor& e) : engine (e)
    {
        // The drain is suspended before the flag is raised and resumed after it is cleared, so the
        // flag's whole span lies within the suspension.
        engine.setNodeRetireDrainSuspended (true);
        engine.setProjectLoadInProgress (true);
        // Once through the lock, no block that began before the flag still runs.
        const juce::ScopedLock sl (engine.getEngineLock());
    }
    ~LoadFlag()
    {
        engine.setProjectLoadInProgress (false);
        engine.setNodeRetireDrainSuspended (false);
    }
    HostAudioProcessor& engine;
};

// Numbers shown to the user start at 1: an unnamed track with index 0 reads "Track 1".
juce::String trackLabel (const TrackState& s)
{
    return s.name.isNotEmpty() ? s.name : "Track " + juce::String (s.index + 1);
}

// Whether preparing a chain calls into a hosted plug-in.
template <typename Slots>
bool anyHosted (const Slots& slots)
{
    return std::any_of (slots.begin(), slots.end(), [] (const auto* slot) { return slot != nullptr && slot->hostedPlugin != nullptr; });
}

// Decides at the end of a load where a track is prepared: on the message thread if this is true,
// otherwise on the loading thread. Call it under the engine lock, since it reads the live slots.
bool holdsHostedPlugin (const Track& track)
{
    return track.hostedInstrument != nullptr || anyHosted (track.effectSlots) || anyHosted (track.midiEffectSlots);
}

// Whether the state names any hosted plug-in by its path: MIDI effects and
// master effects too, which the progress count leaves out but the sync makes.
bool namesHostedPlugins (const AppState& state)
{
    // Generic because master, track and MIDI effects are lists of differing types that share a
    // pluginPath field.
    const auto named = [] (const auto& slots)
    { return std::any_of (slots.begin(), slots.end(), [] (const auto& s) { return s.pluginPath.isNotEmpty(); }); };
    return named (state.project.masterEffects)
           || std::any_of (state.tracks.begin(), state.tracks.end(),
                           [&] (const TrackState& t)
                           { return t.instrumentPluginPath.isNotEmpty() || named (t.effects) || named (t.midiEffects); });
}

// Saved slot lists hold a void entry where a slot has no hosted plug-in; this tells such entries
// from real ones.
bool isObject (const juce::var& v)
{
    return v.getDynamicObject() != nullptr;
}

// Notes the saved state of a restored plug-in for later. The list does not own the instance, so
// the instance must still be alive when the state is applied.
void keepDeferredState (std::vector<Deferred>* deferred, juce::AudioPluginInstance* instance, const juce::var& entry)
{
    if (deferred == nullptr)
        return;
    const auto text = Virodad::readJsonString (entry, "state", {});
    if (text.isEmpty())
        return;
    juce::MemoryBlock bytes;
    // Text that does not decode is dropped without an issue entry, and the plug-in keeps the state
    // it was created with.
    if (bytes.fromBase64Encoding (text))
        deferred->push_back ({instance, std::move (bytes)});
}

// Restores one saved plug-in: made with the engine lock released, installed
// under it by `install`.
struct Restorer
{
    // The references point at the arguments and locals of the running loadDocument, so a Restorer
    // is good for that call alone.
    HostAudioProcessor& engine;
    juce::AudioPluginFormatManager& formats;
    LoadIssueList* issues;
    std::vector<Deferred>* deferred;
    const std::function<bool()>& shouldStop;
    std::function<void (const juce::String&)> report;

    // `install` also runs when the restore failed, with a null instance, so that it can mark the
    // slot as failed. It is called under the engine lock and must not wait for the message thread.
    // The return value tells whether an instance was made.
    template <typename Install>
    bool restore (const juce::var& entry, const juce::String& trackText, const juce::String& slotText, Install install)
    {
        juce::PluginDescription described;
        auto instance = restorePluginFromJson (entry, formats, described, issues, trackText, slotText, shouldStop);
        // Taken before the move below, which leaves `instance` empty; afterwards it serves as the
        // mark of success and as the key for the deferred state.
        auto* raw = instance.get();
        {
            const juce::ScopedLock sl (engine.getEngineLock());
            install (std::move (instance), described);
        }
        if (raw != nullptr)
            keepDeferredState (deferred, raw, entry);
        return raw != nullptr;
    }
};

constexpr const char* restoreFailedText = "Plugin instance could not be restored.";

// Under the engine lock and the chain's spin lock.
void installRestoredEffect (EffectSlot& slot, std::unique_ptr<juce::AudioPluginInstance> instance,
                            const juce::PluginDescription& described, const juce::String& path,
                            HostAudioProcessor& engine)
{
    if (instance != nullptr)
    {
        // The engine may not have a block size yet; at least 1 keeps the buffer sizes above zero.
        const int block = juce::jmax (1, engine.getEngineBlockSize());
        // The slot holds a raw owning pointer, so release() hands ownership over. The old plug-in
        // is kept aside and destroyed last, when the slot already points at the new one.
        auto* previous = std::exchange (slot.hostedPlugin, instance.release());
        slot.description = described;
        // The path from the project state wins over the one found while restoring, so the slot and
        // the state keep naming the plug-in alike.
        if (path.isNotEmpty())
            slot.description.fileOrIdentifier = path;
        slot.isBuiltIn = false;
        slot.loadFailed = false;
        slot.loadError = {};
        // Room for four engine blocks in two channels: a block of 512 gives 2048 samples per
        // channel.
        slot.scratchA.setSize (2, 4 * block);
        slot.prepareHostedChannelBuffers (block);
        destroyPluginInstance (previous);
    }
    else
    {
        // A failed restore leaves the slot's plug-in pointer alone and records the wanted path
        // with the error, so the slot still tells which plug-in it stands for.
        slot.description.fileOrIdentifier = path;
        slot.loadFailed = true;
        slot.loadError = restoreFailedText;
    }
    slot.crashed = false;
}

// Instances are swapped into slots already in their chains, so the chains
// keep their members and need no new publication.
void restoreSavedPlugins (const AppState& state, const juce::var& plugins, Restorer& r)
{
    auto& engine = r.engine;
    // Saved entries are found by the track's index as text: index 3 looks up the key "3". Tracks
    // without an engine slot or without an entry are passed over.
    for (const auto& s : state.tracks)
    {
        auto* track = engine.getTrack (s.index);
        const auto key = juce::String (s.index);
        if (track == nullptr || !plugins.hasProperty (key))
            continue;
        const auto entry = plugins[key.toRawUTF8()];
        const auto label = trackLabel (s);

        // Needs both the saved entry and a path in the state; an entry whose track names no
        // instrument in the state is ignored.
        if (entry.hasProperty ("instrument") && s.instrumentPluginPath.isNotEmpty())
        {
            const auto inst = entry["instrument"];
            log ("[ProjectLoad][plugin] track=" + key + " instrument='" + Virodad::readJsonString (inst, "name", {}) +
                 "' path='" + s.instrumentPluginPath + "' restoring...");
            r.report ("Loading plugin: " + Virodad::readJsonString (inst, "name", "Instrument") + " (" + label + ")");
            const bool ok =
                r.restore (inst, s.name, "Instrument",
                           [&] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::PluginDescription& d)
                           {
                               // Recorded for a failed restore too, so the track names the path
                               // that was tried.
                               track->loadedInstrumentPath = s.instrumentPluginPath;
                               if (instance != nullptr)
                               {
                                   const int block = juce::jmax (1, engine.getEngineBlockSize());
                                   // The play head and the rate are set while the instance is
                                   // still private, so it has them once the track can reach it.
                                   // The size given is four engine blocks, as for the effects'
                                   // scratch buffer.
                                   instance->setPlayHead (&engine);
                                   instance->setRateAndBufferSizeDetails (engine.getEngineSampleRate(), block * 4);
                                   // Read before release() below, which empties `instance`.
                                   track->instrumentName = instance->getName();
                                   auto* previous = std::exchange (track->hostedInstrument, instance.release());
                                   track->instrumentCrashed.store (false);
                                   track->hostedInstrumentDescription = d;
                                   track->hostedInstrumentDescription.fileOrIdentifier = s.instrumentPluginPath;
                                   track->instrumentLoadFailed = false;
                                   track->instrumentLoadError = {};
                                   // Destroyed after the track has let go of it, still under the
                                   // engine lock that restore() holds around this lambda.
                                   destroyPluginInstance (previous);
                               }
                               else
                               {
                                   track->hostedInstrumentDescription.fileOrIdentifier = s.instrumentPluginPath;
                                   track->instrumentLoadFailed = true;
                                   track->instrumentLoadError = restoreFailedText;
                               }
                           });
            log ("[ProjectLoad][plugin] track=" + key + " instrument restore returned " + (ok ? "OK" : "NULL"));
        }

        if (const auto* effects = entry["effects"].getArray())
        {
            // Slots and saved entries are matched by position, which is why void entries must stay
            // in the list. The loop ends with the shorter of the two.
            for (int i = 0; i < track->effectSlots.size() && i < effects->size(); ++i)
            {
                const auto& element = effects->getReference (i);
                // Skips slots that had no hosted plug-in when the project was saved, so a built-in
                // effect is not marked as failed.
                if (!isObject (element) || track->effectSlots[i] == nullptr)
                    continue;
                const auto name = Virodad::readJsonString (element, "name", {});
                log ("[ProjectLoad][plugin] track=" + key + " effect[" + juce::String (i) + "]='" + name +
                     "' restoring...");
                r.report ("Loading effect: " + Virodad::readJsonString (element, "name", "Effect") + " (" + label +
                          ", Slot " + juce::String (i + 1) + ")");
                // The state's list can be shorter than the engine's. The path is then empty, and a
                // successful restore keeps the identifier from its own description.
                const auto path = i < (int)s.effects.size() ? s.effects[(size_t)i].pluginPath : juce::String();
                const bool ok = r.restore (
                    element, s.name, "Effect " + juce::String (i + 1),
                    [&] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::PluginDescription& d)
                    {
                        // Looked up again, because the instance was made with the engine lock
                        // released and the earlier check no longer proves that the slot is there.
                        if (auto* slot = track->effectSlots[i])
                        {
                            // Taken inside the engine lock. Code that needs both locks must keep
                            // this order, or two threads could each wait for the other.
                            const juce::SpinLock::ScopedLockType chain (track->effectChainLock);
                            installRestoredEffect (*slot, std::move (instance), d, path, engine);
                        }
                    });
                log ("[ProjectLoad][plugin] track=" + key + " effect[" + juce::String (i) + "] restore returned " +
                     (ok ? "OK" : "NULL"));
            }
        }

        if (const auto* midi = entry["midiEffects"].getArray())
        {
            // Same matching by position as for the audio effects, but the install step is written
            // out here because a MIDI slot has its own preparation and a modulation bridge.
            for (int i = 0; i < track->midiEffectSlots.size() && i < midi->size(); ++i)
            {
                const auto& element = midi->getReference (i);
                if (track->midiEffectSlots[i] == nullptr || !isObject (element))
                    continue;
                r.report ("Loading MIDI effect: " + Virodad::readJsonString (element, "name", "MIDI Effect") + " (" +
                          label + ", Slot " + juce::String (i + 1) + ")");
                const auto path = i < (int)s.midiEffects.size() ? s.midiEffects[(size_t)i].pluginPath : juce::String();
                r.restore (element, s.name, "MIDI Effect " + juce::String (i + 1),
                           [&] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::PluginDescription& d)
                           {
                               auto* slot = track->midiEffectSlots[i];
                               if (slot == nullptr)
                                   return;
                               const double rate = engine.getEngineSampleRate();
                               const int block = engine.getEngineBlockSize();
                               if (instance != nullptr)
                               {
                                   // Prepared before the chain lock: plug-ins may take long.
                                   instance->setPlayHead (&engine);
                                   // Skipped while the engine has no sample rate or block size, as
                                   // there is nothing valid to prepare with.
                                   if (rate > 0.0 && block > 0)
                                       MidiEffectSlot::prepareHostedInstance (*instance, rate, block);
                               }
                               // A thread that waits for a SpinLock may burn processor time, so
                               // the slow preparation stays outside and this stretch covers the
                               // swap and the slot's own fields.
                               const juce::SpinLock::ScopedLockType chain (track->midiChainLock);
                               if (instance != nullptr)
                               {
                                   auto* previous = std::exchange (slot->hostedPlugin, instance.release());
                                   slot->description = d;
                                   if (path.isNotEmpty())
                                       slot->description.fileOrIdentifier = path;
                                   slot->isBuiltIn = false;
                                   slot->prepareHostedBuffers (juce::jmax (1, block));
                                   // Comes after the swap, so the slot already holds the new
                                   // instance when the bridge is attached.
                                   slot->attachModulationBridge();
                                   slot->loadFailed = false;
                                   slot->loadError = {};
                                   destroyPluginInstance (previous);
                               }
                               else
                               {
                                   slot->description.fileOrIdentifier = path;
                                   slot->loadFailed = true;
                                   slot->loadError = restoreFailedText;
                               }
                               slot->crashed = false;
                           });
            }
        }
    }

    if (const auto* master = plugins["masterEffects"].getArray())
    {
        // Master slots follow the same rule as track effects: saved entry i belongs to slot i, and
        // void entries are skipped.
        for (int i = 0; i < engine.masterEffectSlots.size() && i < master->size(); ++i)
        {
            const auto& element = master->getReference (i);
            if (!isObject (element) || engine.masterEffectSlots[i] == nullptr)
                continue;
            const auto name = Virodad::readJsonString (element, "name", {});
            log ("[ProjectLoad][plugin] master[" + juce::String (i) + "]='" + name + "' restoring...");
            r.report ("Loading master effect: " + Virodad::readJsonString (element, "name", "Master Effect") +
                      " (Slot " + juce::String (i + 1) + ")");
            const auto& masterStates = state.project.masterEffects;
            const auto path = i < (int)masterStates.size() ? masterStates[(size_t)i].pluginPath : juce::String();
            const bool ok = r.restore (
                element, "Master", "Effect " + juce::String (i + 1),
                [&] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::PluginDescription& d)
                {
                    // The master chain has a spin lock of its own, again taken inside the engine
                    // lock.
                    const juce::SpinLock::ScopedLockType chain (engine.masterChainLock);
                    installRestoredEffect (*engine.masterEffectSlots[i], std::move (instance), d, path, engine);
                });
            log ("[ProjectLoad][plugin] master[" + juce::String (i) + "] restore returned " + (ok ? "OK" : "NULL"));
        }
    }
}

void checkSampleFiles (const AppState& state, HostAudioProcessor& engine, LoadIssueList* issues)
{
    for (const auto& [id, clip] : state.contents)
    {
        // Clips of other types, and sample clips without a file, have nothing to look for.
        if (clip.type != ContentState::Type::Sample || clip.sampleFilePath.isEmpty())
            continue;
        // Clips on tracks without an engine slot are skipped here; checkTrackSlots reports those
        // tracks as a whole.
        auto* track = engine.getTrack (clip.trackIndex);
        if (track == nullptr)
            continue;

        const TrackContent* engineClip = nullptr;
        // Finds the engine's clip by its unique id; the engine knows whether the sample was really
        // loaded, which the file's mere existence would not show.
        for (auto* c : track->contents)
            if (c != nullptr && c->uniqueId == id)
                engineClip = c;

        // The content sync loads sample files; without its clip the file itself is checked.
        const bool loaded = engineClip != nullptr ? engineClip->sampleLoaded
                                                  : juce::File::isAbsolutePath (clip.sampleFilePath) &&
                                                        juce::File (clip.sampleFilePath).existsAsFile();
        if (loaded)
            continue;

        const auto clipName = engineClip != nullptr ? engineClip->name : clip.name;
        // Shows a short name: a full path gives its file name, other text what follows the last
        // "/", so "project:audio/k.wav" reads "k.wav". Text without a slash is shown whole.
        auto shown = juce::File::isAbsolutePath (clip.sampleFilePath)
                         ? juce::File (clip.sampleFilePath).getFileName()
                         : clip.sampleFilePath.fromLastOccurrenceOf ("/", false, false);
        // Text that ends in "/" leaves nothing to show, so the clip's name stands in.
        if (shown.isEmpty())
            shown = clipName.isNotEmpty() ? clipName : juce::String ("(unknown)");
        const auto trackName =
            (size_t)clip.trackIndex < state.tracks.size() ? state.tracks[(size_t)clip.trackIndex].name : juce::String();
        addLoadIssue (issues, "Sample file not found or failed to load: " + shown,
                      "Track: " + trackName + "\nClip: " + clipName + "\nFile: " + clip.sampleFilePath);
    }
}

// A built-in instrument whose sample set is not installed: a problem of the track that uses it.
void checkSampleSets (const AppState& state, HostAudioProcessor& engine, LoadIssueList* issues)
{
    // Must run after the sync, since it asks the built-in instruments that the engine tracks hold
    // by then. An empty answer from getMissingSampleSet means there is nothing to report.
    for (const auto& s : state.tracks)
    {
        auto* track = engine.getTrack (s.index);
        if (track == nullptr || track->builtInInstrument == nullptr)
            continue;
        const auto missing = track->builtInInstrument->getMissingSampleSet();
        if (missing.isEmpty())
            continue;
        // The folder named in the advice is the instrument's id in lower case.
        const auto folder = s.internalInstrumentId.toLowerCase();
        const auto name = s.name.isNotEmpty() ? s.name : "Track " + juce::String (s.index + 1);
        addLoadIssue (issues, "Sample set not found: " + missing,
                      "(track \"" + name + "\", " + track->builtInInstrument->getName() + "): install it in Resources/"
                          + folder + " beside the program or in Documents/Virodad/Samples/" + folder
                          + "; the track stays silent until then.");
    }
}

// Tracks past the engine's slots are kept in the project but never play.
void checkTrackSlots (const AppState& state, HostAudioProcessor& engine, LoadIssueList* issues)
{
    constexpr int listed = 10;
    juce::StringArray unplayed;
    int count = 0;
    // The count goes up for each unplayed track, but names are added for the first ten. With 13
    // such tracks the list holds ten names and then "and 3 more".
    for (const auto& track : state.tracks)
        if (engine.getTrack (track.index) == nullptr && ++count <= listed)
            unplayed.add (juce::String (track.index + 1) + (track.name.isNotEmpty() ? " " + track.name : juce::String()));
    if (count == 0)
        return;
    if (count > listed)
        unplayed.add ("and " + juce::String (count - listed) + " more");
    addLoadIssue (issues,
                  juce::String (count) + " track(s) beyond the first " +
                      juce::String (HostAudioProcessor::maxTracks) + " are not played",
                  "The engine plays " + juce::String (HostAudioProcessor::maxTracks) +
                      " tracks; these stay in the project but are silent:\n" + unplayed.joinIntoString ("\n"));
}

// Copies interface flags from the state to the engine's slots, matched by position up to the
// shorter list. It must follow the sync, which brings the chains in line with the state.
void copyPanelFlags (const AppState& state, HostAudioProcessor& engine)
{
    const juce::ScopedLock sl (engine.getEngineLock());
    for (const auto& s : state.tracks)
    {
        auto* track = engine.getTrack (s.index);
        if (track == nullptr)
            continue;
        for (int i = 0; i < track->effectSlots.size() && i < (int)s.effects.size(); ++i)
            if (auto* slot = track->effectSlots[i])
                slot->modulatorsPanelOpen = s.effects[(size_t)i].modulatorsPanelOpen;
        for (int i = 0; i < track->midiEffectSlots.size() && i < (int)s.midiEffects.size(); ++i)
            if (auto* slot = track->midiEffectSlots[i])
            {
                slot->modulatorsPanelOpen = s.midiEffects[(size_t)i].modulatorsPanelOpen;
                // A modulator state is taken over only if the project holds an array; otherwise
                // the slot keeps what it has.
                if (s.midiEffects[(size_t)i].modulatorSlots.isArray())
                    slot->modulatorState = s.midiEffects[(size_t)i].modulatorSlots;
            }
    }
}
} // namespace

//==============================================================================
juce::Result StateStoreProjectPersistence::readProjectFile (const juce::File& file,
                                                            ProjectPersistence::LoadIssueList* issues,
                                                            bool applyLegacyTrackColors, ProjectDocument& out)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("File does not exist: " + file.getFullPathName());
    // A pipe or a device also exists as a file, but reading one could block without end.
    if (!Virodad::isRegularFile (file))
        return juce::Result::fail ("Not a regular file: " + file.getFullPathName());
    const auto tooLarge = juce::Result::fail ("Project file is too large: " + file.getFullPathName());
    // Tested before reading, so that an oversized file is turned away without using memory for it.
    if (file.getSize() > maxProjectFileBytes)
        return tooLarge;

    // The size may change between the check and the read: the read is capped too.
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return juce::Result::fail ("Could not open: " + file.getFullPathName());
    juce::MemoryBlock bytes;
    // Asks for one byte more than allowed, which tells a file at the limit from one above it: with
    // a limit of 100, reading 100 bytes is accepted and reading 101 is refused.
    if (in.readIntoMemoryBlock (bytes, maxProjectFileBytes + 1); (juce::int64)bytes.getSize() > maxProjectFileBytes)
        return tooLarge;

    // The length is cast to int, so maxProjectFileBytes has to stay within the range of an int.
    return readProjectDocument (juce::String::createStringFromData (bytes.getData(), (int)bytes.getSize()), file,
                                issues, applyLegacyTrackColors, out);
}

// Goes through the same reading steps as a real load and throws the document away. No engine is
// involved, and the caller learns the result but not the single issues.
juce::Result StateStoreProjectPersistence::checkProjectFile (const juce::File& file)
{
    ProjectDocument document;
    return readProjectFile (file, nullptr, false, document);
}

// Reads the file first and touches the engine's content only once the document is complete. If
// reading fails, `stateOut` is left as it was.
juce::Result StateStoreProjectPersistence::loadProject (const juce::File& file, AppState& stateOut,
                                                        HostAudioProcessor& engine,
                                                        juce::AudioPluginFormatManager& formats, LoadIssueList* issues,
                                                        ProgressCallback progress, std::vector<Deferred>* deferred,
                                                        bool applyLegacyTrackColors, bool upgradeLoadedState,
                                                        const std::function<bool()>& shouldStop)
{
    ProjectDocument document;
    if (const auto read = readProjectFile (file, issues, applyLegacyTrackColors, document); read.failed())
    {
        // The window raised the flags before starting the load.
        engine.setProjectLoadInProgress (false);
        engine.setNodeRetireDrainSuspended (false);
        return read;
    }
    // The flags are still raised here; the LoadFlag in loadDocument sets them again and clears
    // them when it leaves.
    return loadDocument (std::move (document), stateOut, engine, formats, issues, std::move (progress), deferred,
                         upgradeLoadedState, shouldStop);
}

// Brings a document that is already read into the engine. Plug-ins, samples or tracks that could
// not be taken up become entries in `issues`, not a failed result. When `deferred` is given, the
// caller has to apply the states collected there.
juce::Result loadDocument (ProjectDocument&& document, AppState& stateOut, HostAudioProcessor& engine,
                           juce::AudioPluginFormatManager& formats, LoadIssueList* issues,
                           StateStoreProjectPersistence::ProgressCallback progress, std::vector<Deferred>* deferred,
                           bool upgradeLoadedState, const std::function<bool()>& shouldStop)
{
    // Must be a named variable: it lives until the function returns, after the last rebuild. A
    // temporary would clear the flags at once.
    const LoadFlag loading (engine);

    // The load always succeeds.
    AppState state = std::move (document.state);
    // A reference into `document`, which stays valid because only its `state` member was moved
    // out.
    const auto& plugins = document.plugins;
    const bool hasPlugins = isObject (plugins);
    const int named = document.namedPlugins;
    const int saved = document.savedPlugins;

    StateStoreSync sync (engine);
    // Notes are built once, by the rebuild of every track at the end.
    sync.contentRepository().leaveNoteRebuildsToCaller (true);

    // Steps are tracks plus plug-ins: 8 tracks with 5 saved entries make 13, and 8 tracks with no
    // entries but 3 named plug-ins make 11. The lower bound of 1 spares a receiver a division by
    // zero in an empty project.
    const int expected = saved > 0 ? saved : named;
    const int trackCount = (int)state.tracks.size();
    const int total = juce::jmax (1, trackCount + expected);
    int done = 0;
    // Sends the present count and does not advance it; whoever completes a step raises `done`
    // first.
    auto report = [&] (const juce::String& text)
    {
        if (progress)
            progress (text, done, total);
    };

    report ("Parsing project...");

    {
        const juce::ScopedLock sl (engine.getEngineLock());
        for (size_t position = 0; position < state.tracks.size(); ++position)
        {
            const auto& s = state.tracks[position];
            // A track without an engine slot is not planned but still counts as a step, since
            // `total` includes it.
            if (auto* track = engine.getTrack (s.index))
                TrackStatePlanner::planTrack (s, track, engine.getEngineLock(),
                                              TrackStatePlanner::directApplySink (*track), false);
            ++done;
            report ("Initializing track " + juce::String ((int)position + 1) + "/" + juce::String (trackCount));
        }
        // Once for the tracks together, still under the lock under which they were planned.
        engine.rebuildEngineGraph();
    }

    SyncStatusCallback status;
    // Here the sync advances the count, because it makes the plug-ins itself. With saved entries
    // the Restorer does so instead, and counting in both places would run past `total`.
    if (progress && saved == 0 && expected > 0)
    {
        report ("Preparing plugins...");
        status = [&] (const juce::String& text)
        {
            ++done;
            report (text);
        };
    }

    // Without saved entries the sync makes the named plug-ins. They are made
    // first on the message thread, in a hand-over that gives up on an exit
    // request; the sync then only takes what was made and blocks on nothing.
    if (saved == 0 && namesHostedPlugins (state))
        runOnMessageThreadAndWait ([&] { sync.prepareHostedPlugins (state, status); }, pluginHandoverTimeoutMs,
                                   shouldStop);
    {
        const StateStoreSync::LockedApplyScope takePreparedOnly (sync);
        sync.syncToEngine (state, status, saved > 0, true);
    }
    // Plug-ins made ahead that the sync did not take are given up on the message thread, like the
    // hand-over that made them.
    runOnMessageThreadAndWait ([&] { sync.discardUnusedPreparedPlugins(); }, pluginHandoverTimeoutMs, shouldStop);

    // Runs after the sync, because the upgrade is given the engine as well as the state and needs
    // the project's devices there. ProjectLoader turns it off for requests that come from a
    // collaboration.
    if (upgradeLoadedState)
    {
        const auto counts = upgradeAutomationValueSpace (state, engine);
        if (counts.converted > 0)
            log ("[ProjectLoad] converted " + juce::String (counts.converted) +
                 " automation lane(s) from the legacy linear value space");
        if (counts.rescaled > 0)
            log ("[ProjectLoad] rescaled " + juce::String (counts.rescaled) +
                 " AnalogDrums Volume lane(s) / modulation(s) to the 0..2 gain range");
        // Lanes whose device is gone are reported together in one issue; they do not stop the
        // load.
        if (counts.unresolved > 0)
        {
            const auto message = "Some automation lanes target a device that is no longer in this project and could "
                                 "not be updated to the new frequency scale. (" +
                                 juce::String (counts.unresolved) + ")";
            log ("[ProjectLoad] " + message);
            addLoadIssue (issues, "Automation not updated", message);
        }
    }

    copyPanelFlags (state, engine);

    if (hasPlugins)
    {
        if (progress && saved > 0 && expected > 0)
            report ("Preparing plugins...");
        // Filled by position, so the order here must match the order of Restorer's fields.
        Restorer restorer{engine,
                          formats,
                          issues,
                          deferred,
                          shouldStop,
                          [&] (const juce::String& text)
                          {
                              // Counts one step per restored plug-in. Without saved entries in the
                              // count the reports are dropped, since the sync has then counted the
                              // plug-ins.
                              if (progress && saved > 0 && expected > 0)
                              {
                                  ++done;
                                  report (text);
                              }
                          }};
        restoreSavedPlugins (state, plugins, restorer);
    }

    {
        // Rebuilt a second time, because the restore put other plug-ins into the chains after the
        // first rebuild.
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.rebuildEngineGraph();
    }

    // The checks come after the sync and the restore: they ask the engine what it really holds.
    checkSampleFiles (state, engine, issues);
    checkSampleSets (state, engine, issues);
    checkTrackSlots (state, engine, issues);

    // A hosted plug-in's prepare may lock the message thread (a VST3 does), so
    // a track or master chain that holds one is prepared there, one per
    // hand-over, the engine lock taken there: this thread never holds the lock
    // while it waits for the message thread. The rest is prepared here. The
    // render stays out meanwhile (the load flag).
    report ("Preparing track plugins...");
    // Holds track numbers and not pointers, because the engine lock is released between this
    // survey and the preparation.
    std::vector<int> hostedTracks;
    bool masterHosted = false;
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        // Goes over the engine's slots and not the state's tracks, so slots the project does not
        // use are prepared as well.
        for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
            if (auto* track = engine.getTrack (i))
            {
                if (holdsHostedPlugin (*track))
                    hostedTracks.push_back (i);
                else
                    engine.prepareTrackPlugins (i);
            }
        masterHosted = anyHosted (engine.masterEffectSlots);
    }
    // Turns false with the first hand-over that is given up, and the rest are then left out.
    // Otherwise a stuck message thread would cost a full time-out for each remaining track: five
    // tracks, five waits.
    bool reached = true;
    for (size_t k = 0; k < hostedTracks.size() && reached; ++k)
        reached = runOnMessageThreadAndWait (
            [&engine, i = hostedTracks[k]]
            {
                const juce::ScopedLock sl (engine.getEngineLock());
                engine.prepareTrackPlugins (i);
            },
            pluginHandoverTimeoutMs, shouldStop);
    report ("Preparing master effects...");
    // A master chain without hosted plug-ins needs no message thread, so it is prepared even if a
    // track's hand-over was given up.
    if (!masterHosted)
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.prepareMasterEffectPlugins();
    }
    else if (reached)
    {
        reached = runOnMessageThreadAndWait (
            [&engine]
            {
                const juce::ScopedLock sl (engine.getEngineLock());
                engine.prepareMasterEffectPlugins();
            },
            pluginHandoverTimeoutMs, shouldStop);
    }
    // Giving up is logged and the load goes on: the notes are still built and the state is still
    // handed out.
    if (!reached)
        log ("[ProjectLoad] plug-in preparation abandoned (time-out or exit request)");
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        report ("Rebuilding notes...");
        log ("[ProjectLoad] rebuildAllTrackNotes starting...");
        // Makes good what leaveNoteRebuildsToCaller held back; without it the tracks would have no
        // notes built from the loaded clips.
        engine.rebuildAllPlaybackNotes();
        log ("[ProjectLoad] rebuildAllTrackNotes finished");
    }

    // Takes the built-in devices' present states back into the project state, so both agree after
    // the upgrade. It must come before `state` is moved out below.
    if (upgradeLoadedState)
        refreshInternalDeviceStates (state, engine);

    log ("[ProjectLoad] completed: " + juce::String (trackCount) + " tracks, " + juce::String (expected) + " plugins");
    // Written as the last step, so the caller does not see a half-loaded state.
    stateOut = std::move (state);
    return juce::Result::ok();
}

// Applies the states on the calling thread, in the order in which the plug-ins were restored.
// ProjectLoader does not use this; it hands them over one at a time so that it can give up in
// between.
void StateStoreProjectPersistence::applyDeferredPluginStates (const std::vector<Deferred>& states)
{
    for (const auto& d : states)
        if (d.instance != nullptr)
            d.instance->setStateInformation (d.state.getData(), (int)d.state.getSize());
}

// Loads in one call for a caller that wants to wait: no progress reports, and the plug-in states
// are applied before it returns. Legacy track colours and the upgrade are both switched on.
juce::Result StateStoreProjectPersistence::loadProjectNow (const juce::File& file, AppState& stateOut,
                                                           HostAudioProcessor& engine,
                                                           juce::AudioPluginFormatManager& formats,
                                                           LoadIssueList& issues)
{
    std::vector<Deferred> deferred;
    const auto result = loadProject (file, stateOut, engine, formats, &issues, {}, &deferred, true, true);
    if (result.wasOk())
        applyDeferredPluginStates (deferred);
    return result;
}

// The same as loadProjectNow for a document that is already in memory. The document is moved from
// and must not be used afterwards.
juce::Result loadDocumentNow (ProjectDocument&& document, AppState& stateOut, HostAudioProcessor& engine,
                              juce::AudioPluginFormatManager& formats, LoadIssueList& issues)
{
    std::vector<Deferred> deferred;
    const auto result = loadDocument (std::move (document), stateOut, engine, formats, &issues, {}, &deferred, true);
    if (result.wasOk())
        StateStoreProjectPersistence::applyDeferredPluginStates (deferred);
    return result;
}

//==============================================================================
void refreshInternalDeviceStates (TrackState& s, Track& track)
{
    // The device's state is stored only if it differs, so an unchanged device keeps its var object
    // and does not look edited to code that compares objects.
    if (track.builtInInstrument != nullptr)
        if (auto now = track.builtInInstrument->getState(); !varDeepEquals (s.internalInstrumentState, now))
            s.internalInstrumentState = now;
    // Matched by position, and limited to built-in slots: hosted plug-ins keep their state
    // elsewhere, as Base64 text.
    for (int i = 0; i < track.effectSlots.size() && i < (int)s.effects.size(); ++i)
        if (auto* slot = track.effectSlots[i]; slot != nullptr && slot->isBuiltIn && slot->builtInProcessor)
            if (auto now = slot->builtInProcessor->getState(); !varDeepEquals (s.effects[(size_t)i].internalState, now))
                s.effects[(size_t)i].internalState = now;
    for (int i = 0; i < track.midiEffectSlots.size() && i < (int)s.midiEffects.size(); ++i)
        if (auto* slot = track.midiEffectSlots[i]; slot != nullptr && slot->isBuiltIn && slot->builtInProcessor)
            if (auto now = slot->builtInProcessor->getState(); !varDeepEquals (s.midiEffects[(size_t)i].state, now))
                s.midiEffects[(size_t)i].state = now;
}

// Covers the tracks that have an engine slot and then the master chain; tracks without a slot keep
// the state they were loaded with.
void refreshInternalDeviceStates (AppState& state, HostAudioProcessor& engine)
{
    for (auto& s : state.tracks)
        if (auto* track = engine.getTrack (s.index))
            refreshInternalDeviceStates (s, *track);
    auto& master = state.project.masterEffects;
    for (int i = 0; i < engine.masterEffectSlots.size() && i < (int)master.size(); ++i)
        if (auto* slot = engine.masterEffectSlots[i]; slot != nullptr && slot->isBuiltIn && slot->builtInProcessor)
            if (auto now = slot->builtInProcessor->getState(); !varDeepEquals (master[(size_t)i].internalState, now))
                master[(size_t)i].internalState = now;
}

//==============================================================================
juce::String savedTrackColour (const TrackState& track, const StateStoreProjectPersistence::Palette& palette)
{
    // parseColourHex works on colours, so the palette's numbers are converted first. The palette
    // must have at least 12 entries.
    std::array<juce::Colour, 12> colours;
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = juce::Colour (palette[i]);
    // Masks out the alpha byte and pads to six digits: 0xFF00A0FF becomes "a0ff", then "00a0ff",
    // then "00A0FF".
    const auto argb = Virodad::parseColourHex (colours, track.colorIndex, track.customColor).getARGB();
    return juce::String::toHexString ((int)(argb & 0xffffffu)).paddedLeft ('0', 6).toUpperCase();
}

namespace
{
// The var shares its object with the document, so the property disappears from the document
// itself. A var that is no object is ignored.
void removeProperty (const juce::var& object, const juce::Identifier& name)
{
    if (auto* o = object.getDynamicObject())
        o->removeProperty (name);
}

// A crashed plug-in is not asked for its state: its entry is built from the description and the
// last state text in the project. The description is taken by value, so the fallback name does not
// reach the slot.
juce::var hostedEntry (juce::AudioPluginInstance* instance, juce::PluginDescription description, bool crashed,
                       const juce::String& savedState, const juce::String& fallbackName)
{
    if (description.name.isEmpty())
        description.name = fallbackName;
    return crashed ? pluginEntryFromDescription (description, savedState) : pluginEntryToVar (instance, description);
}

// The state's list can be shorter than the engine's chain; a slot beyond its end gives empty text.
template <typename SlotStates> juce::String savedSlotState (const SlotStates& states, int i)
{
    return i < (int)states.size() ? states[(size_t)i].pluginStateBase64 : juce::String();
}

// Builds the saved entry of one track in the layout that restoreSavedPlugins reads. It calls into
// hosted plug-ins that have not crashed.
juce::var trackPluginsEntry (const TrackState& s, Track& track)
{
    auto* entry = new juce::DynamicObject();
    // Takes the reference-counted object over at once, so it is freed even when the function
    // returns a void var instead.
    const juce::var holder (entry);

    if (track.hostedInstrument != nullptr && s.instrumentPluginPath.isNotEmpty())
        entry->setProperty ("instrument", hostedEntry (track.hostedInstrument, track.hostedInstrumentDescription,
                                                       track.instrumentCrashed.load(), s.instrumentPluginStateBase64,
                                                       track.instrumentName));

    if (!track.effectSlots.isEmpty())
    {
        juce::Array<juce::var> effects;
        // Writes one element per slot, void where no hosted plug-in sits. A chain of built-in,
        // hosted, built-in gives void, entry, void, and the entry finds its slot again on load.
        for (int i = 0; i < track.effectSlots.size(); ++i)
        {
            auto* slot = track.effectSlots[i];
            if (slot != nullptr && !slot->isBuiltIn && slot->hostedPlugin != nullptr)
                effects.add (hostedEntry (slot->hostedPlugin, slot->description, slot->crashed,
                                          savedSlotState (s.effects, i), slot->name));
            else
                effects.add ({});
        }
        entry->setProperty ("effects", effects);
    }

    bool anyHostedMidi = false;
    // Unlike the effects list, this one is written only if at least one MIDI slot holds a hosted
    // plug-in.
    for (auto* slot : track.midiEffectSlots)
        anyHostedMidi |= slot != nullptr && !slot->isBuiltIn && slot->hostedPlugin != nullptr;
    if (anyHostedMidi)
    {
        juce::Array<juce::var> midi;
        for (int i = 0; i < track.midiEffectSlots.size(); ++i)
        {
            auto* slot = track.midiEffectSlots[i];
            if (slot != nullptr && !slot->isBuiltIn && slot->hostedPlugin != nullptr)
                midi.add (hostedEntry (slot->hostedPlugin, slot->description, slot->crashed,
                                       savedSlotState (s.midiEffects, i), slot->name));
            else
                midi.add ({});
        }
        entry->setProperty ("midiEffects", midi);
    }
    // A void result tells capturePluginEntries to write no key for the track.
    return entry->getProperties().isEmpty() ? juce::var() : holder;
}
} // namespace

// Joins the two halves of a save: taking the entries from the live plug-ins, then building the
// document, which no longer needs the engine.
juce::var StateStoreProjectPersistence::buildProjectJson (const AppState& state, HostAudioProcessor& engine,
                                                          const juce::File& projectFile, const Palette* palette)
{
    return buildProjectJson (state, capturePluginEntries (state, engine), projectFile, palette);
}

juce::var StateStoreProjectPersistence::capturePluginEntries (const AppState& state, HostAudioProcessor& engine)
{
    auto* plugins = new juce::DynamicObject();
    const juce::var pluginsHolder (plugins);
    // The key is the track's index as text, the same form that the load looks up.
    for (const auto& s : state.tracks)
        if (auto* track = engine.getTrack (s.index))
            if (auto entry = trackPluginsEntry (s, *track); !entry.isVoid())
                plugins->setProperty (juce::String (s.index), entry);

    const auto& masterStates = state.project.masterEffects;
    // Written when both the engine and the state have master effects, again with void elements
    // that keep the positions.
    if (!engine.masterEffectSlots.isEmpty() && !masterStates.empty())
    {
        juce::Array<juce::var> master;
        for (int i = 0; i < engine.masterEffectSlots.size(); ++i)
        {
            auto* slot = engine.masterEffectSlots[i];
            if (slot != nullptr && !slot->isBuiltIn && slot->hostedPlugin != nullptr)
                master.add (hostedEntry (slot->hostedPlugin, slot->description, slot->crashed,
                                         savedSlotState (masterStates, i), slot->name));
            else
                master.add ({});
        }
        plugins->setProperty ("masterEffects", master);
    }
    return pluginsHolder;
}

// Builds the document from the state and entries captured earlier, so it can work without the
// engine. With a null palette no "color" is added to the tracks.
juce::var StateStoreProjectPersistence::buildProjectJson (const AppState& state, const juce::var& pluginEntries,
                                                          const juce::File& projectFile, const Palette* palette)
{
    auto document = appStateToVar (state);

    if (const auto* tracks = document["tracks"].getArray())
        for (int i = 0; i < tracks->size(); ++i)
        {
            const auto& t = tracks->getReference (i);
            // The "plugins" entries carry the plug-in states, so the tracks' own copies are
            // removed and the same bytes are not stored twice.
            removeProperty (t, "instrumentPluginStateBase64");
            for (const auto* key : {"effects", "midiEffects"})
                if (const auto* slots = t[key].getArray())
                    for (const auto& slot : *slots)
                        removeProperty (slot, "pluginStateBase64");
            // JSON tracks and state tracks are matched by position, with the bound checked on both
            // sides.
            if (palette != nullptr && (size_t)i < state.tracks.size())
                if (auto* o = t.getDynamicObject())
                    o->setProperty ("color", savedTrackColour (state.tracks[(size_t)i], *palette));
        }

    auto* root = document.getDynamicObject();
    if (root == nullptr)
        return document;
    // There is no application object in a program that does not start through JUCE's application
    // class; the version is then left out.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        root->setProperty ("appVersion", app->getApplicationVersion());
    // A copy: the path rewrite below edits the document in place, never the caller's entries.
    root->setProperty ("plugins", pluginEntries.clone());

    // Must be the last edit: the entries under "plugins" hold paths too and have to be in the
    // document by now.
    rewriteProjectPaths (document, projectFile, true);
    return document;
}

// Gives the text that a save to `projectFile` would be based on, without writing a file;
// `projectFile` serves as the base for relative paths.
juce::String StateStoreProjectPersistence::projectJsonText (const AppState& state, HostAudioProcessor& engine,
                                                            const juce::File& projectFile, const Palette* palette)
{
    return jsonTextOnOneLine (buildProjectJson (state, engine, projectFile, palette));
}

juce::Result StateStoreProjectPersistence::saveProject (const juce::File& file, const AppState& state,
                                                        HostAudioProcessor& engine, const Palette* palette)
{
    // The whole document is built in memory before the target is touched. Paths are made relative
    // to the folder of `file`, so saving to another folder gives other relative paths.
    const auto bytes = jsonBytesOnOneLine (buildProjectJson (state, engine, file, palette));
    // The detailed error goes to the log, while the caller gets a short message with the path.
    if (const auto written = Virodad::replaceFileDurably (file, bytes.data(), bytes.size()); written.failed())
    {
        log ("[ProjectSave] write failed: " + written.getErrorMessage());
        return juce::Result::fail ("Failed to write to file: " + file.getFullPathName());
    }
    return juce::Result::ok();
}
} // namespace VirodadStore
