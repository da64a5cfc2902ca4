// The "tutorial." commands, "ui.gesture" and the start of every scripted
// gesture: what a lesson or a control client shows on the overlay and plays
// on the window. Message thread.

#include "shell/AppShell.h"
#include "shell/ops/TutorialGestureTypes.h"
#include "shell/state/TutorialState.h"

#include "remote/ControlReplies.h"
#include "Common/gestures/GestureParams.h"
#include "widgets/MappedKnob.h"
#include "widgets/gestures/GestureBuilderSupport.h"
#include "widgets/tutorial/TutorialPopupHost.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "widgets/tutorial/TutorialControlBar.h"
#include "widgets/tutorial/TutorialInputShield.h"
#include "remote/tutorial/TutorialPlayer.h"
#include "shell/ShellControlHost.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/TutorialOps.h"

// This file's own steps over the shell's state.
namespace
{
// Carries out the tutorial commands and scripted gestures that show a pointer, captions and marks
// over the shell's window and operate its controls. handleTutorialCommand passes each command to
// runTutorialCommand, which drives the overlay directly or hands "ui.gesture" to runUiGesture.
// That one finds the component under an anchor, describes the gesture in a spec and gives it to
// startTutorialGesture. The gesture then plays over time and reports its phases to
// onTutorialGesturePhase, which keeps the overlay in step. Overlay and gesture are created on
// first use and shared through the tutorials state, so readers have to allow for null.
struct TutorialTag;
}
// As a specialisation of a member template it has a member's access to the shell's private state.
// Its tag lives in an unnamed namespace, so no other source file can name this specialisation.
template <>
struct AppShell::Steps<TutorialTag>
{
    static juce::var runTutorialCommand (AppShell& shell, const juce::String& method, const juce::var& params);
    static juce::var runUiGesture (AppShell& shell, const juce::var& params);
};

namespace
{
using Gesture = Virodad::SyntheticPointerGesture;
using Virodad::gestureParam;

juce::var invalid (const juce::String& message)
{
    return Virodad::makeControlError ("INVALID_PARAM", message);
}

// Answers with an empty object instead of a void value, so a client can read the data of each
// success as an object.
juce::var emptySuccess()
{
    return Virodad::makeControlSuccess (juce::var (new juce::DynamicObject()));
}

// Milliseconds of a timing parameter: a number rounded and held to 0..20000, else the default.
int readMs (const juce::var& params, const char* name, int fallback)
{
    // 25000 gives 20000, -5 gives 0 and 12.6 gives 13. A missing or non-numeric value gives the
    // fallback, which is not clamped.
    const auto v = gestureParam (params, name);
    return Virodad::isGestureNumber (v) ? juce::jlimit (0, 20000, juce::roundToInt ((double) v)) : fallback;
}

// Separates a missing number from a zero: dx given as 0 counts as present.
bool hasNumber (const juce::var& params, const char* name)
{
    return Virodad::isGestureNumber (gestureParam (params, name));
}
} // namespace

// Creates the overlay and its predicates once; every call, the first or a later one, shows it and
// raises it above its siblings.
Virodad::TutorialOverlay& AppShell::ensureTutorialOverlay()
{
    if (tutorials->tutorialOverlay == nullptr)
    {
        tutorials->tutorialOverlay = std::make_unique<Virodad::TutorialOverlay>();
        // The system pointer and real clicks are for test runs only.
        tutorials->tutorialOverlay->setSystemInputAllowed (testMode);
        // The overlay is a direct child covering the whole shell, so a point in the shell's
        // coordinates is also a point on the overlay.
        addAndMakeVisible (*tutorials->tutorialOverlay);
        tutorials->tutorialOverlay->setBounds (getLocalBounds());
        // One for the shell, one process-wide (it also turns knob value bubbles
        // off while a step shows); both answer false once the shell is gone.
        tutorialOverlayShowing = [this] { return tutorials->tutorialOverlay != nullptr && tutorials->tutorialOverlay->isBusy(); };
        // This predicate is process-wide and can outlive the shell, hence the weak reference; the
        // shell's own function above may capture this directly.
        Virodad::setTutorialOverlayShowingPredicate ([safe = juce::WeakReference<AppShell> (this)] {
            return safe != nullptr && safe->tutorialOverlayShowing && safe->tutorialOverlayShowing();
        });
        MappedKnob::valuePopupSuppressed() = [] { return Virodad::isTutorialOverlayShowing(); };
    }
    tutorials->tutorialOverlay->setVisible (true);
    // The false argument raises the overlay without activating it, so the keyboard focus stays
    // where it is.
    tutorials->tutorialOverlay->toFront (false);
    return *tutorials->tutorialOverlay;
}

