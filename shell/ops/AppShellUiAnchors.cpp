// Anchor paths of the main window: each rule asks the panel that owns the
// area; a panel that is not there, not showing, or has no lookup for the
// path answers false, never a guessed rectangle.

#include "shell/AppShell.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/RackState.h"
#include "shell/state/TabSetsState.h"
#include "editors/PianoRollContainer.h"
#include "editors/beats/BeatsAnchor.h"
#include "shell/MainToolbar.h"

#include "editors/beats/BeatsEditorContainer.h"
#include "instrumentpanels/ambient/AmbientInstrumentPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "instrumentpanels/water/WaterInstrumentComponent.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "rack/RackSlotHost.h"
#include "remote/UiAnchorPath.h"
#include "Common/gestures/GestureParams.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "widgets/TutorialAnchorProvider.h"
#include "widgets/tutorial/TutorialPopupHost.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "shell/ShellControlHost.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

namespace
{
using Kind = Virodad::UiAnchorPath::Kind;

// The out pointer is optional: a caller that wants only the rectangle leaves it null. It is
// written only when a path succeeds and names a component, so a failed path, or one that gives
// just a part, leaves the caller's pointer as it was.
void report (juce::Component** out, juce::Component* component)
{
    if (out != nullptr)
        *out = component;
}

// The rack's instrument panel when it is of that class and on screen.
template <typename PanelClass> PanelClass* shownPanel (Virodad::Rack::RackTabComponent& rack)
{
    // No slot, content of another class and a hidden panel all end as null, so the rules that use
    // this need a single test. The cast is made on the slot's content, not on the slot itself.
    auto* slot = rack.findInstrumentPanel();
    auto* panel = slot != nullptr ? dynamic_cast<PanelClass*> (slot->getContentPanel()) : nullptr;
    return panel != nullptr && panel->isShowing() ? panel : nullptr;
}

} // namespace

// Depth first, parent before children in order: the first showing
// component of the subtree with this component name; null when none.
juce::Component* AppShell::findShowingComponentByName (juce::Component& root, const juce::String& name)
{
    if (!root.isShowing())
        return nullptr; // nothing below a hidden component shows
    if (root.getName() == name)
        return &root;
    // The search stops at the first child subtree with a match, so of two showing components with
    // the same name the one earlier in child order wins, even if the other lies less deep.
    for (auto* child : root.getChildren())
        if (auto* found = findShowingComponentByName (*child, name))
            return found;
    return nullptr;
}

// Anchor paths (shell/ops/AppShellUiAnchors.cpp): areas in the shell's
// coordinates, the component where the path names a whole one; false for
// what no showing panel knows. Alternatives of a target are tried in
// order, the fixed control names first.
juce::Component* AppShell::findNamedUiControl (const juce::String& name)
{
    // Names are compared whole and with case. Nothing here asks whether the control is showing;
    // resolveUiTarget does that. A null answer, for an unknown name or a panel that does not
    // exist, sends the text on to the path rules.
    if (name == "transport/rewind" || name == "transport/returnToStart")
        return &toolbar.returnToStartButton;
    if (name == "transport/play")
        return &toolbar.playPauseButton;
    if (name == "transport/stop")
        return &toolbar.stopButton;
    if (name == "transport/record" || name == "transport/rec")
        return &toolbar.recordButton;
    if (name == "transport/loop")
        return &toolbar.loopButton;
    if (name == "transport/metronome")
        return &toolbar.metronomeButton;
    // The bare word stands for the whole bar. As the comparisons are exact, it does not catch
    // "transport/play" or any other longer name.
    if (name == "transport")
        return &toolbar.toolbarBackground;
    if (name == "bpm")
        return &toolbar.bpmKnob;
    if (name == "master/volume" || name == "volume")
        return &toolbar.masterVolumeKnob;
    if (name == "browser")
        return browserSlot.get();
    if (name == "tracks")
        return arrangementPanel.get();
    if (name == "mixer")
        return mixer != nullptr ? &mixer->getPanel() : nullptr;
    // Both names give the tab component as a whole, whichever tab is open; a single tab is reached
    // through the bottomTab path rule.
    if (name == "bottom" || name == "editor")
        return &tabSets->bottomTabs;
    if (name == "rack")
        return rackState->rackTab.get();
    return nullptr;
}

