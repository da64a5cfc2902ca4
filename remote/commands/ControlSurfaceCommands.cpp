/*
 * Builds the "ui." commands as a list of id, label and body, which the caller registers. Track
 * focus works through the store and can run without a window; the other bodies defined here act on
 * the ControlSurface, which is null when there is no window. The surface is asked for on each run
 * and not kept from when the list was built. Bodies accept missing parameters, since a menu or a
 * key can run them.
 */
#include "remote/commands/ControlSurfaceCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/commands/RoutingCommands.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <limits>

namespace Virodad
{
namespace
{
using Key = ControlSurface::BrowserKey;

juce::var browserHidden() { return makeControlError ("BROWSER_HIDDEN", "Browser panel is hidden"); }
// Only a shell without its window answers this.
juce::var noWindow() { return makeControlError ("COMMAND_FAILED", "no window"); }

// Limits the value while it is still 64 bits wide, as narrowing first could turn a huge height
// into a negative one: -5 gives 0 and 3000000000 gives 2147483647.
int clampToInt (juce::int64 value)
{
    return static_cast<int> (juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), value));
}

// A height as a var converts it: numbers as they are, a boolean 0 or 1.
int looseHeight (const juce::var& value)
{
    return clampToInt (isNumericValue (value) ? jsonNumberToInt64 (value) : static_cast<juce::int64> (static_cast<int> (value)));
}

juce::var focusTrack (ControlCommandHost& host, int step)
{
    auto& store = host.getControlStore();
    const auto count = static_cast<int> (store.getState().tracks.size());
    // Besides giving a clear error, this keeps the limits below in order: with no tracks the upper
    // one would be -1.
    if (count == 0)
        return makeControlError ("NO_TRACKS", "No tracks available");
    // From the master strip "next" lands on the second track.
    const auto current = juce::jmax (0, host.getSelectedTrackIndex());
    // Stops at the ends instead of wrapping. With three tracks, "next" on index 2 stays at 2 and
    // "previous" on 0 stays at 0; the selection is dispatched even then. A negative selected index
    // counts as 0, so "next" leads to index 1.
    const auto target = juce::jlimit (0, count - 1, current + step);
    VirodadStore::dispatchSelectTrackAction (store, {target, false, VirodadStore::makeActionUndoInfo ("Select track", false, false)});
    return makeControlResult();
}

juce::var walkBrowser (ControlCommandHost& host, Key key)
{
    // A missing window is reported as a hidden browser here, unlike in the commands wrapped in
    // onSurface.
    auto* surface = host.getControlSurface();
    if (surface == nullptr || ! surface->isBrowserShown())
        return browserHidden();
    // The key goes first, so that the name published next is read after the selection has had its
    // chance to move.
    surface->pressBrowserKey (key);
    host.publishControlTopic ("ui.state", [surface] {
        auto* state = new juce::DynamicObject();
        state->setProperty ("browserItemName", surface->getSelectedBrowserItemName());
        return juce::var (state);
    });
    return makeControlResult();
}

juce::var setActivePanel (ControlSurface& surface, const juce::var& params)
{
    // Compared exactly: "Browser" is not the browser.
    const auto name = readControlParamText (params, "panel");
    // Any other name, a missing one included, selects the tracks panel, so this command has no
    // error reply of its own.
    surface.setActivePanel (name == "browser"  ? ControlSurface::browserPanel
                            : name == "bottom" ? ControlSurface::bottomPanel
                                               : ControlSurface::tracksPanel);
    return makeControlResult();
}

juce::var setBottomTab (ControlSurface& surface, const juce::var& params)
{
    const auto name = readControlParamText (params, "name");
    // The bottom panel becomes the active one also for a name no tab has.
    surface.setActivePanel (ControlSurface::bottomPanel);
    if (name == "Content")
        surface.showContentTab();
    // A popped-out tab is docked and a closed one reopened before the index is looked up, so the
    // lookup runs with the tab back in the panel. Looking up first could miss it or give an
    // outdated index.
    if (surface.isTabPoppedOut (name))
        surface.dockPoppedOutTab (name);
    if (surface.isBottomTabClosed (name))
        surface.reopenBottomTab (name);
    const auto index = surface.findBottomTabIndex (name);
    if (index < 0)
        return makeControlError ("INVALID_PARAM", "unknown bottom tab: " + name);
    surface.selectBottomTab (index);
    return makeControlResult();
}