// Every tutorial visual removed: the gesture stopped, its display ended, the lesson's dialog,
// call-outs and menus closed. Makes no overlay.
void AppShell::resetTutorialUi()
{
    // The gesture is stopped before its display is ended, since a running gesture would go on
    // reporting phases to the overlay.
    if (tutorials->tutorialGesture != nullptr && tutorials->tutorialGesture->isRunning())
        tutorials->tutorialGesture->cancel();
    if (tutorials->tutorialOverlay != nullptr)
        tutorials->tutorialOverlay->endGesture();
    // The two kinds of window close differently: a modal one has to leave its modal state, with 0
    // as the result, while another gets the request its close button would send.
    if (auto* window = gestureDialogWindow.get())
    {
        // A lesson's dialog sits inside the window without a modal loop; that one
        // closes as its close button would close it.
        if (window->isCurrentlyModal (false))
            window->exitModalState (0);
        else if (auto* document = dynamic_cast<juce::DocumentWindow*> (window))
            document->userTriedToCloseWindow();
    }
    // Forgotten after the close request, so a second reset does not ask the same window to close
    // again.
    gestureDialogWindow = nullptr;
    Virodad::TutorialPopupHost::dismissCurrentCallOut();
    juce::PopupMenu::dismissAllActiveMenus();
}

// Translates the phases of the running gesture into overlay calls. It is static and works from the
// feedback captured at the start, so it ends at once if the shell, the target or the overlay has
// gone in the meantime.
void AppShell::onTutorialGesturePhase (const TutorialGestureFeedback& f, Gesture::Phase phase, juce::Point<float> p)
{
    auto* shell = f.shell.getComponent();
    if (shell == nullptr || f.target == nullptr || shell->tutorials->tutorialOverlay == nullptr)
        return;
    auto& o = *shell->tutorials->tutorialOverlay;
    // The gesture reports points in the target's coordinates; the overlay draws in the shell's.
    const auto at = shell->getLocalPoint (f.target.getComponent(), p);
    const auto now = o.now();
    switch (phase)
    {
        case Gesture::arrived:
            o.placePointerAt (at);
            o.setCaptionLines (f.firstCaption);
            // Keys held throughout appear on arrival, before the press. With none, the key caps
            // are left alone.
            if (! f.heldKeys.isEmpty())
                o.setKeyCaps (f.heldKeys);
            if (f.arrivalPulse)
                o.startArrivalPulse();
            if (f.remoteMark)
                o.armDwellZoom (now);
            ShellTutorialOps::placeLessonControlBar (*shell);
            break;
        case Gesture::pressed:
            o.placePointerAt (at);
            // Each kind gets its own mark: a hover mark, a double ripple, or a press marker for
            // clicks and drags, whose flag is false for a click and true otherwise.
            if (f.hoverOnly)
                o.showHoverMark (at);
            else if (f.isDoubleClick)
                o.startClickRipple (at, 2, now, false);
            else
                o.showPressMarker (at, ! f.isClick);
            break;
        case Gesture::released:
            o.placePointerAt (at);
            // Mirrors the pressed phase: only the kinds that showed a press marker there have one
            // to end.
            if (! f.hoverOnly && ! f.isDoubleClick)
                o.endPressMarker (at);
            // The press may have brought another component to the front, so the overlay is raised
            // again.
            o.toFront (false);
            break;
        case Gesture::keyPressed:
            // The second caption replaces the first at the key press; without one the first stays
            // on screen.
            if (! f.secondCaption.isEmpty())
                o.setCaptionLines (f.secondCaption);
            if (! f.keysAtKey.isEmpty())
                o.setKeyCaps (f.keysAtKey);
            break;
        case Gesture::finished:
            o.setGesturePointerActive (false);
            o.setKeyCaps ({});
            o.endGesture();
            // During a lesson the visible input shield takes the focus, otherwise the component
            // that had it before the gesture. If neither is showing, the focus is left as it is.
            if (auto* shield = shell->tutorials->tutorialInputShield.getComponent(); shield != nullptr && shield->isShowing())
                shield->grabKeyboardFocus();
            else if (auto* focused = shell->tutorials->focusBeforeTutorialGesture.getComponent(); focused != nullptr && focused->isShowing())
                focused->grabKeyboardFocus();
            // Cleared so that a later gesture cannot hand the focus to a component remembered for
            // this one.
            shell->tutorials->focusBeforeTutorialGesture = nullptr;
            break;
        case Gesture::approach:
        case Gesture::moving:
        default:
            o.placePointerAt (at);
            break;
    }
}

