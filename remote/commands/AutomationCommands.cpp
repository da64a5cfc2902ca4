/*
 * Lets a client show automation lanes, add points and work the automation menus. The lane and
 * point commands first resolve a track and a parameter id with the shared helpers; then the lane
 * goes through the host, while the point is dispatched straight to the store. The menu commands
 * act on the window through the host. Searching and picking need a picker that is already open, so
 * a client has to open a menu before it uses them.
 */
#include "remote/commands/AutomationCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlTargets.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/AutomationActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <cmath>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// "parameterId" when present and not void, else "param", as text.
juce::String readAutomationParameterId (const juce::var& params)
{
    // A present but empty parameterId still counts: "param" is not tried, and the caller refuses
    // the empty id. A number such as 7 is read as "7".
    const auto id = readControlParamVar (params, "parameterId");
    return id.isVoid() ? readControlParamText (params, "param") : id.toString();
}

// The by-index track target; -1 with the error written.
int resolveTrack (ControlCommandHost& host, const juce::var& params, juce::var& error)
{
    ControlFailure failure;
    const auto index = resolveTrackTarget (host.getControlStore().getState(), params, false, host.getSelectedTrackIndex(), failure);
    if (index < 0)
        error = makeControlError (failure.code, failure.message);
    return index;
}

const juce::String noParameter {"param (automation parameter id) is required"};
} // namespace

void addAutomationCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("automation.addLane", [&host] (const ControlCall& call)
    {
        juce::var error;
        const auto index = resolveTrack (host, call.params, error);
        if (index < 0)
            return error;
        const auto id = readAutomationParameterId (call.params);
        if (id.isEmpty())
            return makeControlError ("INVALID_PARAM", noParameter);
        // Open menus and dialogs are closed only once the parameters have passed, so a refused
        // command leaves them as they were.
        host.dismissModalComponents();
        // Answers success also when no lane could be shown.
        host.toggleAutomationLane (index, id);
        return makeControlResult();
    });

    executor.add ("automation.addPoint", [&host] (const ControlCall& call)
    {
        juce::var error;
        const auto index = resolveTrack (host, call.params, error);
        if (index < 0)
            return error;
        const auto id = readAutomationParameterId (call.params);
        if (id.isEmpty())
            return makeControlError ("INVALID_PARAM", noParameter);
        double beat = 0.0, value = 0.0;
        // Neither number has a default. A point changes the project, so a missing or non-numeric
        // value is refused rather than placed at 0.
        if (! readStrictNumber (call.params, "beat", beat) || ! readStrictNumber (call.params, "value", value))
            return makeControlError ("INVALID_PARAM", "beat and value must be numeric");
        if (! isTimelineBeat (beat))
            return offTimelineBeat ("beat");
        // This must come before the limiting below: NaN compares false with both limits and would
        // pass through jlimit into the store.
        if (! std::isfinite (value))
            return makeControlError ("INVALID_PARAM", "value must be a finite number");
        // A finite value outside the range is limited, not refused: 1.5 is stored as 1.0 and -0.2
        // as 0.0.
        dispatchAddAutomationPointAction (host.getControlStore(),
                                          {index, id, beat, juce::jlimit (0.0f, 1.0f, static_cast<float> (value)),
                                           makeActionUndoInfo ("Add automation point", true, false)});
        return makeControlResult();
    });

    executor.add ("automation.openMenu", [&host] (const ControlCall& call)
    {
        juce::var error;
        const auto index = resolveTrack (host, call.params, error);
        if (index < 0)
            return error;
        // The two failures get different codes, so a client can tell a missing panel from a track
        // that has no info component to open the menu on.
        switch (host.showTrackAutomationMenu (index))
        {
            case PanelMenuOutcome::noPanel: return makeControlError ("COMMAND_FAILED", "tracks panel is not available");
            case PanelMenuOutcome::noTarget: return makeControlError ("INVALID_TRACK", "track info component not available");
            case PanelMenuOutcome::opened: break;
        }
        return makeControlResult();
    });

    executor.add ("automation.openSliderMenu", [&host] (const ControlCall&)
    {
        if (! host.showTerrainMorphKnobMenu())
            return makeControlError ("COMMAND_FAILED", "Terrain panel is not showing in the Rack");
        return makeControlResult();
    });

    executor.add ("automation.menuSearch", [&host] (const ControlCall& call)
    {
        if (! host.hasOpenAutomationPicker())
            return makeControlError ("COMMAND_FAILED", "no automation menu is open");
        // Unlike in menuPick, the text is not checked, so an empty one is passed on to the picker
        // as well.
        host.setAutomationPickerSearchText (readControlParamText (call.params, "text"));
        return makeControlResult();
    });

    executor.add ("automation.menuPick", [&host] (const ControlCall& call)
    {
        // Tested before the text, so with no menu open even an empty text is answered with
        // COMMAND_FAILED.
        if (! host.hasOpenAutomationPicker())
            return makeControlError ("COMMAND_FAILED", "no automation menu is open");
        // The host gets the text in lower case whatever the client typed, and the error below
        // quotes it that way: "Pan" is looked for, and reported, as "pan".
        const auto text = readControlParamText (call.params, "text").toLowerCase();
        if (text.isEmpty())
            return makeControlError ("INVALID_PARAM", "text is required");
        if (! host.pickAutomationPickerRow (text))
            return makeControlError ("INVALID_PARAM", "no menu item matches: " + text);
        return makeControlResult();
    });
}
} // namespace Virodad
