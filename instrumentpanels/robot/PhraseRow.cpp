/*
 * One phrase's row: its number, its text, a note button, three knobs and a play button. A double
 * click puts a text editor over the text, and closing that editor stores and reports the new text.
 * The trigger note is changed through a pop-up picker. The row tells its owner about actions
 * through callbacks, which are tested before each call and so may stay unset. resized() works out
 * the text area that paint() and the editor share.
 */
#include "instrumentpanels/robot/PhraseRow.h"

#include "instrumentpanels/common/NoteNames.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "widgets/NoteSelector.h"
#include "widgets/ThemedButtons.h"

PhraseRow::PlayIconButton::PlayIconButton() : juce::Button ("playIcon")
{
    int size = 0;
    // If the image is not found, the icon stays invalid and paintButton draws a triangle instead.
    if (const auto* data = BinaryData::getBinaryResource ("play_png", size); data != nullptr && size > 0)
        icon = juce::ImageCache::getFromMemory (data, size);
}

void PhraseRow::PlayIconButton::paintButton (juce::Graphics& g, bool, bool)
{
    const float opacity = isEnabled() ? 0.75f : 0.3f;
    auto area = getLocalBounds().toFloat().reduced (2.0f);
    area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));
    if (icon.isValid())
    {
        // The icon is shrunk to fit but not enlarged, and is dimmed while the button is disabled.
        g.setOpacity (opacity);
        g.drawImageWithin (icon, (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        return;
    }
    juce::Path p;
    p.addTriangle (area.getX() + 0.3f * area.getWidth(), area.getY() + 0.22f * area.getHeight(),
                   area.getX() + 0.3f * area.getWidth(), area.getY() + 0.78f * area.getHeight(),
                   area.getX() + 0.78f * area.getWidth(), area.getY() + 0.5f * area.getHeight());
    g.setColour (juce::Colours::white.withAlpha (opacity));
    g.fillPath (p);
}

// The function handed to naming rewrites the button's text from triggerNote, so the label can be
// renewed while the note number stays the same.
PhraseRow::PhraseRow() : naming ([this] { noteButton.setButtonText (midiNoteName (triggerNote)); })
{
    const auto& palette = ThemePalette::instance();
    editor.setColour (juce::TextEditor::backgroundColourId, palette.background.gradientStart.withSaturation (0.0f));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffdddddd));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff44aaff));
    // Return and a lost focus both end the edit; commitEdit() copes with being called twice.
    editor.onReturnKey = [this] { commitEdit(); };
    editor.onFocusLost = [this] { commitEdit(); };
    addChildComponent (editor);

    playButton.setTooltip (juce::translate ("Play"));
    // onPlay is looked up at the click, so the owner may set it after construction.
    playButton.onClick = [this] {
        if (onPlay)
            onPlay();
    };
    addAndMakeVisible (playButton);

    setupSlider (pitch, "Pitch", -24.0, 24.0, 0.0, palette.knob.pitchArc);
    setupSlider (volume, "Volume", 0.0, 1.0, 1.0, palette.accent.primary);
    setupSlider (pan, "Pan", -1.0, 1.0, 0.0, juce::Colour (0xff33cc99).withSaturation (0.0f));

    Virodad::ThemedControls::setupInstrumentButton (noteButton, midiNoteName (triggerNote));
    noteButton.setTooltip (juce::translate ("Assign MIDI note"));
    noteButton.onClick = [this] { showNoteSelector(); };
    addAndMakeVisible (noteButton);
}

void PhraseRow::setupSlider (juce::Slider& slider, const juce::String& name, double minimum, double maximum,
                             double defaultValue, juce::Colour fill)
{
    slider.setName (name);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The range is set before the value because a slider clamps a value to the range it has at
    // that moment.
    slider.setRange (minimum, maximum, 0.01);
    slider.setValue (defaultValue, juce::dontSendNotification);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
    slider.setDoubleClickReturnValue (true, defaultValue);
    slider.setTooltip (juce::translate (name));
    addAndMakeVisible (slider);
}

// Clamps to the MIDI range, so 200 becomes 127, and renews the label. It does not call
// onTriggerNoteChanged, so an owner can load a note without getting it back as an edit.
void PhraseRow::setTriggerNote (int note)
{
    triggerNote = juce::jlimit (0, 127, note);
    noteButton.setButtonText (midiNoteName (triggerNote));
}

