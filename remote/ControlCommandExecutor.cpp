/*
 * Dispatches control commands by name to handlers that command families register. A name's index
 * in one fixed table is its precedence, and a name without an index cannot be registered. Lookup
 * itself is an exact map search, so in dispatch the precedence decides just one thing: whether a
 * handler runs before or after the host's "ui." registry has been offered the command. Handlers
 * run through one wrapper that turns a success into an error when the store vetoed an edit during
 * the call. The same precedence orders the list of registered methods.
 */
#include "remote/ControlCommandExecutor.h"

#include "remote/ControlReplies.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace Virodad
{
namespace
{
// Every exact method test in the order the executor tries them; a "ById" form
// takes its plain form's place. The "ui." registry runs right after
// "track.setVolume".
constexpr std::array methodOrder {
    // test harness and surround
    "test.audio.getState", "test.recording.getStreamState", "test.audio.getCapture", "test.audio.clearCapture",
    "test.audio.clearInput", "test.audio.reset", "test.audio.pushInputSine", "surround.getState",
    "surround.setMonitorMode", "surround.setMasterLayout", "test.midi.clear", "test.midi.getCaptured",
    "test.ui.getPianoRollActiveNotes", "test.midi.inject",
    // host, collaboration, cloud and project
    "host.getSnapshot", "collab.status", "cloud.setSessionToken", "cloud.saveAs", "test.collab.sweepInfo",
    "test.collab.sweepDispatch", "test.collab.injectDivergence", "cloud.save", "cloud.openProject",
    "project.getInfo", "project.setMetadata", "project.new", "project.save", "project.load",
    // controller mappings, instruments and mixer
    "control.mapping.list", "control.mapping.set", "control.mapping.delete", "internal.instrument.list",
    "internal.instrument.load", "internal.instrument.setState", "internal.instrument.getState",
    "internal.instrument.setModulators", "internal.instrument.modulatorTypeMenu",
    "internal.instrument.ambient.themeMenu", "internal.instrument.showModulatorWire", "plugin.db.list",
    "plugin.loadInstrument", "mixer.getState", "general.getUndoInfo", "controller.log",
    // transport
    "transport.getState", "transport.start", "transport.setPlaying", "transport.stop", "transport.setRecording",
    "transport.loop.toggle", "transport.setLoopEnabled", "transport.setLoopRange", "transport.metronome.toggle",
    "transport.setMetronomeEnabled", "transport.countIn.toggle", "transport.setCountInEnabled", "tuningFork.toggle",
    "tuningFork.setActive", "tuningFork.getState", "transport.setTempo",
    "track.setVolume",
    // user-interface capture and editors
    "ui.captureSurface", "ui.compareImage", "ui.pianoRoll.focusNotes", "ui.pianoRoll.prepare", "ui.beats.prepare",
    "plugin.preset.next", "plugin.preset.prev", "plugin.preset.getInfo", "plugin.preset.set",
    // track properties and the track list
    "track.setPan", "track.setMute", "track.setSolo", "track.setArmed", "track.setMonitor", "track.setAudioInput",
    "track.setName", "track.setColor", "track.setHeight", "track.count", "track.create", "track.delete",
    "track.deleteAll", "track.move",
    // clips and automation
    "content.list", "content.get", "content.notes.list", "content.notes.set", "content.sample.peaks",
    "content.beats.setStep", "content.beats.setNumSteps", "content.create", "automation.addLane",
    "automation.addPoint", "automation.openMenu", "automation.openSliderMenu", "automation.menuSearch",
    "automation.menuPick", "content.move", "content.resize", "content.setLoop", "content.delete",
    "content.duplicate", "content.split", "content.select", "content.deselectAll",
    // sends, outputs and devices
    "track.sends.list", "track.send.add", "track.send.remove", "track.send.setLevel",
    "track.instrumentOutputs.list", "track.instrumentOutputs.setTargets", "effect.list", "effect.internal.add",
    "midiEffect.vst.load", "midiEffect.internal.add", "midiEffect.internal.setState", "midiEffect.list",
    "effect.vst.load", "effect.internal.setState", "effect.setMute", "effect.remove", "track.preset.list",
    "track.preset.save", "track.preset.load",
    // views
    "mixer.getPeaks", "ui.listCommands", "ui.getSnapMode", "ui.getViewState", "ui.getGuiLoad",
    "ui.routing.getGraph", "ui.routing.getOutputChoices", "ui.routing.connect", "ui.routing.disconnect",
    "ui.routing.setLevel", "ui.routing.fit", "ui.setFollowPlayheadMode", "ui.arrangement.frameBeats",
    "ui.getWindowState", "ui.setSnapMode", "ui.setZoom", "ui.setScrollPosition", "ui.setWindowSize",
    "plugin.editor.getState", "plugin.editor.setOpen",
    // tracks, markers, undo, plug-in parameters, MIDI, audio import and gestures
    "track.getInfo", "beats.getDrumTracks", "track.selectById", "track.select", "track.selectAll",
    "track.deselectAll", "mixer.setMasterVolume", "mixer.setMasterPan", "transport.record", "transport.setPosition",
    "marker.list", "marker.add", "marker.update", "marker.delete", "meter.list", "transport.insertMarkerAtPlayhead",
    "transport.prevMarker", "transport.nextMarker", "transport.panic", "general.undo", "general.redo",
    "general.setUndoHistoryPos", "plugin.getParamCount", "plugin.getParamName", "plugin.getParamValue",
    "plugin.getPluginName", "plugin.setParam", "midi.noteOn", "midi.noteOff", "midi.cc", "midi.pitchBend",
    "audio.importClip", "audio.importFile", "arrangement.gesture", "routing.gesture", "pianoroll.gesture",
    "beats.gesture", "lanes.gesture", "ui.gesture", "tutorial.prepareLayout",
};

// The first precedence that comes after the "ui." registry: one more than that of
// "track.setVolume", so that method still runs ahead of it. If the name left the table,
// precedenceOf would give -1 and this 0, and no handler would run ahead of the registry any more.
int registryPrecedence()
{
    static const auto value = ControlCommandExecutor::precedenceOf ("track.setVolume") + 1;
    return value;
}
} // namespace

ControlCommandExecutor::ControlCommandExecutor (ControlCommandHost& hostToUse) : host (hostToUse) {}

int ControlCommandExecutor::precedenceOf (const juce::String& method)
{
    // Each name's first place in the order, looked up instead of scanned: every
    // method registered asks, so a scan made registering quadratic in the methods.
    static const auto places = []
    {
        std::unordered_map<juce::String, int> map;
        // emplace leaves an existing key alone, so a name listed twice keeps its lower index.
        for (size_t i = 0; i < methodOrder.size(); ++i)
            map.emplace (methodOrder[i], static_cast<int> (i));
        return map;
    }();
    const auto placeOf = [] (const juce::String& name)
    {
        const auto found = places.find (name);
        return found != places.end() ? found->second : -1;
    };
    // "track.selectById" is a method of its own, not the twin of "track.select".
    const auto plain = method.endsWith ("ById") && method != "track.selectById" ? method.dropLastCharacters (4) : method;
    // For "track.setPanById" the plain name "track.setPan" has a place and the full name has none,
    // so the plain one's is used. When both are listed the earlier wins, and when neither is the
    // result is -1. A name without the suffix is looked up twice with the same result.
    const int a = placeOf (plain), b = placeOf (method);
    return a < 0 ? b : b < 0 ? a : std::min (a, b);
}

// Registering a method again replaces its earlier handler. With a twin, one handler serves both
// names and tells them apart by the call's byId flag.
void ControlCommandExecutor::add (const juce::String& method, Handler handler, bool withByIdTwin)
{
    const auto precedence = precedenceOf (method);
    // The assertion stops only debug builds; the test after it drops the unknown name in release
    // builds too, so such a method is later answered as not found.
    jassert (precedence >= 0); // a control method must have its place in the order
    if (precedence < 0)
        return;
    // Copied here, not moved, because the twin below may still need the handler.
    handlers[method] = {precedence, handler};
    // The twin gets the plain form's precedence without a lookup of its own, and it overwrites
    // whatever is registered under that name. Registering "track.select" with a twin would
    // therefore replace an earlier handler of "track.selectById".
    if (withByIdTwin)
        handlers[method + "ById"] = {precedence, std::move (handler)};
}

bool ControlCommandExecutor::has (const juce::String& method) const
{
    return handlers.find (method) != handlers.end();
}

juce::StringArray ControlCommandExecutor::getRegisteredMethods() const
{
    std::vector<std::pair<int, juce::String>> ordered;
    for (const auto& [name, entry] : handlers)
        ordered.emplace_back (entry.precedence, name);
    // The map has no order of its own. Pairs compare by precedence first and then by name, so a
    // plain method and its twin, which share a precedence, come out with the plain form first.
    std::sort (ordered.begin(), ordered.end());
    juce::StringArray names;
    for (const auto& [precedence, name] : ordered)
        names.add (name);
    return names;
}

juce::var ControlCommandExecutor::run (const Entry& entry, const juce::String& method, const juce::var& params) const
{
    // The call holds references to the method and parameters, so a handler that finishes its work
    // later must copy what it needs. The flag comes from the name alone, so it is also true for
    // "track.selectById".
    const ControlCall call {method, params, method.endsWith ("ById")};
    // A success whose edit the middleware refused would tell the client a
    // change happened that did not: answer with the refusal instead.
    auto& store = host.getControlStore();
    // Read before the handler runs, so that vetoes from earlier commands do not count against this
    // one.
    const auto vetoesBefore = store.getVetoCount();
    auto reply = entry.handler (call);
    // One veto is enough, even if other edits of the same command went through; those are not
    // undone here. A reply that is already an error is kept, as it says more about what went
    // wrong.
    if (store.getVetoCount() != vetoesBefore && ! isControlError (reply))
        return makeControlError ("PRECONDITION", "the collaboration session refused the change");
    return reply;
}

juce::var ControlCommandExecutor::execute (const juce::String& method, const juce::var& params)
{
    // Outside test mode the answer has the same code and text as for an unknown method.
    if (isTestOnlyControlMethod (method) && ! host.isTestMode())
        return makeControlError ("METHOD_NOT_FOUND", "Unsupported method: " + method);
    // The bridge asks this before posting, but a command can wait in the message queue while an
    // export begins, so it is asked again here.
    if (host.isAudioExportRunning() && ! isReadOnlyControlMethod (method))
        return replyExportInProgress();

    const auto found = handlers.find (method);
    // Handlers up to and including "track.setVolume" run here. A later one is kept in found and
    // gets its turn after the registry.
    if (found != handlers.end() && found->second.precedence < registryPrecedence())
        return run (found->second, method, params);

    if (method.startsWith ("ui."))
    {
        juce::var reply;
        // False means the registry does not handle this method, and the search goes on.
        // "ui.setZoom", for example, is offered here first and reaches its registered handler only
        // if the registry declines.
        if (host.runControlSurfaceCommand (method, params, reply))
            return reply;
    }

    // Comes before the tutorial prefix, so a registered "tutorial.prepareLayout" handler wins over
    // the host's own tutorial commands.
    if (found != handlers.end())
        return run (found->second, method, params);

    if (method.startsWith ("tutorial."))
        return host.handleTutorialCommand (method, params);

    return makeControlError ("METHOD_NOT_FOUND", "Unsupported method: " + method);
}

// Reached only for "tutorial." names without a registered handler. This body answers them like any
// unknown method, with the same text that execute uses.
juce::var ControlCommandHost::handleTutorialCommand (const juce::String& method, const juce::var& params)
{
    juce::ignoreUnused (params);
    return makeControlError ("METHOD_NOT_FOUND", "Unsupported method: " + method);
}
} // namespace Virodad