bool AppShell::resolveUiTarget (const juce::String& target, juce::Rectangle<float>& area, juce::Component** component)
{
    // The first alternative that resolves ends the loop, so the order in the target text is the
    // order of preference. One that fails costs nothing but the step to the next.
    for (const auto& alternative : Virodad::splitUiTargetAlternatives (target))
    {
        if (auto* named = findNamedUiControl (alternative))
        {
            // A hidden named control fails without trying the path rules.
            if (! named->isShowing())
                continue;
            // Converts from the control's own coordinates to the shell's through all parents
            // between them. A 30 x 20 button at (10, 5) in a bar at (0, 40) of the shell gives
            // (10, 45, 30, 20).
            area = getLocalArea (named, named->getLocalBounds()).toFloat();
            report (component, named);
            return true;
        }
        if (resolveUiAnchor (alternative, area, component))
            return true;
    }
    return false;
}

bool AppShell::resolveUiAnchor (const juce::String& text, juce::Rectangle<float>& area, juce::Component** component)
{
    // The kind picks the rule below; the other fields (text, index, beat, length and the flags)
    // mean something only to the rules that read them.
    const auto path = Virodad::parseUiAnchorPath (text);
    // The area of a part of `owner`; the owner is reported when it is the whole of it.
    const auto accept = [&] (juce::Component& owner, juce::Rectangle<float> local, bool reportWhole) {
        // The rectangle must be in the owner's coordinates, and the caller must already have
        // tested what it needs of the owner, as visibility is not looked at here. The answer is
        // always true, so the call can close an && chain.
        area = getLocalArea (&owner, local);
        // Whole means an exact match: for a 200 x 100 owner, (0, 0, 200, 100) reports it, while
        // (0, 0, 200, 50) sets only the area.
        if (reportWhole && local == owner.getLocalBounds().toFloat())
            report (component, &owner);
        return true;
    };
    // Takes null and tests visibility itself, so the result of a lookup can be passed straight in.
    // The component is reported on every success.
    const auto acceptWhole = [&] (juce::Component* target) {
        if (target == nullptr || ! target->isShowing())
            return false;
        area = getLocalArea (target, target->getLocalBounds()).toFloat();
        report (component, target);
        return true;
    };

    switch (path.kind)
    {
        case Kind::routing:
        {
            if (mixer == nullptr)
                return false;
            // The panel looks the path up, but its rectangle is in the canvas's coordinates, so
            // the canvas is both the one tested for showing and the one converted from. No
            // component is reported.
            auto& panel = mixer->getRoutingPanel();
            auto& canvas = panel.getCanvas();
            juce::Rectangle<float> local;
            if (! canvas.isShowing() || ! panel.resolveAnchor (path.text, local))
                return false;
            area = getLocalArea (&canvas, local);
            return true;
        }
        case Kind::dialog:
        {
            // The dialog the shell opened last, else the open tutorial popup.
            auto* window = dynamic_cast<juce::ResizableWindow*> (gestureDialogWindow.get());
            // The popup is asked only when there is no dialog window. A dialog whose content
            // offers no anchors, or does not know this one, makes the path fail; the popup is not
            // tried after it.
            auto* content = window != nullptr ? window->getContentComponent() : Virodad::TutorialPopupHost::currentCallOutContent();
            auto* provider = dynamic_cast<Virodad::TutorialAnchorProvider*> (content);
            juce::Component* found = nullptr;
            juce::Rectangle<int> bounds;
            // The provider names the component and gives bounds inside it. The component is tested
            // too, since an anchor can be known while the part of the dialog that holds it is
            // hidden.
            if (provider == nullptr || ! provider->findTutorialAnchor (path.text, found, bounds) || found == nullptr
                || ! found->isShowing())
                return false;
            return accept (*found, bounds.toFloat(), true);
        }
        case Kind::timeline:
        {
            // The selected track takes the place of the path's number when the path asks for it;
            // without a control host the index is -1.
            const auto index = path.selectedTrack ? (controlHost != nullptr ? controlHost->getSelectedTrackIndex() : -1) : path.index;
            auto* lane = trackLaneAt (index);
            if (lane == nullptr || ! lane->isShowing())
                return false;
            const auto pixelsPerBeat = arrangementPanel->getPixelsPerBeat();
            // Beats become pixels in the lane at the current zoom: at 30 pixels per beat, beat 4
            // with length 2 gives x 120 and width 60. A length of 0 still gets 2 pixels, so the
            // area is never empty in width. The height is that of the whole lane.
            const juce::Rectangle<int> local ((int) (path.beat * pixelsPerBeat), 0,
                                              juce::jmax (2, (int) (path.length * pixelsPerBeat)), lane->getHeight());
            return accept (*lane, local.toFloat(), false);
        }
        case Kind::pianoRoll:
        {
            juce::Component* found = nullptr;
            juce::Rectangle<float> local;
            // The piano roll fills in which of its components holds the path and the rectangle
            // within it, so the conversion starts from that component and not from the piano roll.
            if (! pianoRoll.isShowing() || ! pianoRoll.resolveUiPath (path.text, found, local) || found == nullptr)
                return false;
            return accept (*found, local, true);
        }
        case Kind::browserItem:
        {
            juce::Rectangle<int> local;
            // The item's bounds are in the browser's coordinates. The browser is not reported, as
            // the path names one item in it.
            if (! browserSlot->isShowing() || ! browserSlot->getItemBounds (path.text, local))
                return false;
            return accept (*browserSlot, local.toFloat(), false);
        }
        case Kind::bottomTab:
        {
            // A negative index means no tab matches the text. The area is the tab's button in the
            // bar, not the page that the tab opens.
            const auto index = findBottomTabIndex (path.text);
            return index >= 0 && acceptWhole (tabSets->bottomTabs.getTabbedButtonBar().getTabButton (index));
        }
        case Kind::tracksView:
        {
            // The arrangement's header tabs switch between the lanes and the routing view.
            juce::Component* bar = nullptr;
            juce::Rectangle<int> tab;
            // The panel gives both the bar and the tab's rectangle inside it; routingView chooses
            // which of the two tabs is meant.
            if (arrangementPanel == nullptr || ! arrangementPanel->getHeaderTabTarget (path.routingView, bar, tab))
                return false;
            return accept (*bar, tab.toFloat(), false);
        }
        case Kind::mixer:
        {
            if (mixer == nullptr)
                return false;
            // The result may be empty, and holds a component with an area in its coordinates. The
            // component is reported even when the area is only a part of it, which accept would
            // not do.
            const auto found = mixer->getPanel().resolveUiPath (path.text);
            if (! found || found->first == nullptr || ! found->first->isShowing())
                return false;
            area = getLocalArea (found->first, found->second).toFloat();
            report (component, found->first);
            return true;
        }
        case Kind::rackSlot:
        {
            // Slot N is the chain's effect slot N.
            juce::Component* slot =
                rackState->rackTab->findSlotHost (Virodad::Rack::RackSlotKind::AudioEffect, path.index);
            // The mute form swaps the slot for the button found beneath it. When no such button is
            // showing the pointer turns null and the path fails, instead of falling back to the
            // whole slot.
            if (slot != nullptr && path.mute)
                slot = findShowingComponentByName (*slot, "MuteButton");
            return acceptWhole (slot);
        }
        case Kind::clip:
            // A part of a clip, not the lane that shows it: nothing reported.
            return resolveClipAnchor (path.text, area);
        case Kind::lanes:
        {
            juce::Component* found = nullptr;
            juce::Rectangle<float> local;
            // A part of the ruler lanes; the lane component is not reported.
            if (arrangementPanel == nullptr || ! arrangementPanel->isShowing()
                || ! arrangementPanel->getRulerLaneTarget (path.text, found, local) || found == nullptr)
                return false;
            return accept (*found, local, false);
        }
        case Kind::knob:
        {
            // A section title first (its click switches the section), then the synth's controls.
            auto* synth = shownPanel<SynthPanel> (*rackState->rackTab);
            if (synth == nullptr)
                return false;
            juce::Component* display = nullptr;
            juce::Rectangle<float> title;
            // A matching title settles the path: if its display is not showing the answer is
            // false, and a control of the same name is not tried.
            if (synth->findSectionTitleArea (path.text, display, title))
                return display != nullptr && display->isShowing() && accept (*display, title, false);
            return acceptWhole (synth->findControlByName (path.text));
        }
        case Kind::terrainViewport:
        case Kind::terrainControl:
        {
            auto* terrain = shownPanel<TerrainInstrumentPanel> (*rackState->rackTab);
            if (terrain == nullptr)
                return false;
            // Both terrain kinds share the panel lookup above and part here: the viewport is a
            // rectangle the panel keeps, the controls are components found by name.
            if (path.kind == Kind::terrainViewport)
            {
                // The view is a part of the panel; the panel is what it names.
                if (terrain->viewArea.isEmpty())
                    return false;
                // The result can be dropped because accept always succeeds and shownPanel has
                // tested the panel. The explicit report follows because accept, told not to
                // report, leaves the component unset.
                accept (*terrain, terrain->viewArea.toFloat(), false);
                report (component, terrain);
                return true;
            }
            return acceptWhole (terrain->findControlByName (path.text));
        }
        case Kind::waterVisualiser:
        {
            // The view square is a part of the panel, not a child of its own.
            auto* water = shownPanel<WaterInstrumentComponent> (*rackState->rackTab);
            // A view square without width or height counts as not there, so the caller never gets
            // an empty area for the visualiser.
            if (water == nullptr || water->getViewSquare().isEmpty())
                return false;
            accept (*water, water->getViewSquare().toFloat(), false);
            report (component, water);
            return true;
        }
        case Kind::waterControl:
        {
            auto* water = shownPanel<WaterInstrumentComponent> (*rackState->rackTab);
            return water != nullptr && acceptWhole (water->findControlByName (path.text));
        }
        case Kind::ambientTheme:
        {
            auto* ambient = shownPanel<AmbientInstrumentPanel> (*rackState->rackTab);
            // The theme is a member of the panel, so its address is never null; whether it is
            // showing is left to acceptWhole.
            return ambient != nullptr && acceptWhole (&ambient->theme);
        }
        case Kind::beats:
        {
            // Passes on only what follows the prefix: "beats/abc" is parsed as "abc". Text without
            // the prefix becomes an empty string. The result is tested below, together with the
            // editor, before it is read.
            const auto anchor = BeatsAnchor::parse (path.text.fromFirstOccurrenceOf ("beats/", false, false));
            if (clipEditors->beatsEditor == nullptr || ! clipEditors->beatsEditor->isShowing() || ! anchor)
                return false;
            const auto target = clipEditors->beatsEditor->resolveAnchor (*anchor);
            if (! target.found || target.component == nullptr)
                return false;
            // The editor may answer with a whole component or a part of one; the component is
            // reported only in the first case.
            return accept (*target.component, target.area.toFloat(), true);
        }
        case Kind::popupItem:
        {
            namespace Popup = Virodad::TutorialPopupHost;
            if (! Popup::isPopupMenuItemAnchor (path.text))
                return false;
            // The item is looked up by its visible text, starting from the shell. An empty text is
            // refused first, so it can't be matched against an item.
            const auto name = Popup::popupMenuItemText (path.text);
            return name.isNotEmpty() && acceptWhole (Popup::findPopupMenuItem (this, name));
        }
        case Kind::modulatorToggle:
        {
            // The button belongs to the slot's sidebar, so a slot must exist, but its content may
            // be of any class, unlike the rules that go through shownPanel.
            auto* slot = rackState->rackTab->findInstrumentPanel();
            return slot != nullptr && acceptWhole (&slot->sidebar.modulatorButton);
        }
        case Kind::modulatorSlotSquare:
        {
            // A slot's square is a part of the open strip, painted by its host.
            auto* slot = rackState->rackTab->findSlotHost (Virodad::Rack::RackSlotKind::Instrument, 0);
            auto* strip = slot != nullptr ? slot->getModulatorStrip() : nullptr;
            // A collapsed strip has no squares to point at. Visibility is asked of the slot,
            // because the slot is what paints the squares and what their bounds are measured in.
            if (strip == nullptr || ! strip->isExpanded() || ! slot->isShowing())
                return false;
            const auto square = strip->slotButtonBounds (path.index);
            // A square with no width or height is taken as no such slot, and the path fails.
            return square.getWidth() > 0 && square.getHeight() > 0 && accept (*slot, square.toFloat(), false);
        }
        case Kind::modulatorSlotControl:
        {
            auto* slot = rackState->rackTab->findSlotHost (Virodad::Rack::RackSlotKind::Instrument, 0);
            auto* strip = slot != nullptr ? slot->getModulatorStrip() : nullptr;
            // The controls are components of their own, so no test for an open strip is needed
            // here: acceptWhole refuses one that isn't showing.
            return strip != nullptr && acceptWhole (strip->findSlotControl (path.index, path.text));
        }
        case Kind::automationButton:
        {
            const auto index = path.selectedTrack ? (controlHost != nullptr ? controlHost->getSelectedTrackIndex() : -1) : path.index;
            // A negative index, as from a selected-track path without a control host, stops here
            // and never reaches the header lookup.
            auto* header = index >= 0 ? arrangementPanel->getHeader (index) : nullptr;
            return header != nullptr && acceptWhole (&header->automationButton);
        }
        case Kind::automationMenuSearch:
        case Kind::automationMenuItem:
        {
            // The open automation-parameter menu; nothing reported.
            auto* picker = AutomationParamSelectorComponent::getOpenPicker();
            juce::Rectangle<int> local;
            if (picker == nullptr || ! picker->isShowing())
                return false;
            // Search box and entries differ only in the lookup; both give bounds in the picker's
            // coordinates, so one conversion serves the two kinds.
            const bool found = path.kind == Kind::automationMenuSearch ? picker->getSearchBoxBounds (local)
                                                                       : picker->getEntryBoundsByName (path.text, local);
            return found && accept (*picker, local.toFloat(), false);
        }
        case Kind::automationPoint:
        {
            const auto index = path.selectedTrack ? (controlHost != nullptr ? controlHost->getSelectedTrackIndex() : -1) : path.index;
            auto* lane = index >= 0 ? arrangementPanel->getLane (index) : nullptr;
            juce::Rectangle<float> point;
            // Text, beat and value together pick out the point; the lane does the matching and
            // gives its bounds in lane coordinates.
            if (lane == nullptr || ! lane->isShowing()
                || ! lane->getAutomationPointBounds (path.text, path.beat, (float) path.value, point))
                return false;
            accept (*lane, point, false);
            // The lane is reported although the area is only the point, unlike the timeline rule,
            // which leaves the component unset.
            report (component, lane);
            return true;
        }
        case Kind::none:
            return false;
    }
    return false;
}