void PhraseRow::mouseDown (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect();
}

void PhraseRow::mouseDoubleClick (const juce::MouseEvent&)
{
    editor.setText (text, juce::dontSendNotification);
    // The editor must be visible before it can take the keyboard focus. The repaint below removes
    // the painted text from behind it.
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    editor.selectAll();
    repaint();
}

void PhraseRow::commitEdit()
{
    // Hiding the editor can take its focus away and lead back here; the hidden editor then ends
    // the second call, so one edit is reported once. The text is reported even if it did not
    // change.
    if (!editor.isVisible())
        return;
    text = editor.getText();
    editor.setVisible (false);
    if (onTextChanged)
        onTextChanged (text);
    repaint();
}

void PhraseRow::showNoteSelector()
{
    NoteSelector::Options options;
    if (midiNoteSource)
        options.pollNotes = midiNoteSource;
    if (usedNotesProvider)
        options.markedNotes = usedNotesProvider();
    // The pick is committed after the picker may have closed: a row gone by
    // then is not touched.
    auto picker = std::make_unique<NoteSelector> (
        triggerNote,
        [safe = juce::Component::SafePointer<PhraseRow> (this)] (int note) {
            if (safe != nullptr)
                safe->applyChosenTriggerNote (note);
        },
        std::move (options));
    // The call-out box takes ownership of the picker. With no parent component given, the button's
    // bounds have to be in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (picker), noteButton.getScreenBounds(), nullptr);
}

// The path of a user's pick: the note is stored first, so the callback gets the clamped value and
// not the raw one.
void PhraseRow::applyChosenTriggerNote (int note)
{
    setTriggerNote (note);
    if (onTriggerNoteChanged)
        onTriggerNoteChanged (triggerNote);
}

void PhraseRow::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const int w = getWidth(), h = getHeight();
    g.fillAll (selected ? palette.background.gradientStart.interpolatedWith (palette.accent.primary.withSaturation (0.1f), 0.18f)
                        : juce::Colour (0xff141416));
    g.setColour (selected ? palette.accent.primary : juce::Colour (0xff333336));
    g.fillEllipse (5.0f, (float) h / 2.0f - 3.0f, 6.0f, 6.0f);
    g.setColour (juce::Colour (0xff555558));
    g.setFont (juce::Font (11.0f));
    // index counts from zero, the shown number from one.
    g.drawText (juce::String (index + 1), 13, 0, 12, h, juce::Justification::centredLeft, false);
    if (!editor.isVisible())
    {
        g.setFont (juce::Font (12.5f));
        g.setColour (text.isEmpty() ? juce::Colour (0xff404040) : selected ? palette.text.bright : juce::Colour (0xffaaaaaa));
        // An empty phrase shows a dim placeholder, which is not part of the text. Text too long
        // for the area ends in an ellipsis.
        g.drawText (text.isEmpty() ? juce::translate ("(empty)") : text, textLeft, 0, juce::jmax (10, textRight - textLeft), h,
                    juce::Justification::centredLeft, true);
    }
    g.setColour (juce::Colour (0xff252528));
    g.fillRect (0, h - 1, w, 1);
}

void PhraseRow::resized()
{
    const int w = getWidth(), h = getHeight();
    // Knobs follow the row's height between 14 and 24 pixels: a row 24 high gets knobs of 22.
    const int c = h < 16 ? 14 : juce::jlimit (14, 24, h - 2);
    noteButton.setBounds (27, (h - 21) / 2, 36, 21);
    textLeft = 67;
    playButton.setBounds (w - 32, 1, 20, h - 2);
    int right = w - 35;
    // Placed from the right edge inwards, so they read pitch, volume, pan from left to right. In a
    // row of 400 by 24 their left edges are pan 343, volume 320 and pitch 297, which puts
    // textRight at 293.
    for (auto* s : {&pan, &volume, &pitch})
    {
        s->setBounds (right - c, (h - c) / 2, c, c);
        right = s->getX() - 1;
    }
    // In a very narrow row the knobs reach into the text area; textRight then stops at textLeft,
    // and the editor keeps a width of 10.
    textRight = juce::jmax (textLeft, pitch.getX() - 4);
    editor.setBounds (textLeft, 1, juce::jmax (10, textRight - textLeft), h - 2);
}
