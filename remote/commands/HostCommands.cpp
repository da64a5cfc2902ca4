/*
 * Answers the polled state queries and handles the surround settings and the controller log line.
 * The snapshot and mixer queries read track and project data from the store, add what they ask the
 * host for, such as the selected track, and pack it into juce objects for the reply. The surround
 * setters act on the host and then run "surround.getState" through it, so a client sees the
 * resulting state and not an echo of its request. Nothing here dispatches a store action.
 */
#include "remote/commands/HostCommands.h"

#include "Common/AppLog.h"
#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlStateTopics.h"

#include <cmath>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// Keeps the order of the resolved targets. A track without any gives an empty array, so the
// "sends" property is still there.
juce::var sendsOf (const TrackState& track)
{
    juce::Array<juce::var> sends;
    for (const auto& target : track.resolvedOutputTargets())
    {
        // The var made from this pointer below takes shared ownership, so there is no delete; the
        // same holds for the other DynamicObjects built here.
        auto* send = new juce::DynamicObject();
        send->setProperty ("targetTrackId", target.targetTrackId);
        send->setProperty ("level", static_cast<double> (target.level));
        sends.add (juce::var (send));
    }
    return sends;
}

juce::var surroundState (ControlCommandHost& host)
{
    // Both tables are indexed by the layout id and have to grow together, along with the limit of
    // 4 used here and in "surround.setMasterLayout". The channel counts are the sums of the names:
    // id 3 is 5.1.4, so 5 + 1 + 4 = 10.
    static const char* const names[] = {"Stereo", "5.1", "7.1", "5.1.4", "7.1.4"};
    static const int channels[] = {2, 6, 8, 10, 12};
    const auto facts = host.getSurroundFacts();
    // An id outside 0..4 is reported as 0, stereo, which also keeps the two lookups below inside
    // their tables.
    const auto layout = facts.masterLayout >= 0 && facts.masterLayout <= 4 ? facts.masterLayout : 0;
    auto* surround = new juce::DynamicObject();
    surround->setProperty ("masterLayout", layout);
    surround->setProperty ("layoutName", names[layout]);
    surround->setProperty ("layoutChannels", channels[layout]);
    surround->setProperty ("multichannelSelectable", false);
    surround->setProperty ("monitorMode", facts.monitorMode);
    surround->setProperty ("deviceOutputChannels", facts.deviceOutputChannels);
    surround->setProperty ("discreteFallbackActive", facts.discreteFallbackActive);
    surround->setProperty ("binauralFallbackActive", facts.binauralFallbackActive);
    return juce::var (surround);
}

// A client's text must not start a line of its own in the log.
juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String clean;
    // Each control character becomes one space and isn't just dropped, so two words split by a
    // line feed stay apart on the one log line.
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = *t;
        clean += (c < 32 || c == 127) ? juce::juce_wchar (' ') : c;
    }
    return clean;
}
} // namespace

juce::var hostSnapshotToVar (ControlCommandHost& host)
{
    const auto& state = host.getControlStore().getState();
    const auto facts = transportFactsOf (host);
    juce::Array<juce::var> tracks;
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        const auto& track = state.tracks[i];
        auto* entry = new juce::DynamicObject();
        // The position in the store's list, which changes when tracks before it come or go;
        // trackId is the track's own value.
        entry->setProperty ("trackIndex", static_cast<int> (i));
        entry->setProperty ("trackId", track.trackId);
        entry->setProperty ("name", track.name);
        entry->setProperty ("volume", static_cast<double> (track.volume));
        entry->setProperty ("pan", static_cast<double> (track.pan));
        entry->setProperty ("mute", track.mute);
        entry->setProperty ("solo", track.solo);
        entry->setProperty ("armed", track.armed);
        entry->setProperty ("monitor", track.monitor);
        entry->setProperty ("colorIndex", track.colorIndex);
        // Sent as a number here, whereas mixerState sends a name under the same key.
        entry->setProperty ("type", static_cast<int> (track.type));
        entry->setProperty ("instrumentPluginPath", track.instrumentPluginPath);
        entry->setProperty ("internalInstrumentId", track.internalInstrumentId);
        entry->setProperty ("sends", sendsOf (track));
        tracks.add (juce::var (entry));
    }
    auto* snapshot = new juce::DynamicObject();
    snapshot->setProperty ("transport", transportStateToVar (state, facts));
    snapshot->setProperty ("trackFocus", trackFocusToVar (state, host.getSelectedTrackIndex()));
    snapshot->setProperty ("masterVolume", static_cast<double> (state.project.masterVolume));
    snapshot->setProperty ("masterPan", static_cast<double> (state.project.masterPan));
    snapshot->setProperty ("trackCount", static_cast<int> (state.tracks.size()));
    snapshot->setProperty ("browserVisible", host.isBrowserVisible());
    snapshot->setProperty ("activePanel", host.getActivePanelName());
    snapshot->setProperty ("audioExportInProgress", host.isAudioExportRunning());
    snapshot->setProperty ("gridSnapBeats", state.editorView.gridSnapBeats);
    snapshot->setProperty ("beatsPerPixel", state.editorView.beatsPerPixel);
    snapshot->setProperty ("scrollPositionBeats", state.editorView.scrollPositionBeats);
    snapshot->setProperty ("tracks", tracks);
    return juce::var (snapshot);
}