// The tutorial player's control bar and input shield while a lesson runs
// (null otherwise): gestures look past them, and the shield takes the
// keyboard focus back when a gesture ends.
void AppShell::setTutorialPlayerComponents (juce::Component* controlBar, juce::Component* inputShield)
{
    // Kept as references that turn null when the component is deleted; the state does not own
    // either of them.
    tutorials->tutorialControlBar = controlBar;
    tutorials->tutorialInputShield = inputShield;
}

void ShellTutorialOps::finishTutorialGestureAndCloseMenus (AppShell& shell)
{
    // Finishes the gesture instead of cancelling it as resetTutorialUi does, and leaves the
    // overlay and a lesson's dialog alone.
    if (shell.tutorials->tutorialGesture != nullptr && shell.tutorials->tutorialGesture->isRunning())
        shell.tutorials->tutorialGesture->finishNow();
    juce::PopupMenu::dismissAllActiveMenus();
}

// Completes the request's spec with modifiers and timings from params, connects the overlay and
// starts the gesture. It returns right after the start, while the gesture may still be playing.
juce::var AppShell::startTutorialGesture (juce::Component& target, const TutorialGestureRequest& request,
                                          const juce::var& params)
{
    auto spec = request.spec;
    int flags = 0;
    juce::StringArray modifierLabels;
    juce::String badName;
    // An unknown modifier is refused before the overlay or the gesture is touched, so the error
    // leaves the screen unchanged.
    if (! Virodad::parseGestureModifiers (gestureParam (params, "modifiers"), flags, modifierLabels, badName))
        return invalid ("unknown modifier: " + badName);
    spec.modifiers = flags;
    // Two lists of key caps: held is shown from arrival, atKey replaces it at the key press. With
    // the modifier Shift and the key A, the first shows Shift and the second Shift and A.
    auto held = modifierLabels;
    held.addArray (request.heldLabels);
    auto atKey = modifierLabels;
    if (request.keyLabel.isNotEmpty())
        atKey.add (request.keyLabel);

    // Only a real boolean true counts; the number 1 or the text "true" leaves the gesture at its
    // normal speed.
    const bool instant = (bool) gestureParam (params, "instant") && gestureParam (params, "instant").isBool();
    // An instant gesture ignores the timing parameters and keeps the values its spec came with.
    if (! instant)
    {
        spec.approachMs = readMs (params, "approachMs", 900);
        spec.holdMs = readMs (params, "holdMs", 450);
        spec.durationMs = readMs (params, "durationMs", 1400);
        spec.settleMs = readMs (params, "settleMs", 350);
    }
    if (tutorials->tutorialGesture == nullptr)
        tutorials->tutorialGesture = std::make_unique<Gesture>();

    // The gesture object is reused, so an observer left from an earlier gesture would draw this
    // one on the overlay with the old target and captions.
    if (instant)
        tutorials->tutorialGesture->observer = nullptr;
    else
    {
        auto& overlay = ensureTutorialOverlay();
        const bool mark = controlHost != nullptr && controlHost->isExecutingControlCommand();
        overlay.setRemoteMark (mark);
        // If a pointer is already on screen, the approach starts from there, so it glides on
        // instead of jumping. The position is converted to the target's coordinates, which the
        // whole spec uses.
        if (overlay.wasPointerShown())
        {
            spec.approachFrom = target.getLocalPoint (this, overlay.getPointerPosition());
            spec.hasApproachFrom = true;
        }
        overlay.placePointerAt (getLocalPoint (&target, spec.hasApproachFrom ? spec.approachFrom : spec.from));
        overlay.setGesturePointerActive (true);

        TutorialGestureFeedback feedback;
        feedback.shell = this;
        feedback.target = &target;
        feedback.firstCaption = request.firstCaption;
        feedback.secondCaption = request.secondCaption;
        feedback.heldKeys = held;
        feedback.keysAtKey = atKey;
        feedback.isClick = spec.kind == Gesture::click;
        feedback.isDoubleClick = spec.kind == Gesture::doubleClick;
        feedback.hoverOnly = spec.kind == Gesture::hover;
        feedback.arrivalPulse = request.arrivalPulse;
        feedback.remoteMark = mark;
        // Noted before the start, because the press can move the focus; the finished phase gives
        // it back.
        tutorials->focusBeforeTutorialGesture = juce::Component::getCurrentlyFocusedComponent();
        // The feedback is captured by value, since the request and this local are gone when the
        // later phases arrive.
        tutorials->tutorialGesture->observer = [feedback] (Gesture::Phase phase, juce::Point<float> p) {
            onTutorialGesturePhase (feedback, phase, p);
        };
    }

    // Started last, with the observer already in place, so that no early phase is missed.
    tutorials->tutorialGesture->start (target, spec);
    juce::DynamicObject::Ptr reply = request.extraData != nullptr ? request.extraData : new juce::DynamicObject();
    // Tells the caller how long the gesture will play, as the reply does not wait for its end.
    reply->setProperty ("totalMs", Gesture::totalDurationMs (spec));
    return Virodad::makeControlSuccess (juce::var (reply.get()));
}