bool AppShell::resolveTutorialArea (const juce::var& params, juce::Rectangle<float>& area, juce::Component** component)
{
    // A target text takes precedence over the fractions. If it does not resolve the answer is
    // false, even when x and y are given as well.
    if (const auto target = Virodad::gestureParam (params, "target").toString(); target.isNotEmpty())
        return resolveUiTarget (target, area, component);
    const auto present = [&params] (const char* key) { return Virodad::isGestureNumber (Virodad::gestureParam (params, key)); };
    if (! present ("x") || ! present ("y"))
        return false;
    // Fractions of the window; no width or height is none.
    const auto size = getLocalBounds().toFloat();
    const auto fraction = [&params] (const char* key) { return (float) Virodad::gestureNumber (params, key, 0.0); };
    // In a 1000 x 800 window, x 0.1, y 0.5 and w 0.2 without h give (100, 400, 200, 0). Only x and
    // y are required; the fractions are not clamped, and no component is reported.
    area = {fraction ("x") * size.getWidth(), fraction ("y") * size.getHeight(), fraction ("w") * size.getWidth(),
            fraction ("h") * size.getHeight()};
    return true;
}

// A step's or gesture end's point: the centre of the target under targetKey,
// else the two fractions of the window under xKey and yKey.
bool AppShell::resolveTutorialPoint (const juce::var& params, const char* targetKey, const char* xKey, const char* yKey,
                                     juce::Point<float>& point)
{
    // As in resolveTutorialArea, a target that is named but not found fails and does not fall back
    // to the fractions.
    if (const auto target = Virodad::gestureParam (params, targetKey).toString(); target.isNotEmpty())
    {
        juce::Rectangle<float> area;
        if (! resolveUiTarget (target, area))
            return false;
        // An area of (100, 40, 60, 20) gives the point (130, 50), in the shell's coordinates.
        point = area.getCentre();
        return true;
    }
    const auto present = [&params] (const char* key) { return Virodad::isGestureNumber (Virodad::gestureParam (params, key)); };
    // Both numbers must be there; one alone gives no point, so a missing coordinate is not quietly
    // read as 0.
    if (! present (xKey) || ! present (yKey))
        return false;
    const auto size = getLocalBounds().toFloat();
    // In a 1200 x 800 window, 0.5 and 0.25 give the point (600, 200).
    point = {(float) Virodad::gestureNumber (params, xKey, 0.0) * size.getWidth(),
             (float) Virodad::gestureNumber (params, yKey, 0.0) * size.getHeight()};
    return true;
}

juce::Component* AppShell::findCaptureSurface (const juce::String& surfaceName)
{
    // These names are a set apart from the anchor names: the tabs are "editor-tabs" here and
    // "bottom" or "editor" there. A surface is returned whether or not it is showing, and null
    // stands for an unknown name or a panel that does not exist.
    if (surfaceName == "window")
        return this;
    if (surfaceName == "tracks")
        return arrangementPanel.get();
    if (surfaceName == "mixer")
        return mixer != nullptr ? &mixer->getPanel() : nullptr;
    if (surfaceName == "rack")
        return rackState->rackTab.get();
    if (surfaceName == "editor-tabs")
        return &tabSets->bottomTabs;
    if (surfaceName == "visual-mixer")
        return mixer != nullptr ? &mixer->getVisualMixer() : nullptr;
    if (surfaceName == "routing")
        return mixer != nullptr ? &mixer->getRoutingPanel() : nullptr;
    if (surfaceName == "browser")
        return browserSlot.get();
    return nullptr;
}
