// Auditions from the browser: a device or a track preset on a temporary track
// the engine plays for three seconds, and a MIDI file looped over whole bars
// through the project's armed instrument tracks. Message thread; everything
// is made and prepared before the engine takes the track.

#include "browser/BrowserPreviewController.h"

#include "Common/JsonReaders.h"
#include "Common/RegularFile.h"
#include "browser/BrowserPanel.h"
#include "browser/MidiPreviewEvents.h"
#include "browser/TrackPresetManager.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "engine/EffectSlot.h"
#include "engine/HostAudioProcessor.h"
#include "engine/PluginStateText.h"
#include "engine/Track.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "store/StateStore.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Auditions reach the engine in two ways. A device or preset becomes a private Track, filled by
// the install helpers and handed over with its ownership, while a MIDI file becomes a list of
// timed messages plus a mask of tracks that already exist. If no instrument can be made, the
// method returns before the engine is involved and the half-built track is simply destroyed. The
// stop methods act on the engine first and on the panel's preview widgets afterwards, and the
// panel may be absent.
constexpr const char* instrumentPrefix = "internal-instrument:";
constexpr double auditionSeconds = 3.0;
} // namespace

// Prefers the callback that also takes the unique id, since one plug-in file can hold several
// plug-ins. The path-only callback is the fallback, and there the id is dropped. Returns null when
// neither is set; callers see only the null, not the error text.
std::unique_ptr<juce::AudioPluginInstance> BrowserPreviewController::createPlugin (const juce::String& path, int uniqueId)
{
    juce::String error;
    if (deps.createPluginByPathAndId)
        return deps.createPluginByPathAndId (path, uniqueId, error);
    if (deps.createPluginByPath)
        return deps.createPluginByPath (path, error);
    return nullptr;
}

// The track is changed only once the instrument exists, so false means it was left untouched.
bool BrowserPreviewController::installBuiltInInstrument (Track& track, const juce::String& id, const juce::var* state)
{
    auto instrument = InternalInstrumentRegistry::instance().create (id);
    if (instrument == nullptr)
        return false;
    // Prepared before the state is applied. A block size of 0 or less is raised to 1.
    instrument->prepare (deps.engine->getEngineSampleRate(), std::max (deps.engine->getEngineBlockSize(), 1));
    // A null pointer (device audition) or a value that is not an object (preset without saved
    // state) leaves the instrument at its defaults.
    if (state != nullptr && state->isObject())
        instrument->setState (*state);
    track.builtInInstrument = instrument.release(); // the track owns it
    track.builtInInstrumentId = id;
    return true;
}

// An empty path or a failed load returns false with the track unchanged. Once the plug-in is in,
// the result is true whatever becomes of the state restore.
bool BrowserPreviewController::installHostedInstrument (Track& track, const juce::String& path, int uniqueId,
                                                        const juce::String& stateBase64)
{
    if (path.isEmpty())
        return false;
    auto plugin = createPlugin (path, uniqueId);
    if (plugin == nullptr)
        return false;
    track.hostedInstrument = plugin.release(); // freed by the track through the crash-aware deleter
    deps.engine->prepareInstrumentPlugin (track);
    // Comes after the preparation, so the state goes into a plug-in that is already set up for the
    // engine's rate.
    if (stateBase64.isNotEmpty())
        restorePluginStateFromBase64 (track.hostedInstrument, stateBase64);
    return true;
}

void BrowserPreviewController::startAudition (std::unique_ptr<Track> track)
{
    deps.engine->startTrackPresetPreview (std::move (track), auditionSeconds);
}

// The form of deviceId picks the route: "internal-instrument:abc" makes the built-in "abc", any
// other text is taken as a plug-in path to be used with uniqueId, and an empty id makes nothing.
void BrowserPreviewController::previewInstrument (const juce::String& deviceId, int uniqueId)
{
    auto track = std::make_unique<Track>();
    track->kind = 0;
    bool ready = false;
    if (deviceId.startsWith (instrumentPrefix))
        ready = installBuiltInInstrument (*track, deviceId.fromFirstOccurrenceOf (instrumentPrefix, false, false), nullptr);
    else if (deviceId.isNotEmpty())
        ready = installHostedInstrument (*track, deviceId, uniqueId, {});
    if (!ready)
        return; // the track and whatever it holds go here
    startAudition (std::move (track));
    if (browserPanel != nullptr)
        browserPanel->getInstrumentPreview().setPreviewPlaying (true);
    // stopPreviewPlayback() clears this flag; stopInstrumentPreview() leaves it as it is.
    instrumentPreviewActive = true;
}

