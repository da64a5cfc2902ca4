// The lesson runner: starts a lesson from the lesson index, plays its steps
// as control commands, connects the control bar and the input shield, and
// ends the lesson. Message thread.

#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/WindowOps.h"
#include "widgets/gestures/SyntheticPointerGesture.h"
#include "shell/state/TutorialState.h"
#include "shell/ProjectLifecycleController.h"
#include "remote/tutorial/TutorialBuild.h"
#include "remote/tutorial/TutorialPlayer.h"
#include "shell/ops/TypingPianoKeys.h"

#include "Common/AppLog.h"
#include "shell/TutorialLessonIndex.h"
#include "widgets/tutorial/TutorialControlBar.h"
#include "widgets/tutorial/TutorialInputShield.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "widgets/tutorial/TutorialPopupHost.h"
#include "shell/ShellTitleBar.h"
#include "arrangement/view/ArrangementGrid.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/TutorialOps.h"

// The tutorial runner's own steps, which only this file calls.
namespace
{
struct TutorialRunnerTag;
}
template <>
struct AppShell::Steps<TutorialRunnerTag>
{
    static void removeTutorialPlayerComponents (AppShell& shell);
};

namespace
{
juce::var clearAllParams()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("all", true);
    return juce::var (o);
}

// A lesson's gestures are placed for the tracks at their first zoom, seen
// from the song's start, not at whatever the user zoomed or scrolled to.
void showTracksAsALessonExpects (TracksArrangementPanel* tracks)
{
    if (tracks != nullptr)
        tracks->setZoomAndScroll (Virodad::Arrangement::defaultPixelsPerBeat, 0);
}
} // namespace

// The lesson runner (shell/ops/AppShellTutorialRunner.cpp): a lesson
// starts from a new project (asked first when the project is unsaved),
// plays behind its input shield with its control bar, and stops at once.
void AppShell::startTutorialWithConfirm (const juce::String& name)
{
    confirmDiscardUnsavedChanges ("Start Tutorial",
                                  "This starts a new project so the tutorial begins from a clean state.\n"
                                  "Any unsaved changes will be lost. Continue?",
                                  [safe = juce::Component::SafePointer<AppShell> (this), name] {
                                      if (safe == nullptr)
                                          return;
                                      if (safe->projectLifecycle != nullptr)
                                          safe->projectLifecycle->newProject();
                                      safe->startTutorialByName (name);
                                  });
}

void AppShell::invokeTutorialCommand (const juce::String& lesson, const juce::String& method, const juce::var& params)
{
    // Steps run one after another: a gesture whose last frames are still due when
    // the next step starts (a late frame, a fast speed) is completed first, so a
    // command never meets a clip or knob still held by the scripted pointer.
    if (tutorials->tutorialGesture != nullptr && tutorials->tutorialGesture->isRunning())
        tutorials->tutorialGesture->finishNow();
    // Without an output a lesson's Play says so, as the Play button does, and nothing pretends to run.
    if (method == "transport.start" && ShellTransportOps::refusePlayWithoutOutput (*this))
        return;
    const auto reply = executeControlCommand (method, Virodad::scaleTutorialStepTiming (params, method, tutorials->tutorialPlayer.speed));
    if (reply.isObject() && ! (bool) reply.getProperty ("ok", true))
        Virodad::AppLog::write ("[Tutorial] '" + lesson + "': " + method + " " + juce::JSON::toString (params, true, 15)
                                + " failed: " + reply["error"]["message"].toString());
}

