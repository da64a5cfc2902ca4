#pragma once

#include "widgets/CommandShortcuts.h"

#include "shell/ShellSmallComponents.h"
#include "shell/ToolbarSnapshot.h"

#include "store/AppState.h"
#include "widgets/MappedKnob.h"
#include "widgets/MusicalSettingsButton.h"
#include "widgets/NewsHeadlineButton.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/PlaybackTimeDisplay.h"
#include "widgets/SystemMeters.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace Virodad
{
// A picture button's opacities: normal, under the mouse, pressed.
struct PictureOpacity
{
    float normal, over, down;
};

// Puts the picture on the button with those opacities; a picture that did
// not load leaves the button as it is.
void applyButtonPicture (juce::ImageButton& button, const juce::Image& image, PictureOpacity opacity);

// The opacities of the loop, metronome and count-in pictures, off and on.
constexpr PictureOpacity toggleOffOpacity{0.22f, 0.55f, 0.18f}, toggleOnOpacity{1.0f, 1.0f, 0.8f};

// A picture button that toggles: JUCE would draw a toggled-on picture at its
// pressed opacity always, which under the pointer looks nearly like off; this
// one draws on at full opacity, dimmer only while pressed.
class ToolbarToggleButton : public juce::ImageButton
{
public:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// An image button that draws its text when it has no image (undo and redo
// without their pictures).
class ToolbarImageButton : public juce::ImageButton
{
public:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// The toolbar's controls, declared in the order they are configured. What
// they do is wired by the shell (ToolbarCallbacks.cpp); this record holds
// their looks, their texts and how they follow the project.
//
// The news headline button keeps its slot at the end: until it exists it
// is a plain, empty component in its place.
struct MainToolbar
{
    MainToolbar();
    ~MainToolbar();

    juce::Component toolbarBackground;
    juce::ImageButton returnToStartButton, playPauseButton, stopButton, recordButton, automationModeButton;
    ToolbarToggleButton loopButton;
    enum ImageIndex
    {
        playImage,
        pauseImage,
        stopImage,
        returnToStartImage,
        recOffImage,
        recOnImage,
        recAutoOffImage,
        recAutoOnImage,
        loopImage,
        loopImageOn,
        metronomeImage,
        imageCount
    };
    std::array<juce::Image, imageCount> toolbarImages;
    ToolbarToggleButton metronomeButton;
    juce::Image countInImage;
    ToolbarToggleButton countInButton;
    juce::Image remoteImage;
    juce::ImageButton remoteButton;
    juce::Image tuningForkImage;
    juce::ImageButton tuningForkButton;
    juce::Image keyboardImage;
    juce::ImageButton keyboardButton;
    juce::Label bpmCaption;
    ToolbarBpmKnob bpmKnob{"bpm"};
    juce::Label bpmValueLabel;
    juce::Label volumeCaption;
    MappedKnob masterVolumeKnob{"main volume"};
    juce::Label volumeValueLabel;
    SystemMetersComponent systemMeters;
    ThemedControls::ToolbarArrowButton keyboardSettingsArrow{"kb settings"};
    ThemedControls::ToolbarArrowButton automationModeArrow{"automation mode"};
    juce::Label keyCaption, scaleCaption, sigCaption;
    ThemedControls::ComboBox keySelector, scaleSelector, sigSelector;
    MusicalSettingsButton musicalSettingsButton;
    ToolbarImageButton undoButton, redoButton;
    juce::Image undoImage, redoImage;

    // The indicators: MIDI activity lights, the song position display and
    // the master output view; the shell feeds them on its clock.
    std::unique_ptr<MidiActivityLeds> midiActivity;
    std::unique_ptr<PlaybackTimeDisplay> playbackTime;
    std::unique_ptr<OutputVisualizer> outputVisualizer;
    std::unique_ptr<NewsHeadlineButton> newsButton;

    // Loads the images (a missing one leaves its button without images),
    // sets the texts, ranges, items and initial states, all without
    // notification, and adds every control to `parent` in order.
    void configure (juce::Component& parent, bool keyboardPianoOn, bool countInOn);
    // Theme colours of the captions and value labels.
    void applyThemeColours();
    // Places the controls on the toolbar row (the knob columns reach beyond it).
    void layout (juce::Rectangle<int> row, int windowWidth);

    // The controls a state's snapshot is pushed into (applyToolbarSnapshot);
    // the shell adds the hooks that reach past the toolbar.
    ToolbarControls snapshotControls();
    // The record button's picture for the transport's recording flag, set only when it moved.
    void showRecording (bool recording);
    // The look the tempo and volume captions and read-outs draw with (their own fonts, not the scaled ones).
    void setLabelLookAndFeel (juce::LookAndFeel* look);
    void updateMusicalSettingsText();
    void updateValueLabels();

    // Looks an image up by its file name; tests replace it to simulate missing files.
    static std::function<juce::Image (const juce::String&)> imageLoader;

    bool playingShown = false, recordingShown = false;
};

// The command id a tutorial or UI automation finds a control by (set
// through the widget kit's setCommandIdProperty).
juce::String getCommandIdProperty (const juce::Component& component);
} // namespace Virodad