void BrowserPreviewController::previewTrackPreset (const juce::File& presetFile)
{
    const auto object = TrackPresetManager::readTrackFromFile (presetFile);
    if (!object.isObject())
        return;
    auto track = std::make_unique<Track>();
    track->kind = 0;
    // Saved plug-in states sit in this separate object, away from the entries that name the
    // plug-ins.
    const auto plugins = object.getProperty ("plugins", {});

    bool ready = false;
    // A built-in instrument id wins over a plug-in path when the preset has both.
    if (const auto id = readJsonString (object, "internalInstrumentId", {}); id.isNotEmpty())
    {
        const auto state = object.getProperty ("internalInstrumentState", {});
        ready = installBuiltInInstrument (*track, id, &state);
    }
    else
        ready = installHostedInstrument (*track, readJsonString (object, "instrumentPluginPath", {}),
                                         readJsonInt (object, "instrumentPluginUniqueId", 0),
                                         readJsonString (plugins.getProperty ("instrument", {}), "state", {}));

    const double rate = deps.engine->getEngineSampleRate();
    const int block = std::max (deps.engine->getEngineBlockSize(), 1);
    if (const auto* effects = object.getProperty ("effects", {}).getArray())
    {
        // Runs parallel to the effects array and is read with the same index. In a chain of a
        // built-in followed by a plug-in, the plug-in's state is entry 1, not entry 0.
        const auto* hostedStates = plugins.getProperty ("effects", {}).getArray();
        for (int i = 0; i < effects->size(); ++i)
        {
            const auto& element = effects->getReference (i);
            // A malformed entry gets no slot but still uses up its index, so later entries keep
            // matching their states.
            if (!element.isObject())
                continue;
            auto slot = std::make_unique<EffectSlot>();
            if (readJsonBool (element, "isInternal", false))
            {
                slot->isBuiltIn = true;
                slot->builtInTypeId = readJsonString (element, "internalPluginId", {});
                if (deps.createInternalEffect)
                    slot->builtInProcessor = deps.createInternalEffect (slot->builtInTypeId);
                if (slot->builtInProcessor != nullptr)
                {
                    slot->prepare (rate, block);
                    if (const auto state = element.getProperty ("internalState", {}); state.isObject())
                        slot->builtInProcessor->setState (state);
                }
            }
            else if (const auto path = readJsonString (element, "pluginPath", {}); path.isNotEmpty())
            {
                if (auto plugin = createPlugin (path, readJsonInt (element, "pluginUniqueId", 0)))
                {
                    slot->hostedPlugin = plugin.release(); // the slot frees it
                    slot->description.fileOrIdentifier = path; // the slot names what it holds, as a project slot does
                    slot->loadFailed = false;
                    slot->prepare (rate, block);
                    if (hostedStates != nullptr && i < hostedStates->size())
                        if (const auto& entry = hostedStates->getReference (i); entry.isObject())
                            restorePluginStateFromBase64 (slot->hostedPlugin, readJsonString (entry, "state", {}));
                }
            }
            slot->mix = readJsonFloat (element, "mixLevel", 1.0f);
            slot->muted.store (readJsonBool (element, "mute", false));
            // Slots whose effect could not be made are added too, with their mix and mute, so the
            // chain keeps its length and order.
            track->effectSlots.add (slot.release());
        }
    }
    if (!ready)
        return; // a preset without an instrument is never auditioned
    startAudition (std::move (track));
    if (browserPanel != nullptr)
        browserPanel->getTrackPresetPreview().setPlaying (true);
    trackPresetPreviewActive = true;
}

// The engine has a single preview track, shared with preset auditions, so this ends whichever of
// the two is sounding.
void BrowserPreviewController::stopInstrumentPreview()
{
    deps.engine->releasePreviewTrack();
    if (browserPanel != nullptr)
        browserPanel->getInstrumentPreview().setPreviewPlaying (false);
}

void BrowserPreviewController::stopTrackPresetPreview()
{
    deps.engine->releasePreviewTrack();
    if (browserPanel != nullptr)
        browserPanel->getTrackPresetPreview().setPlaying (false);
}