void AppShell::startTutorialByName (const juce::String& name)
{
    juce::String text;
    bool found = false;
    for (const auto& lesson : Virodad::loadTutorialLessonIndex())
        if (lesson.name == name)
        {
            text = lesson.json;
            found = true;
            break;
        }
    if (! found)
        return;
    const auto script = juce::JSON::parse (text);
    if (! script.isObject())
        return;

    const juce::Component::SafePointer<AppShell> safe (this);
    auto steps = Virodad::TutorialBuild::buildSteps (script, [safe, name] (juce::String method, juce::var params) {
        if (safe != nullptr)
            safe->invokeTutorialCommand (name, method, params);
    });
    // Posted tails of an earlier lesson leave this one alone, and its steps stop now.
    const auto lesson = ++tutorials->tutorialLessonCount;
    tutorials->tutorialPlayer.clear();

    auto& player = tutorials->tutorialPlayer;
    player.onRestart = [this]
    {
        resetTutorialUi();
        if (projectLifecycle != nullptr)
            projectLifecycle->newProject();
        showTracksAsALessonExpects (arrangementPanel.get());
        executeControlCommand ("tutorial.clear", clearAllParams());
    };
    player.onFinished = [this, safe, lesson] {
        executeControlCommand ("tutorial.clear", clearAllParams());
        juce::MessageManager::callAsync ([safe, lesson] {
            if (safe == nullptr || safe->tutorials->tutorialLessonCount != lesson)
                return;
            safe->tutorialRunning = false;
            safe->menuItemsChanged();
            Steps<TutorialRunnerTag>::removeTutorialPlayerComponents (*safe);
        });
    };
    player.onChanged = [this] {
        if (tutorials->lessonControlBar != nullptr)
            tutorials->lessonControlBar->repaint();
    };

    tutorials->lessonControlBar = std::make_unique<Virodad::TutorialControlBar>();
    auto& bar = *tutorials->lessonControlBar;
    bar.onRestartClicked = [&player] { player.restart(); };
    bar.onPlayPauseClicked = [&player] { player.togglePause(); };
    bar.onNextSceneClicked = [&player] { player.nextScene(); };
    bar.onStopClicked = [this] { stopTutorial(); };
    bar.onSeek = [&player] (double fraction) { player.seekToMs (juce::jlimit (0.0, 1.0, fraction) * player.totalMs); };
    bar.elapsedMsProvider = [&player] { return player.getElapsedMs(); };
    bar.totalMsProvider = [&player] { return player.totalMs; };
    bar.isPausedProvider = [&player] { return player.paused; };
    bar.onSpeedChanged = [&player] (double speed) { player.changeSpeed (speed); };
    bar.onMenuClosed = [this] {
        if (tutorials->lessonInputShield != nullptr && tutorials->lessonInputShield->isShowing())
            tutorials->lessonInputShield->grabKeyboardFocus();
    };
    bar.setSpeed (player.speed);
    addAndMakeVisible (bar);

    tutorials->lessonInputShield = std::make_unique<Virodad::TutorialInputShield>();
    auto& shield = *tutorials->lessonInputShield;
    shield.onEscape = [this] { stopTutorial(); };
    shield.sparedAreaProvider = [this] {
        return tutorials->lessonControlBar != nullptr ? tutorials->lessonControlBar->getBounds() : juce::Rectangle<int>();
    };
    shield.passesThrough = [this] (juce::Point<int> p) { return tutorialClickPassesThrough (p); };
    addAndMakeVisible (shield);
    setTutorialPlayerComponents (&bar, &shield);

    // Held piano keys end now: their releases are ignored while the lesson runs.
    typingPiano.releaseAllHeldKeys();
    showTracksAsALessonExpects (arrangementPanel.get());
    tutorialRunning = true;
    menuItemsChanged();
    ShellWindowOps::layoutTutorialPlayer (*this);

    juce::Timer::callAfterDelay (400, [safe, lesson, steps = std::move (steps)]() mutable {
        if (safe == nullptr || ! safe->tutorialRunning.load() || safe->tutorials->tutorialLessonCount != lesson)
            return;
        // The new project's posted view updates may have given the shell the focus meanwhile.
        if (auto* shield = safe->tutorials->lessonInputShield.get(); shield != nullptr && shield->isShowing())
            shield->grabKeyboardFocus();
        safe->tutorials->tutorialPlayer.setSteps (std::move (steps));
    });
}

void AppShell::stopTutorial()
{
    tutorialRunning = false;
    menuItemsChanged();
    resetTutorialUi();
    if (tutorials->tutorialPlayer.clear() && tutorials->tutorialPlayer.onFinished)
        tutorials->tutorialPlayer.onFinished();
    // The stop button and Escape call this from inside the bar and the shield.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AppShell> (this), lesson = tutorials->tutorialLessonCount] {
        if (safe == nullptr || safe->tutorials->tutorialLessonCount != lesson)
            return;
        safe->executeControlCommand ("tutorial.clear", clearAllParams());
        Steps<TutorialRunnerTag>::removeTutorialPlayerComponents (*safe);
    });
}

void AppShell::Steps<TutorialRunnerTag>::removeTutorialPlayerComponents (AppShell& shell)
{
    shell.setTutorialPlayerComponents (nullptr, nullptr);
    shell.tutorials->lessonControlBar.reset();
    shell.tutorials->lessonInputShield.reset();
    if (! shell.tutorialRunning.load() && shell.isShowing())
        shell.grabKeyboardFocus();
}

bool AppShell::tutorialClickPassesThrough (juce::Point<int> point)
{
    if (titleBar == nullptr || ! titleBar->getBounds().contains (point))
        return false;
    const auto local = titleBar->getLocalPoint (this, point);
    auto* hit = titleBar->getComponentAt (local);
    return hit == titleBar.get() || titleBar->isWindowButton (hit);
}

void ShellWindowOps::layoutTutorialPlayer (AppShell& shell)
{
    if (shell.tutorials->lessonInputShield != nullptr)
    {
        shell.tutorials->lessonInputShield->setBounds (shell.getLocalBounds());
        shell.tutorials->lessonInputShield->toFront (false);
    }
    if (shell.tutorials->tutorialOverlay != nullptr)
    {
        shell.tutorials->tutorialOverlay->setBounds (shell.getLocalBounds());
        shell.tutorials->tutorialOverlay->toFront (false);
    }
    if (shell.tutorials->lessonControlBar != nullptr)
    {
        ShellTutorialOps::placeLessonControlBar (shell);
        shell.tutorials->lessonControlBar->toFront (false);
    }
}

void ShellTutorialOps::placeLessonControlBar (AppShell& shell)
{
    if (shell.tutorials->lessonControlBar == nullptr)
        return;
    shell.tutorials->lessonControlBar->setBounds (Virodad::TutorialControlBar::placeIn (shell.getLocalBounds()));
}