// Turns the parameters into a spec: the key first, then the anchor, the component under it and the
// action for the kind. Each error returns before startTutorialGesture, so a refused request plays
// nothing.
juce::var AppShell::Steps<TutorialTag>::runUiGesture (AppShell& shell, const juce::var& params)
{
    namespace Popup = Virodad::TutorialPopupHost;
    // The previous gesture is completed first, so its effects are in place before the new anchor
    // is looked up.
    if (shell.tutorials->tutorialGesture != nullptr && shell.tutorials->tutorialGesture->isRunning())
        shell.tutorials->tutorialGesture->finishNow();
    TutorialGestureRequest request;
    request.extraData = new juce::DynamicObject();
    auto& spec = request.spec;

    const auto keyText = gestureParam (params, "key").toString().trim();
    if (keyText.isNotEmpty())
    {
        if (! Virodad::parseGestureKey (keyText, spec.key, request.keyLabel))
            return invalid ("unknown key: " + keyText);
        spec.hasKey = true;
    }
    const auto from = gestureParam (params, "from").toString();
    auto kind = gestureParam (params, "kind").toString();
    if (kind.isEmpty())
        kind = "click";

    // Has to come before the menus are dismissed further down, which would close the very menu
    // that holds the row.
    if (Popup::isPopupMenuItemAnchor (from))
    {
        auto* row = Popup::findPopupMenuItem (&shell, Popup::popupMenuItemText (from));
        if (row == nullptr)
            return invalid ("no open menu has the row " + from);
        // The row can vanish with its menu before the pointer arrives, so the actions hold safe
        // pointers and test them when they run.
        juce::Component::SafePointer<juce::Component> rowRef (row);
        juce::Component::SafePointer<AppShell> safeShell (&shell);
        const auto bringOverlayFront = [safeShell] {
            if (safeShell != nullptr && safeShell->tutorials->tutorialOverlay != nullptr)
                safeShell->tutorials->tutorialOverlay->toFront (false);
        };
        if (kind == "hover")
        {
            spec.kind = Gesture::hover;
            spec.onArrive = [rowRef, bringOverlayFront] {
                if (rowRef != nullptr)
                    Popup::hoverMenuRow (*rowRef);
                bringOverlayFront();
            };
        }
        else if (kind == "click")
        {
            spec.kind = Gesture::click;
            spec.pressAction = [rowRef, bringOverlayFront] {
                if (rowRef != nullptr)
                    Popup::pressMenuRow (*rowRef);
                bringOverlayFront();
            };
        }
        else
            return invalid ("a menu row is hovered or clicked: " + from);
        // The key goes straight to the menu row instead of depending on which component has the
        // keyboard focus.
        if (spec.hasKey)
            spec.keyHandler = [rowRef] (const juce::KeyPress& key) {
                if (rowRef != nullptr)
                    Popup::sendKeyToMenuRow (*rowRef, key);
            };
        // Both ends are the row's centre in its own coordinates, as neither a hover nor a click
        // travels.
        spec.from = spec.to = row->getLocalBounds().toFloat().getCentre();
        return shell.startTutorialGesture (*row, request, params);
    }

    // An anchor outside a menu is meant from here on, so open menus are closed before the search.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::Rectangle<float> area;
    if (from.isEmpty() || ! shell.resolveUiTarget (from, area))
        return invalid ("from anchor not found on screen: " + from);
    const auto centre = area.getCentre();
    juce::Component* found = nullptr;
    // Goes from the last child, which is frontmost, to the first, and skips the tutorial's own
    // layers, since these lie over the window and would be hit instead of the control.
    for (int i = shell.getNumChildComponents(); --i >= 0 && found == nullptr;)
    {
        auto* child = shell.getChildComponent (i);
        if (child == shell.tutorials->tutorialOverlay.get() || child == shell.tutorials->tutorialControlBar.getComponent()
            || child == shell.tutorials->tutorialInputShield.getComponent() || ! child->isVisible() || ! child->getBounds().toFloat().contains (centre))
            continue;
        // Returns the deepest component at the point, or null where the child lets the point
        // through; then the search goes on with the child behind it.
        found = child->getComponentAt (child->getLocalPoint (&shell, centre).roundToInt());
    }
    if (found == nullptr)
        return invalid ("nothing under the from anchor: " + from);
    juce::TextEditor* editor = nullptr;
    juce::Button* button = nullptr;
    juce::ComboBox* combo = nullptr;
    int examined = 0;
    // The deepest hit is often an inner part, such as the label inside a dropdown, so up to five
    // levels are climbed, stopping at the shell. Each pointer is set once, so the nearest ancestor
    // of each type wins.
    for (auto* c = found; c != nullptr && c != &shell && examined < 5; c = c->getParentComponent(), ++examined)
    {
        if (editor == nullptr)
            editor = dynamic_cast<juce::TextEditor*> (c);
        if (button == nullptr)
            button = dynamic_cast<juce::Button*> (c);
        if (combo == nullptr)
            combo = dynamic_cast<juce::ComboBox*> (c);
    }

    const auto choose = gestureParam (params, "choose").toString();
    // Refused here, so that choose is never silently ignored for another kind of gesture or
    // another control.
    if (choose.isNotEmpty() && (kind != "click" || combo == nullptr))
        return invalid ("choose picks an item with a click on a dropdown: " + from);

    juce::Component* target = found;
    auto to = centre;
    if (kind == "click")
    {
        spec.kind = Gesture::click;
        std::function<juce::PopupMenu()> menu;
        // The dropdown is tested before the button, so it wins when both were found on the way up.
        if (combo != nullptr)
        {
            target = combo;
            if (choose.isEmpty() && ! combo->isEnabled())
                return invalid ("the dropdown is disabled: " + from);
            if (const auto r = Virodad::installClickAction (*combo, choose, from, &shell, spec, menu); r.failed())
                return invalid (r.getErrorMessage());
            // The opened list would cover the overlay: the overlay goes back on top.
            if (menu != nullptr && spec.pressAction != nullptr)
            {
                juce::Component::SafePointer<AppShell> safeShell (&shell);
                // The capture copies the present action before the assignment replaces it, so the
                // wrapper calls the original action and not itself.
                spec.pressAction = [action = spec.pressAction, safeShell] {
                    action();
                    if (safeShell != nullptr && safeShell->tutorials->tutorialOverlay != nullptr)
                        safeShell->tutorials->tutorialOverlay->toFront (false);
                };
            }
        }
        else if (button != nullptr)
        {
            target = button;
            juce::Component::SafePointer<juce::Button> safe (button);
            // triggerClick posts the click to the message loop, so the button's handler runs after
            // this action has returned and cannot hold it up.
            spec.pressAction = [safe] {
                if (safe != nullptr)
                    safe->triggerClick();
            };
        }
    }
    else if (kind == "hover")
        spec.kind = Gesture::hover;
    else if (kind == "type")
    {
        const auto text = gestureParam (params, "text").toString();
        if (text.isEmpty())
            return invalid ("a type gesture needs text");
        if (editor == nullptr)
            return invalid ("no text field under the from anchor: " + from);
        target = editor;
        spec.kind = Gesture::type;
        spec.text = text;
        juce::Component::SafePointer<juce::TextEditor> safe (editor);
        // Selecting everything at the press makes the first typed character replace the old text;
        // the following ones are inserted at the caret.
        spec.pressAction = [safe] {
            if (safe != nullptr)
            {
                safe->grabKeyboardFocus();
                safe->selectAll();
            }
        };
        spec.typeCharacter = [safe] (const juce::String& character) {
            if (safe != nullptr)
                safe->insertTextAtCaret (character);
        };
    }
    else if (kind == "drag")
    {
        spec.kind = Gesture::drag;
        // A drag needs at least one of to, dx and dy. With only dx or dy given, the offset counts
        // from the centre of the from anchor.
        if (const auto toText = gestureParam (params, "to").toString(); toText.isNotEmpty())
        {
            juce::Rectangle<float> toArea;
            if (! shell.resolveUiTarget (toText, toArea))
                return invalid ("to anchor not found on screen: " + toText);
            to = toArea.getCentre();
        }
        else if (! hasNumber (params, "dx") && ! hasNumber (params, "dy"))
            return invalid ("a drag needs a destination (to, dx or dy)");
        // Offsets are added to the destination: a to anchor centred at (200, 100) with dx 30 ends
        // at (230, 100).
        to += juce::Point<float> ((float) Virodad::gestureNumber (params, "dx", 0.0),
                                  (float) Virodad::gestureNumber (params, "dy", 0.0));
    }
    else
        return invalid ("kind must be click, hover, drag or type");

    // Converted only now, because the target may have changed from the component that was hit to
    // the dropdown, button or text field around it.
    spec.from = target->getLocalPoint (&shell, centre);
    // Only a drag travels; the other kinds end where they start.
    spec.to = spec.kind == Gesture::drag ? target->getLocalPoint (&shell, to) : spec.from;
    return shell.startTutorialGesture (*target, request, params);
}

