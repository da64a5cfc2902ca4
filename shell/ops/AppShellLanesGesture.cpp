// "lanes.gesture": scripted presses and drags on the ruler lanes above the
// arrangement. Message thread.

#include "shell/AppShell.h"
#include "shell/ops/TutorialGestureTypes.h"

#include "arrangement/view/LanesGestureBuilder.h"
#include "remote/ControlReplies.h"
#include "widgets/tutorial/TutorialPopupHost.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/TutorialOps.h"

// Runs a scripted gesture on the arrangement's lanes from JSON parameters. It first checks that
// the arrangement is showing, then closes any call-out, tutorial gesture and menus left from
// before, so the gesture is built against a clear panel. Only a successful build supplies the
// target and spec that startTutorialGesture receives.
juce::var AppShell::handleLanesGesture (const juce::var& params)
{
    if (! arrangementPanel->isShowing())
        return Virodad::makeControlError ("COMMAND_FAILED", "the arrangement is not showing");
    Virodad::TutorialPopupHost::dismissCurrentCallOut();
    ShellTutorialOps::finishTutorialGestureAndCloseMenus (*this);
    Virodad::LanesGesture::Built built;
    if (const auto r = Virodad::LanesGesture::build (*arrangementPanel, params, built); r.failed())
        return Virodad::makeControlError ("INVALID_PARAM", r.getErrorMessage());
    TutorialGestureRequest request;
    request.spec = built.spec;
    return startTutorialGesture (*built.target, request, params);
}