// Close to the snapshot's track list but not the same: type is a name, the sends are left out and
// a display colour is added. A property meant for both queries has to be added in both loops.
juce::var mixerState (ControlCommandHost& host)
{
    const auto& state = host.getControlStore().getState();
    juce::Array<juce::var> tracks;
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        const auto& track = state.tracks[i];
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("trackIndex", static_cast<int> (i));
        entry->setProperty ("trackId", track.trackId);
        entry->setProperty ("name", track.name);
        entry->setProperty ("type", trackTypeName (static_cast<int> (track.type)));
        entry->setProperty ("volume", static_cast<double> (track.volume));
        entry->setProperty ("pan", static_cast<double> (track.pan));
        entry->setProperty ("mute", track.mute);
        entry->setProperty ("solo", track.solo);
        entry->setProperty ("armed", track.armed);
        entry->setProperty ("monitor", track.monitor);
        entry->setProperty ("colorIndex", track.colorIndex);
        entry->setProperty ("instrumentPluginPath", track.instrumentPluginPath);
        entry->setProperty ("internalInstrumentId", track.internalInstrumentId);
        // The finished colour, so a client needn't know the palette or the custom colour rule;
        // colorIndex above stays the raw stored value.
        entry->setProperty ("color", trackDisplayColour (track, host));
        tracks.add (juce::var (entry));
    }
    auto* mixer = new juce::DynamicObject();
    mixer->setProperty ("masterVolume", static_cast<double> (state.project.masterVolume));
    mixer->setProperty ("masterPan", static_cast<double> (state.project.masterPan));
    mixer->setProperty ("tracks", tracks);
    mixer->setProperty ("selectedTrackIndex", host.getSelectedTrackIndex());
    return juce::var (mixer);
}


juce::String trackDisplayColour (const TrackState& track, ControlCommandHost& host)
{
    const auto custom = track.customColor.trim();
    // An empty text passes this test too, but neither length below matches it, so it ends at the
    // palette.
    const auto isHex = custom.containsOnly ("0123456789abcdefABCDEF");
    // Six digits get full alpha put in front, so "3366cc" becomes 0xff3366cc. Eight digits are
    // taken as alpha, red, green and blue. Any other text falls back to the palette, where an
    // index below 1 counts as 0 and larger ones wrap at 12, so 14 picks entry 2.
    juce::Colour colour;
    if (isHex && custom.length() == 6)
        colour = juce::Colour (static_cast<juce::uint32> (0xff000000u | custom.getHexValue32()));
    else if (isHex && custom.length() == 8)
        colour = juce::Colour (static_cast<juce::uint32> (custom.getHexValue32()));
    else
        colour = host.getTrackPaletteColour ((track.colorIndex < 1 ? 0 : track.colorIndex) % 12);
    // The alpha is dropped here, so "803366cc" and "3366cc" both give "#3366CC".
    return "#" + colour.toDisplayString (false).toUpperCase();
}

void addHostCommands (ControlCommandExecutor& executor)
{
    // The handlers keep this reference after the function has returned, so the host has to live as
    // long as they can be called.
    auto& host = executor.getHost();

    executor.add ("host.getSnapshot", [&host] (const ControlCall&) { return makeControlResult (hostSnapshotToVar (host)); });
    executor.add ("mixer.getState", [&host] (const ControlCall&) { return makeControlResult (mixerState (host)); });
    executor.add ("surround.getState", [&host] (const ControlCall&) { return makeControlResult (surroundState (host)); });

    executor.add ("surround.setMonitorMode", [&host] (const ControlCall& call)
    {
        const auto mode = readControlParamText (call.params, "mode");
        if (mode.isEmpty())
            return makeControlError ("INVALID_PARAM", "mode is required (discrete|binaural|stereoFold)");
        // Case is ignored, and any other non-empty text, "stereoFold" included, selects
        // StereoFold, so the host gets one of exactly three spellings.
        const auto name = mode.equalsIgnoreCase ("Discrete")   ? "Discrete"
                          : mode.equalsIgnoreCase ("Binaural") ? "Binaural"
                                                               : "StereoFold";
        host.setSurroundMonitorMode (name);
        return host.executeControlCommand ("surround.getState", {});
    });

    executor.add ("surround.setMasterLayout", [&host] (const ControlCall& call)
    {
        double layout = 0.0;
        if (! readStrictNumber (call.params, "layout", layout))
            return makeControlError ("INVALID_PARAM", "layout is required (0=stereo 1=5.1 2=7.1 3=5.1.4 4=7.1.4)");
        // A layout id is a whole number 0..4; the shell's setter decides what it takes.
        if (layout >= 0.0 && layout <= 4.0 && layout == std::floor (layout))
            host.setMasterSpeakerLayout ((int) layout);
        // A number the test above turns away, such as 5 or 2.5, is no error: the setter is skipped
        // and the reply shows the layout still in force.
        return host.executeControlCommand ("surround.getState", {});
    });

    executor.add ("controller.log", [] (const ControlCall& call)
    {
        // Taken through toString, so a number is logged as its text. A missing message and an
        // empty one are both refused.
        const auto message = readControlParam (call.params, "message", juce::String()).toString();
        if (message.isEmpty())
            return makeControlError ("INVALID_PARAM", "message is required");
        const auto source = readControlParam (call.params, "source", "controller").toString();
        const auto level = readControlParam (call.params, "level", "info").toString().toLowerCase();
        // All three parts come from the client, so each is cleaned before it joins the line. A
        // call with just the message "hi" writes "[ControllerLog][info][controller] hi".
        AppLog::write ("[ControllerLog][" + withoutControlCharacters (level) + "][" + withoutControlCharacters (source)
                       + "] " + withoutControlCharacters (message));
        return makeControlResult();
    });
}
} // namespace Virodad