juce::var AppShell::handleTutorialCommand (const juce::String& method, const juce::var& params)
{
    auto reply = Steps<TutorialTag>::runTutorialCommand (*this, method, params);
    // Done after each command, including a refused one, since the command may have changed what
    // the lesson's bar has to be placed around.
    ShellTutorialOps::placeLessonControlBar (*this);
    return reply;
}

juce::var AppShell::Steps<TutorialTag>::runTutorialCommand (AppShell& shell, const juce::String& method, const juce::var& params)
{
    // Handled before the overlay is made, so an instant gesture needs none; startTutorialGesture
    // asks for it otherwise.
    if (method == "ui.gesture")
        return Steps<TutorialTag>::runUiGesture (shell, params);

    auto& overlay = shell.ensureTutorialOverlay();
    const bool mark = shell.controlHost != nullptr && shell.controlHost->isExecutingControlCommand();
    overlay.setRemoteMark (mark);
    const auto target = gestureParam (params, "target").toString();

    if (method == "tutorial.pointTo" || method == "tutorial.click")
    {
        const bool click = method == "tutorial.click";
        juce::Point<float> point;
        if (! shell.resolveTutorialPoint (params, "target", "x", "y", point))
        {
            if (target.isNotEmpty())
                return invalid (click ? juce::String ("click needs 'target' or 'x'/'y'") : "target not found or not visible: " + target);
            return invalid (click ? "click needs 'target' or 'x'/'y'" : "pointTo needs 'target' or 'x'/'y'");
        }
        // The default travel time is 450 ms for a click and 500 ms for pointing.
        const auto duration = readMs (params, "durationMs", click ? 450 : 500);
        overlay.movePointer (point, duration);
        // The moment the pointer gets there, at least 1 ms from now even when the duration is 0.
        // The ripple and the dwell zoom are timed to it, so they do not start while the pointer is
        // still moving.
        const auto arrival = overlay.now() + juce::jmax (1, duration);
        // The count is held to 1..3, so 0 gives one ripple and 5 gives three. The dwell zoom
        // belongs to pointTo alone and stays on unless dwellZoom is the boolean false.
        if (click)
            overlay.startClickRipple (point, juce::jlimit (1, 3, (int) Virodad::gestureNumber (params, "count", 1)), arrival, mark);
        else if (! gestureParam (params, "dwellZoom").isBool() || (bool) gestureParam (params, "dwellZoom"))
            overlay.armDwellZoom (arrival);
        return emptySuccess();
    }
    if (method == "tutorial.drag")
    {
        juce::Point<float> points[2];
        const char* names[2][3] = {{"from", "fromX", "fromY"}, {"to", "toX", "toY"}};
        // Both ends are resolved before the overlay changes, so a missing one leaves no half-drawn
        // drag.
        for (int i = 0; i < 2; ++i)
            if (! shell.resolveTutorialPoint (params, names[i][0], names[i][1], names[i][2], points[i]))
                return invalid (i == 0 ? "drag needs 'from' (target) or 'fromX'/'fromY'" : "drag needs 'to' (target) or 'toX'/'toY'");
        overlay.placePointerAt (points[0]);
        overlay.setPointerVisible (true);
        // Only drawn on the overlay: unlike a drag through "ui.gesture", it moves nothing in the
        // window. The duration is raised to at least 1 ms.
        overlay.startDrag (points[0], points[1], gestureParam (params, "label").toString(),
                           juce::jmax (1, readMs (params, "durationMs", 900)));
        return emptySuccess();
    }
    if (method == "tutorial.highlight" || method == "tutorial.zoomTo")
    {
        juce::Rectangle<float> area;
        juce::Component* follow = nullptr;
        // Without a target the area needs all four fractions.
        const bool sized = target.isNotEmpty() || (hasNumber (params, "w") && hasNumber (params, "h"));
        // The size test comes first, so without a target or a size the area is not resolved at
        // all.
        if (! sized || ! shell.resolveTutorialArea (params, area, &follow))
            return invalid ("highlight needs a resolvable 'target' or 'x','y','w','h'");
        // Only a menu row is followed: it may move while its menu settles.
        if (! Virodad::TutorialPopupHost::isPopupMenuItemAnchor (target))
            follow = nullptr;
        const auto duration = readMs (params, "durationMs", 0);
        overlay.setHighlight (area, method == "tutorial.zoomTo", duration, follow);
        // The caption gets the same duration as the highlight. An empty one leaves the caption on
        // screen unchanged.
        if (const auto caption = gestureParam (params, "caption").toString(); caption.isNotEmpty())
            overlay.setCaption (caption, duration);
        return emptySuccess();
    }
    if (method == "tutorial.caption")
    {
        overlay.setCaption (gestureParam (params, "text").toString(), readMs (params, "durationMs", 0));
        return emptySuccess();
    }
    if (method == "tutorial.cursor")
    {
        const auto visible = gestureParam (params, "visible");
        // Shows the pointer unless visible is the boolean false, so a call without the parameter
        // shows it.
        overlay.setPointerVisible (! visible.isBool() || (bool) visible);
        return emptySuccess();
    }
    if (method == "tutorial.clear")
    {
        const auto all = gestureParam (params, "all");
        // Only the boolean true clears everything; otherwise just the highlight and the caption
        // go.
        if (all.isBool() && (bool) all)
            overlay.clearAll();
        else
            overlay.clearHighlightAndCaption();
        return emptySuccess();
    }
    if (method == "tutorial.selectItem")
    {
        const auto name = gestureParam (params, "name").toString();
        if (name.isEmpty())
            return invalid ("selectItem needs 'name'");
        if (! shell.browserSlot->revealItem (name))
            return invalid ("browser item not found: " + name);
        return emptySuccess();
    }
    return Virodad::makeControlError ("METHOD_NOT_FOUND", "Unsupported tutorial method: " + method);
}

