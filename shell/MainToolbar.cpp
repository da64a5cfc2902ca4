/*
 * Builds, colours and places the controls of the shell's toolbar. The toolbar hands its controls
 * to a parent component: configure() adds them there with their pictures, tooltips and starting
 * values, and layout() later gives each one its slot or empty bounds when the window is too
 * narrow. Buttons with a command carry its id as a property, and no click handlers are attached
 * here. Values are set without notifications, so the texts derived from them are refreshed through
 * explicit update calls.
 */
#include "shell/MainToolbar.h"
#include "Common/TargetKeys.h"

#include "theme/ResourceImages.h"
#include "shell/OutputScopeView.h"
#include "shell/ResourcesDirectory.h"
#include "shell/ShellLayout.h"
#include "shell/ToolbarText.h"
#include "widgets/ValueTexts.h"
#include "theme/ThemePalette.h"

namespace Virodad
{
// Embedded or themed pictures first; else the loose file in the installation's "Resources" folder.
std::function<juce::Image (const juce::String&)> MainToolbar::imageLoader = [] (const juce::String& name)
{
    if (auto image = loadResourceImage (name); image.isValid())
        return image;
    const auto loose = findResourcesDirectory().getChildFile (name);
    // A picture found in neither place comes back as a null image, which applyButtonPicture()
    // ignores.
    return loose.existsAsFile() ? juce::ImageCache::getFromFile (loose) : juce::Image();
};

juce::String getCommandIdProperty (const juce::Component& component)
{
    // A component without the property gives an empty string.
    return component.getProperties()[commandIdProperty()].toString();
}

// A null image leaves the button as it was. The three opacities stand for normal, hovered and
// pressed; the clear overlay colours add no tint, and the final 0 makes the whole rectangle
// clickable, transparent pixels included.
void applyButtonPicture (juce::ImageButton& button, const juce::Image& image, PictureOpacity o)
{
    if (!image.isValid())
        return;
    const juce::Colour clear (0x00000000);
    button.setImages (false, true, true, image, o.normal, clear, image, o.over, clear, image, o.down, clear, 0.0f);
}

namespace
{
void styleCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::bottomLeft);
    label.setFont (juce::Font (10.0f));
    // The caption lies in front of its knob, so clicks have to pass through it.
    label.setInterceptsMouseClicks (false, false);
}

void styleValueLabel (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (10.0f, juce::Font::bold));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setInterceptsMouseClicks (false, false);
}

void styleKnob (MappedKnob& knob, double min, double max, double step, double value)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The range comes before the value because a slider clamps to its current range: with the
    // default 0 to 10, a starting value of 120 would end up as 10.
    knob.setRange (min, max, step);
    knob.setValue (value, juce::dontSendNotification);
}

} // namespace

// Shows the on and off states by opacity alone: the normal picture is drawn in every state, with
// one set of three opacities for each toggle state.
void ToolbarToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto image = getNormalImage();
    if (!image.isValid())
        return;
    // A disabled button does not react to the mouse but still shows whether it is on.
    if (!isEnabled())
        highlighted = down = false;
    const auto& o = getToggleState() ? toggleOnOpacity : toggleOffOpacity;
    // Placed as the picture buttons place theirs: scaled to fit, proportions kept.
    const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .appliedTo (image.getBounds().toFloat(), getLocalBounds().toFloat())
                            .toNearestInt();
    // drawImageButton() takes a non-const image pointer, hence the cast. A 48 x 48 picture in a 24
    // x 30 button is drawn at 24 x 24, 3 pixels from the top.
    getLookAndFeel().drawImageButton (g, const_cast<juce::Image*> (&image), placed.getX(), placed.getY(), placed.getWidth(),
                                      placed.getHeight(), juce::Colours::transparentBlack,
                                      down ? o.down : highlighted ? o.over : o.normal, *this);
}

void ToolbarImageButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Without a picture the button's text stands in for it, brighter under the mouse.
    if (getNormalImage().isValid())
    {
        juce::ImageButton::paintButton (g, highlighted, down);
        return;
    }
    const auto& palette = ::ThemePalette::instance();
    g.setColour (palette.button.text.withAlpha (highlighted ? 1.0f : 0.75f));
    g.setFont (juce::Font (12.0f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

// Only creates the parts; nothing is visible or has a parent until configure() runs.
MainToolbar::MainToolbar()
    : midiActivity (std::make_unique<MidiActivityLeds>()),
      playbackTime (std::make_unique<PlaybackTimeDisplay>()),
      outputVisualizer (std::make_unique<OutputVisualizer> (std::make_unique<OutputScopeView>())),
      newsButton (std::make_unique<NewsHeadlineButton>())
{
}

MainToolbar::~MainToolbar() = default;

// Later children lie in front of earlier ones, so the order of the calls is also the stacking
// order. The parent does not own the controls, which remain members of the toolbar.
void MainToolbar::configure (juce::Component& parent, bool keyboardPianoOn, bool countInOn)
{
    const auto show = [&parent] (juce::Component& c) { parent.addAndMakeVisible (c); };
    // 1
    toolbarBackground.setInterceptsMouseClicks (false, false);
    show (toolbarBackground);
    // 2
    static const char* imageFiles[imageCount] = {"play.png",    "pause.png",        "stop.png",
                                                 "return_to_start.png", "rec_off.png", "rec_on.png",
                                                 "rec_auto_off.png",    "rec_auto_on.png", "loop.png",
                                                 "loop.png",            "metronome.png"};
    // Pictures are stored by position, so the list above must keep the order of the indices used
    // below, such as playImage and recOffImage.
    for (int i = 0; i < imageCount; ++i)
        toolbarImages[(size_t)i] = imageLoader (imageFiles[i]);

    // Sets up one picture button and shows it. An empty command leaves the id property unset, and
    // noFocus keeps the keyboard focus off the button both for clicks and for tabbing.
    const auto imageButton = [&] (juce::ImageButton& b, const juce::Image& image, PictureOpacity o, const juce::String& tip,
                                  const juce::String& command, bool noFocus)
    {
        applyButtonPicture (b, image, o);
        b.setTooltip (tip);
        if (command.isNotEmpty())
            setCommandIdProperty (b, command);
        if (noFocus)
            b.setWantsKeyboardFocus (false), b.setMouseClickGrabsKeyboardFocus (false);
        show (b);
    };
    // 3 to 5
    imageButton (returnToStartButton, toolbarImages[returnToStartImage], {0.8f, 1.0f, 0.6f}, "Return to Start",
                 "transport.returnToStart", true);
    imageButton (playPauseButton, toolbarImages[playImage], {0.8f, 1.0f, 0.6f}, "Play / Pause",
                 "transport.togglePlay", true);
    imageButton (stopButton, toolbarImages[stopImage], {0.8f, 1.0f, 0.6f},
                 juce::String ("Stop") + " - " + "press while stopped to silence all notes", {}, true);
    // 6
    styleCaption (bpmCaption, "BPM");
    styleKnob (bpmKnob, ToolbarText::minBpm, ToolbarText::maxBpm, 0.01, 120.0);
    bpmKnob.setTooltip ("Tempo (BPM)");
    bpmKnob.setControllerTargetId ("toolbar/bpm");
    styleValueLabel (bpmValueLabel);
    // The read-out lies inside the knob: the knob takes its clicks and
    // answers a double-click there (tempo entry).
    bpmValueLabel.setInterceptsMouseClicks (false, false);
    // The knob gets a plain pointer to the label, so the label has to live as long as the knob
    // uses it.
    bpmKnob.valueLabel = &bpmValueLabel;
    bpmKnob.doubleClickHint = "Double-click to set BPM";
    show (bpmCaption);
    show (bpmKnob);
    show (bpmValueLabel);
    // 7
    styleCaption (volumeCaption, "VOL");
    styleKnob (masterVolumeKnob, 0.0, ToolbarText::maxMasterGain, 0.01, 1.0);
    masterVolumeKnob.setTooltip ("Master Volume");
    masterVolumeKnob.setControllerTargetId (Virodad::masterVolumeMappingId);
    styleValueLabel (volumeValueLabel);
    show (volumeCaption);
    show (masterVolumeKnob);
    show (volumeValueLabel);
    // 8
    applyThemeColours();
    // 9
    show (systemMeters);
    // 10
    keyboardSettingsArrow.setTooltip ("Keyboard octave, transpose & velocity");
    // The arrows leave the keys with the window: its Space would press them again.
    for (auto* arrow : {&keyboardSettingsArrow, &automationModeArrow})
        arrow->setMouseClickGrabsKeyboardFocus (false);
    show (keyboardSettingsArrow);
    // 11 to 13: the captions and selectors get no room on the row; the
    // musical settings button offers them.
    keyCaption.setText ("Key:", juce::dontSendNotification);
    sigCaption.setText ("Sig:", juce::dontSendNotification);
    scaleCaption.setText ("Scale:", juce::dontSendNotification);
    // Item ids are the list index plus one, because id 0 means no selection in a combo box; code
    // that reads a selection has to subtract it again.
    for (int i = 0; i < (int)ToolbarText::keyNames.size(); ++i)
        keySelector.addItem (ToolbarText::keyNames[(size_t)i], i + 1);
    keySelector.setSelectedId (1, juce::dontSendNotification);
    keySelector.setTooltip ("Project key - the root note the scale highlighting and chord tools work from.");
    for (const auto& s : ToolbarText::signatures)
    {
        // Puts a dividing line in front of the item with id 7.
        if (s.itemId == 7)
            sigSelector.addSeparator();
        sigSelector.addItem (juce::String (s.numerator) + "/" + juce::String (s.denominator), s.itemId);
    }
    sigSelector.setSelectedId (3, juce::dontSendNotification);
    sigSelector.setTooltip ("Time signature - sets the bar length used by the ruler, grid and metronome.");
    for (int i = 0; i < (int)ToolbarText::scaleNames.size(); ++i)
        scaleSelector.addItem (ToolbarText::scaleNames[(size_t)i], i + 1);
    scaleSelector.setSelectedId (1, juce::dontSendNotification);
    scaleSelector.setTooltip ("Project scale - decides which notes the piano roll marks as in-key.");
    // These are added and visible although layout() gives them empty bounds: they hold the
    // project's key, scale and signature, from which the button's summary is made.
    for (auto* c : std::initializer_list<juce::Component*>{&keyCaption, &keySelector, &sigCaption, &sigSelector,
                                                            &scaleCaption, &scaleSelector})
        show (*c);
    // 14
    musicalSettingsButton.setTooltip ("Key, scale and time signature");
    // Reads the selectors, so it has to come after their first selections.
    updateMusicalSettingsText();
    show (musicalSettingsButton);
    // 15, 16
    undoImage = imageLoader ("undo.png");
    redoImage = imageLoader ("redo.png");
    imageButton (undoButton, undoImage, {0.5f, 0.8f, 1.0f}, "Undo", "edit.undo", false);
    imageButton (redoButton, redoImage, {0.5f, 0.8f, 1.0f}, "Redo", "edit.redo", false);
    // The text is set only when the picture is missing; a ToolbarImageButton paints it in just
    // that case.
    undoButton.setButtonText (undoImage.isValid() ? juce::String() : juce::String ("Undo"));
    redoButton.setButtonText (redoImage.isValid() ? juce::String() : juce::String ("Redo"));
    // 17, 18
    imageButton (loopButton, toolbarImages[loopImage], toggleOffOpacity, "Loop", "transport.toggleLoop", true);
    // A click flips the button's own toggle state, which a ToolbarToggleButton shows by its
    // opacity.
    loopButton.setClickingTogglesState (true);
    imageButton (metronomeButton, toolbarImages[metronomeImage], toggleOffOpacity,
                 juce::String ("Metronome") + " (" + "right-click for options" + ")", "transport.toggleMetronome",
                 true);
    metronomeButton.setClickingTogglesState (true);
    // 20
    countInImage = imageLoader ("count_in.png");
    imageButton (countInButton, countInImage, {1.0f, 1.0f, 0.8f}, "Recording count-in (1 bar)", {}, false);
    countInButton.setClickingTogglesState (true);
    // The starting state is set silently, so that restoring it does not count as a click.
    countInButton.setToggleState (countInOn, juce::dontSendNotification);
    // 21
    remoteImage = imageLoader ("remote.png");
    imageButton (remoteButton, remoteImage, {0.55f, 0.85f, 0.45f},
                 "Remote control - open this session's web interface in a browser.", {}, false);
    // Has to follow imageButton(), which makes every button visible. layout() asks for this
    // visibility when it divides the row, so a later change needs a new layout.
    remoteButton.setVisible (false);
    // 22
    newsButton->setLoading (true);
    show (*newsButton);
    // 23
    tuningForkImage = imageLoader ("fork.png");
    // Its tooltip names the engine's reference tone: the shell sets it (setupTuningForkButton).
    imageButton (tuningForkButton, tuningForkImage, {0.5f, 0.8f, 1.0f}, {}, {}, true);
    tuningForkButton.setClickingTogglesState (true);
    // 24
    keyboardImage = imageLoader ("keyboard.png");
    imageButton (keyboardButton, keyboardImage, {0.5f, 0.8f, 1.0f}, "Toggle keyboard piano",
                 "settings.toggleKeyboardPiano", true);
    keyboardButton.setClickingTogglesState (true);
    keyboardButton.setToggleState (keyboardPianoOn, juce::dontSendNotification);
    // 25
    imageButton (recordButton, toolbarImages[recOffImage], {0.6f, 1.0f, 0.5f}, "Record", "transport.toggleRecording",
                 true);
    // 26
    automationModeButton.setClickingTogglesState (false);
    // With a null image no picture is applied and the opacities have no effect; the call adds the
    // button, turns off its focus and leaves the tooltip for the next line.
    imageButton (automationModeButton, {}, {1.0f, 1.0f, 0.8f}, {}, {}, true);
    automationModeButton.setTooltip ("Automation mode: " + ToolbarText::automationModeName (0) + " (click to toggle writing)");
    // 27
    automationModeArrow.setTooltip ("Automation mode (Read / Touch / Latch / Write)");
    show (automationModeArrow);

    midiActivity->setName ("midi activity");
    playbackTime->setName ("playback time");
    outputVisualizer->setName ("output visualizer");
    for (auto* slot : std::initializer_list<juce::Component*>{midiActivity.get(), playbackTime.get(),
                                                               outputVisualizer.get()})
        show (*slot);
    // Both knobs have their starting values by now; those were set silently, so the read-outs have
    // to be filled in here.
    updateValueLabels();
}

// Can be called again after a theme change: the labels get the current palette's colours, and the
// knobs get theirs through customColours.
void MainToolbar::applyThemeColours()
{
    const auto& palette = ::ThemePalette::instance();
    for (auto* caption : {&bpmCaption, &volumeCaption, &keyCaption, &scaleCaption, &sigCaption})
        caption->setColour (juce::Label::textColourId, palette.app.toolbar.labelText);
    for (auto* value : {&bpmValueLabel, &volumeValueLabel})
        value->setColour (juce::Label::textColourId, palette.text.label);
    // The knobs keep these across look changes (their own defaults would come back).
    for (auto* knob : std::initializer_list<MappedKnob*>{&bpmKnob, &masterVolumeKnob})
    {
        // The palette is fetched anew on each call, so a later run picks up the current theme. The
        // captured pointer cannot dangle, as the function is stored in the knob it points to.
        knob->customColours = [knob]
        {
            const auto& p = ::ThemePalette::instance();
            knob->setColour (juce::Slider::rotarySliderFillColourId, p.accent.primary);
            knob->setColour (juce::Slider::rotarySliderOutlineColourId, p.knob.arcBackground);
            knob->setColour (juce::Slider::thumbColourId, p.accent.primary.brighter (0.2f));
        };
        // Applied once at once, so the colours hold without waiting for a look change.
        knob->customColours();
    }
}

void MainToolbar::layout (juce::Rectangle<int> row, int windowWidth)
{
    using namespace ShellLayout;
    // The slots are indexed by the names from ShellLayout. Where a member of this class has the
    // same name, as with systemMeters, the member would win, so those indices are written with the
    // namespace.
    auto slots = layoutToolbar (row, remoteButton.isVisible());
    // A control the window is too narrow for is left out rather than cut.
    for (auto& slot : slots)
        if (slot.getRight() > windowWidth)
            slot = {};
    // The knob columns reach a little beyond their slots.
    for (auto column : {tempoColumn, volumeColumn})
        if (!slots[column].isEmpty() && layoutKnobColumn (slots[column]).knob.getRight() > windowWidth)
            slots[column] = {};
    // The background keeps the full row even when controls are dropped. In a window 900 wide, a
    // slot ending at 900 stays and one ending at 901 is emptied.
    toolbarBackground.setBounds (row);
    returnToStartButton.setBounds (slots[returnToStart]);
    playPauseButton.setBounds (slots[playPause]);
    stopButton.setBounds (slots[stop]);
    recordButton.setBounds (slots[record]);
    automationModeButton.setBounds (slots[automationMode]);
    automationModeArrow.setBounds (slots[ShellLayout::automationModeArrow]);
    loopButton.setBounds (slots[loop]);
    metronomeButton.setBounds (slots[metronome]);
    countInButton.setBounds (slots[countIn]);
    tuningForkButton.setBounds (slots[tuningFork]);
    keyboardButton.setBounds (slots[keyboard]);
    keyboardSettingsArrow.setBounds (slots[keyboardSettings]);
    midiActivity->setBounds (slots[ShellLayout::midiActivity]);
    playbackTime->setBounds (slots[ShellLayout::playbackTime]);
    outputVisualizer->setBounds (slots[ShellLayout::outputVisualizer]);

    const auto placeColumn = [] (juce::Rectangle<int> slot, juce::Slider& knob, juce::Label& value,
                                 juce::Label& caption)
    {
        // An empty slot must not reach layoutKnobColumn(), whose parts can extend past the slot;
        // empty bounds hide knob, value and caption together.
        const auto c = slot.isEmpty() ? KnobColumn{} : layoutKnobColumn (slot);
        knob.setBounds (c.knob);
        value.setBounds (c.value);
        caption.setBounds (c.caption);
        // Keeps the caption readable where it overlaps the knob; false means the keyboard focus is
        // not taken.
        caption.toFront (false);
    };
    placeColumn (slots[tempoColumn], bpmKnob, bpmValueLabel, bpmCaption);
    placeColumn (slots[volumeColumn], masterVolumeKnob, volumeValueLabel, volumeCaption);
    for (auto* hidden : std::initializer_list<juce::Component*>{&keyCaption, &scaleCaption, &sigCaption,
                                                                 &keySelector, &scaleSelector, &sigSelector})
        hidden->setBounds ({});
    musicalSettingsButton.setBounds (slots[musicalSettings]);
    systemMeters.setBounds (slots[ShellLayout::systemMeters]);
    undoButton.setBounds (slots[undo]);
    redoButton.setBounds (slots[redo]);
    remoteButton.setBounds (slots[remote]);

    // Dropped slots are empty rectangles with a right edge of 0, so only the controls still shown
    // decide where the headline may begin.
    int lastRight = 0;
    for (const auto& slot : slots)
        lastRight = juce::jmax (lastRight, slot.getRight());
    // The button is sized from the text it displays at this moment, so a new headline needs
    // another layout() to get a fitting width.
    const int textWidth = juce::Font (10.5f).getStringWidth (newsButton->displayedText());
    newsButton->setBounds (layoutNewsButton (row, windowWidth, textWidth, lastRight));
}

// The result refers to the toolbar's own controls and must not outlive it. The list is positional
// and follows the field order of ToolbarControls, with the signature selector before the key
// selector; loop and metronome are set by name afterwards.
ToolbarControls MainToolbar::snapshotControls()
{
    ToolbarControls c{bpmKnob,         bpmValueLabel,         sigSelector,         keySelector,
                      scaleSelector,   musicalSettingsButton, masterVolumeKnob,    volumeValueLabel,
                      automationModeButton, undoButton,       redoButton,          recordButton};
    c.loopButton = &loopButton;
    c.metronomeButton = &metronomeButton;
    return c;
}

void MainToolbar::showRecording (bool recording)
{
    // Repeated calls with the same state return before the pictures are touched, so this is cheap
    // to call on every update. It relies on nothing else changing the record button's picture
    // after configure().
    if (recording == recordingShown)
        return;
    recordingShown = recording;
    // Each picture has its own opacities; a missing picture changes nothing.
    if (recording)
        applyButtonPicture (recordButton, toolbarImages[recOnImage], {0.8f, 1.0f, 0.6f});
    else
        applyButtonPicture (recordButton, toolbarImages[recOffImage], {0.6f, 1.0f, 0.5f});
}

// The labels do not own the look; pass null before it is destroyed.
void MainToolbar::setLabelLookAndFeel (juce::LookAndFeel* look)
{
    for (auto* label : {&bpmCaption, &bpmValueLabel, &volumeCaption, &volumeValueLabel})
        label->setLookAndFeel (look);
}

// Call this after any of the three selectors changes: a selection made without notification does
// not refresh the summary.
void MainToolbar::updateMusicalSettingsText()
{
    showMusicalSummary (musicalSettingsButton, keySelector, scaleSelector, sigSelector);
}

// Call this after either knob is set without notification, or its read-out keeps the old number.
void MainToolbar::updateValueLabels()
{
    bpmValueLabel.setText (formatBpmText (bpmKnob.getValue()), juce::dontSendNotification);
    volumeValueLabel.setText (ToolbarText::masterGainLabelText (masterVolumeKnob.getValue()),
                              juce::dontSendNotification);
}
} // namespace Virodad
