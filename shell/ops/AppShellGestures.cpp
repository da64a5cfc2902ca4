// The editors' gesture commands: each checks that its editor shows, finishes
// a running gesture, closes open menus, asks the editor's builder and starts
// what it built. Message thread.

#include "shell/AppShell.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/ops/TutorialGestureTypes.h"
#include "editors/PianoRollContainer.h"

#include "editors/beats/BeatsGestureBuilder.h"
#include "editors/pianoroll/PianoRollGestureBuilder.h"
#include "mixer/routing/RoutingGestureBuilder.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "remote/ControlReplies.h"
#include "shell/ShellMixer.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "shell/state/TutorialOps.h"

namespace
{
// State refusals, such as an editor that is hidden or absent, reply COMMAND_FAILED through here;
// parameters the builder rejects reply INVALID_PARAM instead.
juce::var failed (const juce::String& message)
{
    return Virodad::makeControlError ("COMMAND_FAILED", message);
}

// The builder's press action, then the overlay back above the menu it opened.
template <typename Built>
void keepOverlayAboveMenus (Built& built, AppShell& shell)
{
    // A gesture that opens no menu, or has no press action to wrap, keeps its spec unchanged.
    if (built.menu == nullptr || built.spec.pressAction == nullptr)
        return;
    juce::Component::SafePointer<AppShell> safe (&shell);
    // The capture copies the builder's action before the assignment replaces it, so the wrapper
    // calls the original and not itself.
    built.spec.pressAction = [action = built.spec.pressAction, safe] {
        action();
        // Tested only after the action has run, since the shell or its overlay may be gone by
        // then.
        if (safe != nullptr && safe->getTutorialOverlay() != nullptr)
            safe->getTutorialOverlay()->toFront (false);
    };
}
} // namespace

juce::var AppShell::handlePianoRollGesture (const juce::var& params)
{
    // Tested before anything is closed, so a refused command leaves a running gesture and open
    // menus as they were.
    if (! pianoRoll.isShowing())
        return failed ("the piano roll is not showing (select a notes clip)");
    // From here on the earlier gesture is over, even if the build below fails and nothing new
    // starts.
    ShellTutorialOps::finishTutorialGestureAndCloseMenus (*this);
    Virodad::PianoRollGesture::Built built;
    if (const auto r = Virodad::PianoRollGesture::build (pianoRoll, params, built, this); r.failed())
        return Virodad::makeControlError ("INVALID_PARAM", r.getErrorMessage());
    // Must come before the spec is copied into the request, or the copy would hold the unwrapped
    // press action.
    keepOverlayAboveMenus (built, *this);
    TutorialGestureRequest request;
    request.spec = built.spec;
    request.keyLabel = built.keyLabel;
    return startTutorialGesture (*built.target, request, params);
}

juce::var AppShell::handleBeatsGesture (const juce::var& params)
{
    // Unlike the piano roll, this editor is held by a pointer that can be null, so that is ruled
    // out before asking whether it shows.
    if (clipEditors->beatsEditor == nullptr)
        return failed ("no beats editor");
    if (! clipEditors->beatsEditor->isShowing())
        return failed ("the beats editor is not showing (select a beats clip)");
    ShellTutorialOps::finishTutorialGestureAndCloseMenus (*this);
    Virodad::BeatsGesture::Built built;
    if (const auto r = Virodad::BeatsGesture::build (*clipEditors->beatsEditor, params, built, this); r.failed())
        return Virodad::makeControlError ("INVALID_PARAM", r.getErrorMessage());
    keepOverlayAboveMenus (built, *this);
    TutorialGestureRequest request;
    request.spec = built.spec;
    request.keyLabel = built.keyLabel;
    return startTutorialGesture (*built.target, request, params);
}

juce::var AppShell::handleRoutingGesture (const juce::var& params)
{
    if (mixer == nullptr)
        return failed ("no routing panel");
    auto& panel = mixer->getRoutingPanel();
    // The canvas is asked, not the panel around it, because the gesture is started on the canvas.
    if (! panel.getCanvas().isShowing())
        return failed ("the Routing view is not showing (ui.setTracksView routing)");
    ShellTutorialOps::finishTutorialGestureAndCloseMenus (*this);
    Virodad::RoutingGesture::Built built;
    if (const auto r = Virodad::RoutingGesture::build (panel, params, built); r.failed())
        return Virodad::makeControlError ("INVALID_PARAM", r.getErrorMessage());
    TutorialGestureRequest request;
    request.spec = built.spec;
    // Only routing gestures pass held labels; their target is fixed, so the builder supplies none.
    request.heldLabels = built.labels;
    request.keyLabel = built.keyLabel;
    return startTutorialGesture (panel.getCanvas(), request, params);
}