// Ends MIDI auditions only; a device or preset on the preview track plays on.
void BrowserPreviewController::stopMidiPreview()
{
    deps.engine->setPreviewTrackMask ({});
    deps.engine->stopPreviewPlayback (true);
}

// Asks the engine instead of the two flags, because an audition can run out by itself. A negative
// position means no MIDI audition is running.
bool BrowserPreviewController::isAuditionSounding() const
{
    return deps.engine->previewTrack.active.load() || deps.engine->getMidiPreviewPosition() >= 0.0;
}

void BrowserPreviewController::stopPreviewPlayback()
{
    deps.engine->releasePreviewTrack();
    stopMidiPreview();
    // The engine is silenced and the flags are cleared even without a panel; only the widgets
    // below need one.
    instrumentPreviewActive = trackPresetPreviewActive = false;
    if (browserPanel == nullptr)
        return;
    browserPanel->getInstrumentPreview().setPreviewPlaying (false);
    browserPanel->getTrackPresetPreview().setPlaying (false);
    browserPanel->getMidiPreview().setPlaying (false);
}

// Measured in quarter notes: 4/4 gives 4, 6/8 gives 3 and 7/8 gives 3.5. The first meter point, if
// there is one, overrides the project's own meter.
double BrowserPreviewController::beatsPerBar() const
{
    int numerator = 4, denominator = 4;
    if (deps.store != nullptr)
    {
        const auto& project = deps.store->getState().project;
        numerator = project.beatsPerBar;
        denominator = project.beatUnit;
        if (!project.meterPoints.empty())
        {
            numerator = project.meterPoints.front().numerator;
            denominator = project.meterPoints.front().denominator;
        }
    }
    // The floor of 1 keeps the result positive for midiLoopLengthBeats(), which divides by it; 1/8
    // would otherwise give 0.5.
    return std::max (4.0 / std::max (denominator, 1) * numerator, 1.0);
}

// Armed tracks come first. The selected track is used only when none is armed, and only if it
// exists, lies within 0 to 127 and is of kind 0. An empty result means there is nowhere to play.
std::vector<int> BrowserPreviewController::midiPreviewTargets() const
{
    auto targets = deps.getArmedInstrumentTracks ? deps.getArmedInstrumentTracks() : std::vector<int>();
    if (targets.empty() && deps.getSelectedTrackIndex)
        if (const int i = deps.getSelectedTrackIndex(); i >= 0 && i <= 127)
            if (const auto* track = deps.engine->getTrack (i); track != nullptr && track->kind == 0)
                targets.push_back (i);
    return targets;
}

bool BrowserPreviewController::previewMidiFile (const juce::File& midiFile)
{
    // Refused while the project plays.
    if (!isRegularFile (midiFile) || deps.engine->playing.load())
        return false;
    const auto targets = midiPreviewTargets();
    if (targets.empty())
    {
        if (deps.showStatusMessage)
            deps.showStatusMessage ("No instrument track available for MIDI preview.");
        return false;
    }
    // Comes after the target check, so a request without targets leaves a running audition alone,
    // while a file without events ends it.
    stopMidiPreview();

    std::vector<HostAudioProcessor::PreviewMidiEvent> events;
    // The tempo is read once, when the file is loaded.
    for (auto& note : readMidiPreviewEvents (midiFile, deps.engine->tempo.load()))
        events.push_back ({note.beat, std::move (note.message)});
    if (events.empty())
    {
        deps.engine->setPreviewTrackMask ({});
        return false;
    }
    // Scans every event, so the order of the list does not matter.
    double last = 0.0;
    for (const auto& e : events)
        last = std::max (last, e.beat);
    const double bar = beatsPerBar(), loopLength = midiLoopLengthBeats (last, bar);
    for (const int track : targets)
        deps.engine->requestTrackDelayLineClear (track); // no delayed tail of earlier playing
    // Set before playback starts, so the first events already go to the chosen tracks.
    deps.engine->setPreviewTrackMask (targets);
    deps.engine->startPreviewPlayback (std::move (events), loopLength);
    if (deps.showStatusMessage)
        deps.showStatusMessage ("Previewing MIDI: " + midiFile.getFileName());
    return true;
}

double BrowserPreviewController::midiLoopLengthBeats (double spanBeats, double beatsPerBarValue)
{
    return std::max (std::ceil (std::max (spanBeats, 0.0) / beatsPerBarValue) * beatsPerBarValue, beatsPerBarValue);
}

} // namespace Virodad