juce::var setBottomPanelHeight (ControlSurface& surface, const juce::var& params)
{
    // A missing height counts as 360. It is read as a var because numbers, words and digit strings
    // are all accepted.
    const auto height = readControlParam (params, "height", 360);
    // Shown before any check, so a refused size still leaves the panel open.
    surface.setBottomPanelVisible (true);

    const auto tracksHeight = readControlParamVar (params, "tracksHeight");
    // tracksHeight wins over height: once it is given, this branch returns and height is ignored,
    // even if both were sent.
    if (! tracksHeight.isVoid())
    {
        if (! isNumericValue (tracksHeight))
            return makeControlError ("INVALID_PARAM", "tracksHeight must be a number: " + tracksHeight.toString());
        surface.setTracksAreaHeight (clampToInt (jsonNumberToInt64 (tracksHeight)));
        return makeControlResult();
    }

    if (height.isString())
    {
        // Trimming and lower case let " Fit " pass as "fit". Digit strings go through the same
        // clamp as numbers: "+300" loses its plus sign and gives 300, "-20" gives 0. "12.5" is
        // refused, since a point is not among the allowed characters.
        const auto text = height.toString().trim().toLowerCase();
        if (text == "natural")
            surface.setBottomPanelNaturalHeight();
        else if (text == "fit")
            surface.setBottomPanelHeight (surface.getBottomPanelFitHeight());
        else if (text.isNotEmpty() && text.containsOnly ("0123456789+-"))
            surface.setBottomPanelHeight (clampToInt ((text.startsWithChar ('+') ? text.substring (1) : text).getLargeIntValue()));
        else
            return makeControlError ("INVALID_PARAM",
                                     "height must be a number, \"natural\" or \"fit\": " + height.toString());
        return makeControlResult();
    }

    surface.setBottomPanelHeight (looseHeight (height));
    return makeControlResult();
}

juce::var setTracksView (ControlSurface& surface, const juce::var& params)
{
    if (! surface.hasTracksPanel())
        return makeControlError ("COMMAND_FAILED", "no tracks panel");
    // Only "routing", in upper or lower case, passes true; every other name, a missing one too,
    // passes false.
    surface.showTracksView (readControlParamText (params, "name").equalsIgnoreCase ("routing"));
    return makeControlResult();
}

// A body that needs the window.
template <typename Body>
std::function<juce::var (const juce::var&)> onSurface (ControlCommandHost& host, Body body)
{
    // Spares each body its own null check: it gets a reference and runs only if there is a window.
    // The host is captured by reference and must outlive the command list.
    return [&host, body] (const juce::var& params) {
        auto* surface = host.getControlSurface();
        return surface != nullptr ? body (*surface, params) : noWindow();
    };
}
} // namespace

std::vector<ControlSurfaceCommand> makeControlSurfaceCommands (ControlCommandHost& host)
{
    std::vector<ControlSurfaceCommand> commands {
        {"ui.focusNextTrack", "Focus Next Track", [&host] (const juce::var&) { return focusTrack (host, 1); }},
        {"ui.focusPrevTrack", "Focus Previous Track", [&host] (const juce::var&) { return focusTrack (host, -1); }},
        {"ui.browser.toggle", "Toggle Browser (focus tree)", onSurface (host, [] (ControlSurface& surface, const juce::var&) {
             // The state is read after the toggle, so the tree gets the focus only when the
             // browser has just been opened, not when it was closed.
             surface.toggleBrowser();
             if (surface.isBrowserShown())
                 surface.focusBrowserTree();
             return makeControlResult();
         })},
        {"ui.setActivePanel", "Set Active Panel", onSurface (host, setActivePanel)},
        {"ui.setBottomTab", "Set Bottom Tab", onSurface (host, setBottomTab)},
        {"ui.setBottomPanelHeight", "Set Bottom Panel Height", onSurface (host, setBottomPanelHeight)},
        {"ui.setTracksView", "Set Tracks View", onSurface (host, setTracksView)},
    };
    // Added between the two groups because the list order is the registry order; the browser walk
    // has to follow the routing edits.
    for (auto& routing : makeRoutingSurfaceCommands (host))
        commands.push_back (std::move (routing));
    commands.push_back ({"ui.browser.next", "Browser: Next Item", [&host] (const juce::var&) { return walkBrowser (host, Key::down); }});
    commands.push_back ({"ui.browser.prev", "Browser: Previous Item", [&host] (const juce::var&) { return walkBrowser (host, Key::up); }});
    // Unlike next and previous, this publishes no "ui.state" after the key press.
    commands.push_back ({"ui.browser.select", "Browser: Activate Selection", [&host] (const juce::var&) {
                             auto* surface = host.getControlSurface();
                             if (surface == nullptr || ! surface->isBrowserShown())
                                 return browserHidden();
                             surface->pressBrowserKey (Key::enter);
                             return makeControlResult();
                         }});
    return commands;
}
} // namespace Virodad