// Members are initialised in the order of their declaration, so tutorialPlayerHeld has to stay
// declared ahead of the reference that is bound to its object.
Virodad::ShellTutorialState::ShellTutorialState()
    : tutorialPlayerHeld (std::make_unique<TutorialPlayer>()), tutorialPlayer (*tutorialPlayerHeld)
{
}

// Defined here and not in the header, because destroying the held objects needs their complete
// types, which this file includes.
Virodad::ShellTutorialState::~ShellTutorialState() = default;

// Null until ensureTutorialOverlay has run; asking does not create the overlay. The state keeps
// ownership.
Virodad::TutorialOverlay* AppShell::getTutorialOverlay() noexcept { return tutorials->tutorialOverlay.get(); }

// Null before the first gesture. Later the same object is reused, so a non-null answer does not
// mean that a gesture is running.
Virodad::SyntheticPointerGesture* AppShell::getTutorialGesture() noexcept { return tutorials->tutorialGesture.get(); }

bool AppShell::isTutorialGestureRunning() const noexcept
{
    return tutorials->tutorialGesture != nullptr && tutorials->tutorialGesture->isRunning();
}

// A reference is possible because the player is created together with the state and lives as long
// as it does.
Virodad::TutorialPlayer& AppShell::getTutorialPlayer() noexcept { return tutorials->tutorialPlayer; }

// The bar held by the state itself, apart from the one registered through
// setTutorialPlayerComponents, which gestures look past. Null when there is none.
Virodad::TutorialControlBar* AppShell::getLessonControlBar() noexcept { return tutorials->lessonControlBar.get(); }

Virodad::TutorialInputShield* AppShell::getLessonInputShield() noexcept { return tutorials->lessonInputShield.get(); }
