#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Virodad
{
class SyntheticPointerGesture;
class TutorialControlBar;
class TutorialInputShield;
class TutorialOverlay;
class TutorialPlayer;

// The lessons and scripted gestures of the main window
// (shell/ops/AppShellTutorial.cpp, AppShellTutorialRunner.cpp).
struct ShellTutorialState
{
    ShellTutorialState();
    ~ShellTutorialState();

    // The one scripted gesture player, made by the first gesture command and
    // abandoned in the tear-down; the overlay is a child made on first use.
    std::unique_ptr<SyntheticPointerGesture> tutorialGesture;
    std::unique_ptr<TutorialOverlay> tutorialOverlay;
    // Had the keyboard focus before the running tutorial gesture; given back at its end
    // unless a lesson's input shield is showing, which takes it instead.
    juce::Component::SafePointer<juce::Component> focusBeforeTutorialGesture;
    juce::Component::SafePointer<juce::Component> tutorialControlBar, tutorialInputShield;
    std::unique_ptr<TutorialPlayer> tutorialPlayerHeld;
    TutorialPlayer& tutorialPlayer;
    std::unique_ptr<TutorialControlBar> lessonControlBar;
    std::unique_ptr<TutorialInputShield> lessonInputShield;
    int tutorialLessonCount = 0; // which start the posted tails belong to
};
} // namespace Virodad
