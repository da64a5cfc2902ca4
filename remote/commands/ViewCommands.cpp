/*
 * Registers the commands that read and change how the editor is shown: grid snap, zoom, scroll,
 * playhead following, window size and drawing load. Grid snap, zoom and scroll live in the store
 * and are changed by actions, while the window, the panels and the follow mode belong to the host.
 * Some facts about the arrangement exist only while the host can supply them, so replies either
 * leave those fields out or use a fallback. Several setters read the result back after the change
 * and return it, which makes the order of change first, read second essential.
 */
#include "remote/commands/ViewCommands.h"

#include "Common/FollowPlayheadMode.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <cmath>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// Converts to the array form that juce::var can carry; an empty list gives an empty array, not a
// missing value.
juce::var names (const juce::StringArray& list)
{
    juce::Array<juce::var> result;
    for (const auto& name : list)
        result.add (name);
    return result;
}

juce::var fullViewState (ControlCommandHost& host)
{
    auto view = viewStateToVar (host.getControlStore().getState().editorView);
    // Points at the object held by view, so each property set through it shows up in the returned
    // value. It is not a separate copy and needs no clean-up.
    auto* document = view.getDynamicObject();
    // The host's text is parsed and named again, so the reply uses the standard spelling whatever
    // form the host holds.
    document->setProperty ("followPlayheadMode", followPlayheadModeName (parseFollowPlayheadMode (host.getFollowPlayheadModeText())));
    document->setProperty ("bottomTabs", names (host.getBottomTabNames()));
    document->setProperty ("hiddenBottomTabs", names (host.getHiddenBottomTabNames()));
    document->setProperty ("bottomPanelVisible", host.isBottomPanelVisible());
    // Without arrangement facts these fields are absent altogether, not zero, so a client has to
    // test for them.
    if (const auto facts = host.getArrangementViewFacts())
    {
        // Only mode 1 is reported as routing; every other number counts as tracks.
        document->setProperty ("tracksView", facts->viewMode == 1 ? "routing" : "tracks");
        document->setProperty ("arrangementScrollX", facts->scrollX);
        document->setProperty ("arrangementViewWidth", facts->viewWidth);
        document->setProperty ("arrangementContentWidth", facts->contentWidth);
        document->setProperty ("arrangementPixelsPerBeat", facts->pixelsPerBeat);
        document->setProperty ("followPlayheadSuspended", facts->followSuspended);
        document->setProperty ("arrangementPlayheadBeat", facts->playheadBeat);
        document->setProperty ("arrangementPlayheadRolling", facts->playheadRolling);
    }
    return view;
}

juce::var guiLoad (ControlCommandHost& host)
{
    // Read once into a local, so all the figures in one reply come from the same reading.
    const auto facts = host.getGuiLoadFacts();
    auto* document = new juce::DynamicObject();
    document->setProperty ("busyFraction", facts.busyFraction);
    document->setProperty ("paintMsAvg", facts.paintMsAvg);
    document->setProperty ("framesPerSecond", facts.framesPerSecond);
    document->setProperty ("inputLatencyMsP95", facts.inputLatencyMsP95);
    document->setProperty ("inputLatencyMsMax", facts.inputLatencyMsMax);
    document->setProperty ("inputSamples", facts.inputSamples);
    // Held to at least 1, so a 0 from the host is reported as 1 and a client may divide by it.
    document->setProperty ("animationDivider", std::max (1, facts.animationDivider));
    document->setProperty ("renderer", facts.renderer);
    document->setProperty ("gpuAccelerationPreferred", facts.gpuAccelerationPreferred);
    document->setProperty ("gpuAccelerationThisRun", facts.gpuAccelerationThisRun);
    document->setProperty ("gpuSessionFallback", facts.gpuSessionFallback);
    document->setProperty ("glSwapInterval", facts.glSwapInterval);
    document->setProperty ("glYieldMs", facts.glYieldMs);
    document->setProperty ("displayRefreshHz", facts.displayRefreshHz);
    document->setProperty ("inputYieldCount", facts.inputYieldCount);
    return juce::var (document);
}

juce::var sizeOf (const juce::Rectangle<int>& bounds)
{
    auto* document = new juce::DynamicObject();
    document->setProperty ("width", bounds.getWidth());
    document->setProperty ("height", bounds.getHeight());
    return juce::var (document);
}
} // namespace

void addViewCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();
    auto& store = host.getControlStore();

    executor.add ("ui.listCommands", [&host] (const ControlCall&)
    {
        auto* data = new juce::DynamicObject();
        data->setProperty ("commands", host.listShellCommands());
        return makeControlResult (juce::var (data));
    });

    executor.add ("ui.getSnapMode", [&host, &store] (const ControlCall&)
    {
        const auto snap = store.getState().editorView.gridSnapBeats;
        const auto facts = host.getArrangementViewFacts();
        auto* data = new juce::DynamicObject();
        data->setProperty ("snapBeats", snap);
        // An unset snap value stands for adaptive mode, so the raw "snapBeats" is a beat length
        // only when this is false.
        data->setProperty ("adaptive", isUnsetSentinel (snap));
        // The arrangement knows the snap in force. Without it the stored value is used with
        // negatives raised to 0, so a stored -1 reports 0 and 0.25 reports 0.25.
        data->setProperty ("effectiveSnapBeats", facts ? facts->effectiveSnapBeats : std::max (0.0, snap));
        return makeControlResult (juce::var (data));
    });

    executor.add ("ui.getViewState", [&host] (const ControlCall&) { return makeControlResult (fullViewState (host)); });
    executor.add ("ui.getGuiLoad", [&host] (const ControlCall&) { return makeControlResult (guiLoad (host)); });

    executor.add ("ui.setFollowPlayheadMode", [&host] (const ControlCall& call)
    {
        // Taken as a raw value so its type can be tested; a number or a missing mode is refused
        // instead of being turned into text.
        const auto given = readControlParamVar (call.params, "mode");
        if (! given.isString())
            return makeControlError ("INVALID_PARAM", "mode must be a string");
        // Must come before the parse, whose result is used directly as a mode with no check for
        // failure.
        if (! isFollowPlayheadModeName (given.toString()))
            return makeControlError ("INVALID_PARAM", "mode must be Off, Page or Continuous");
        const auto mode = parseFollowPlayheadMode (given.toString());
        // The name is derived from the parsed mode, so the host and the reply both get the
        // standard spelling and not the caller's.
        const auto name = followPlayheadModeName (mode);
        host.setFollowPlayheadMode (name, mode);
        auto* data = new juce::DynamicObject();
        data->setProperty ("followPlayheadMode", name);
        return makeControlResult (juce::var (data));
    });

    executor.add ("ui.arrangement.frameBeats", [&host] (const ControlCall& call)
    {
        double start = 0.0;
        double end = 0.0;
        // The comparison is reached only once both numbers have been read. An empty range such as
        // 4 to 4 is refused along with a reversed one.
        if (! readStrictNumber (call.params, "startBeat", start) || ! readStrictNumber (call.params, "endBeat", end) || end <= start)
            return makeControlError ("INVALID_PARAM", "startBeat and endBeat are required, endBeat > startBeat");
        if (! host.frameBeatRange (start, end))
            return makeControlError ("COMMAND_FAILED", "tracks panel is not available");
        // Read after framing, so the scroll and scale in the reply describe the new view. Default
        // facts stand in if the host supplies none.
        const auto facts = host.getArrangementViewFacts().value_or (ArrangementViewFacts {});
        auto* data = new juce::DynamicObject();
        data->setProperty ("arrangementScrollX", facts.scrollX);
        data->setProperty ("arrangementViewWidth", facts.viewWidth);
        data->setProperty ("arrangementPixelsPerBeat", facts.pixelsPerBeat);
        return makeControlResult (juce::var (data));
    });

    executor.add ("ui.getWindowState", [&host] (const ControlCall&)
    {
        const auto shell = host.getShellBounds();
        auto* data = new juce::DynamicObject();
        data->setProperty ("width", shell.getWidth());
        data->setProperty ("height", shell.getHeight());
        // The shell size is always given, but the window fields appear only when the host reports
        // window bounds.
        if (const auto window = host.getWindowBounds())
        {
            data->setProperty ("windowWidth", window->getWidth());
            data->setProperty ("windowHeight", window->getHeight());
        }
        return makeControlResult (juce::var (data));
    });

    executor.add ("ui.setSnapMode", [&store] (const ControlCall& call)
    {
        // This starting value is what gets stored for adaptive mode. When "adaptive" is true it
        // stays in place and "snapBeats" is not read, even if the call includes it.
        double snap = -1.0;
        if (! readLooseBool (call.params, "adaptive", false))
        {
            if (! readStrictNumber (call.params, "snapBeats", snap))
                return makeControlError ("INVALID_PARAM", "snapBeats must be numeric");
            // Keeps an explicit length apart from the adaptive marker: a "snapBeats" of -1 without
            // "adaptive" is stored as 0, not as -1.
            snap = std::max (0.0, snap);
        }
        dispatchSetGridSnapAction (store, {snap, makeActionUndoInfo ("Set grid snap", false, false)});
        return makeControlResult();
    });

    executor.add ("ui.setZoom", [&store] (const ControlCall& call)
    {
        double value = 0.0;
        if (! readStrictNumber (call.params, "beatsPerPixel", value))
            return makeControlError ("INVALID_PARAM", "beatsPerPixel must be numeric");
        dispatchSetZoomAction (store, {value, makeActionUndoInfo ("Zoom", false, false)});
        // Read from the store after the dispatch, so the caller gets the zoom as stored, which
        // need not equal the number sent.
        return makeControlResult (viewStateToVar (store.getState().editorView));
    });

    executor.add ("ui.setScrollPosition", [&store] (const ControlCall& call)
    {
        double value = 0.0;
        if (! readStrictNumber (call.params, "scrollPositionBeats", value))
            return makeControlError ("INVALID_PARAM", "scrollPositionBeats must be numeric");
        dispatchSetScrollPositionAction (store, {value, makeActionUndoInfo ("Scroll", false, false)});
        // As with zoom, the reply shows the stored view after the change, not an echo of the
        // request.
        return makeControlResult (viewStateToVar (store.getState().editorView));
    });

    executor.add ("ui.setWindowSize", [&host] (const ControlCall& call)
    {
        double width = 0.0;
        double height = 0.0;
        if (! readStrictNumber (call.params, "width", width) || ! readStrictNumber (call.params, "height", height))
            return makeControlError ("INVALID_PARAM", "width and height are required");
        // Clamped while still double, because casting a number beyond the int range is undefined.
        // A request for 5000 by 500 becomes 4096 by 600.
        host.setWindowSize (static_cast<int> (juce::jlimit (800.0, 4096.0, width)),
                            static_cast<int> (juce::jlimit (600.0, 3072.0, height)));
        // Reports the shell's bounds as read after the call, so the answer can differ from the
        // size asked for.
        return makeControlResult (sizeOf (host.getShellBounds()));
    });
}
} // namespace Virodad
