/*
 * Runs a panel whose single amount knob edits one of two record fields, semitones or scaleDegrees,
 * as record.mode decides. pushTargets brings the read-out and the preview in line with the record,
 * then gives the knob the range, suffix and parameter id of the mode. updateEnabledStates runs it
 * again and then clears or refreshes the preview, depending on mute. layoutBody places everything,
 * while applyOwnControlRules enables and shows the widgets kept outside the control table.
 */
#include "effecteditors/PitchMidiEffect.h"
#include "effecteditors/EditorLayoutCells.h"

#include "widgets/MidiEffectKnobStyle.h"

#include "effects/editors/PanelControlValues.h"
#include "effects/framework/NoteHash.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedButtons.h"

PitchMidiEffect::PitchMidiEffect() : MidiRecordEditor ("midi_pitch")
{
    columns = 1;
    auto& c = parts.controls;
    c.addChoice (
        "Mode", {"Semitones", "Scale Degrees"}, [this] { return record.mode; },
        [this] (double v) { record.mode = juce::jlimit (0, 1, (int)v); });
    // The range given here suits semitones; updateAmountKnobMode narrows it for degrees. The
    // getter and setter look at the mode on each call, so both amounts are kept and switching back
    // finds the earlier one.
    c.addKnob (
         "Transpose", -128.0, 128.0, 0.0, " st", 0,
         [this] { return record.mode == 1 ? record.scaleDegrees : record.semitones; },
         [this] (double v)
         {
             if (record.mode == 1)
                 record.scaleDegrees = juce::jlimit (-30, 30, (int)v);
             else
                 record.semitones = juce::jlimit (-128, 128, (int)v);
         })
        .label->setText ("Amount", juce::dontSendNotification); // the knob keeps its name
    // Both buttons borrow a shared look and feel, which the destructor has to take off again.
    for (auto* b : {&down, &up})
    {
        b->setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
        addAndMakeVisible (*b);
    }
    readout.setJustificationType (juce::Justification::centred);
    readout.setColour (juce::Label::textColourId, juce::Colours::white);
    readout.setFont (juce::Font (11.0f, juce::Font::bold));
    readout.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (readout);
    down.onClick = [this] { step (-1); };
    up.onClick = [this] { step (1); };
    // The height of 82 is used again in layoutBody, where the preview is placed; change them
    // together.
    setVisualizer (preview, 82);
    // Worked out on each call rather than stored, so the answer follows a later change of mode.
    if (auto* amount = c.find ("Transpose"))
        amount->parameterFor = [this] { return juce::String (record.mode == 1 ? "scaleDegrees" : "amount"); };
    c.setTooltips ({{"Mode", "Whether notes are shifted by a fixed interval or snapped into the project scale."},
                    {"Transpose", "How far the incoming notes are transposed."}});
    down.setTooltip ("Transpose down one octave.");
    up.setTooltip ("Transpose up one octave.");
    styleMidiEffectKnobs (c);
    styleMidiEffectLabels (c);
    if (const juce::Colour green (0xff55cc88); accentColour != green)
    {
        accentColour = green;
        repaint();
    }
    // Comes after the controls, look and accent are set up, since applying a state reaches widgets
    // that must exist by then.
    setState (getDefaultState());
    setSize (160, 320);
}

// JUCE expects a look and feel to have no users left when it is destroyed, so the buttons let go
// of the shared one here.
PitchMidiEffect::~PitchMidiEffect()
{
    for (auto* b : {&down, &up})
        b->setLookAndFeel (nullptr);
}

// Moves the amount of the current mode one step up or down; the bool in the middle tells
// steppedPitchAmount which unit it is working in.
void PitchMidiEffect::step (int direction)
{
    if (record.mode == 1)
        record.scaleDegrees = PanelControlValues::steppedPitchAmount (record.scaleDegrees, true, direction > 0);
    else
        record.semitones = PanelControlValues::steppedPitchAmount (record.semitones, false, direction > 0);
    // The record was changed directly, not through the knob, so the controls are pulled before the
    // edit is reported. onEdited may be unset.
    parts.controls.pull();
    if (parts.controls.onEdited)
        parts.controls.onEdited();
}

int PitchMidiEffect::effectiveShift (const PitchMidiState& state) noexcept
{
    // The processor's own mapping, so the preview shows what is played.
    return state.mode == 1 ? majorScaleStepsToSemitones (state.scaleDegrees) : state.semitones;
}

void PitchMidiEffect::updateEnabledStates()
{
    // The base goes first; the button states set through pushTargets then have the last word.
    MidiRecordEditor::updateEnabledStates();
    pushTargets();
    // A bypassed slot transposes nothing: its notes leave the preview now, not at the next feed.
    if (isSlotMuted())
        preview.clearNoteLevels();
    else
        preview.refreshKeyRange();
}

void PitchMidiEffect::pushTargets()
{
    refreshTransposeDisplay();
    updateAmountKnobMode();
}

// Puts the amount into words. In semitone mode 24 gives "+2 oct", -12 gives "-1 oct" and 19 gives
// "+19 st"; degrees are not folded into octaves, so 7 stays "+7 deg".
juce::String PitchMidiEffect::intervalReadoutText (const PitchMidiState& state)
{
    const bool degrees = state.mode == 1;
    const int v = degrees ? state.scaleDegrees : state.semitones;
    // Tested first because 0 is also a multiple of 12 and would otherwise read as "0 oct".
    if (v == 0)
        return "Unison";
    // Only the plus has to be added; juce::String writes the minus itself.
    const juce::String sign = v > 0 ? "+" : "";
    if (degrees)
        return sign + juce::String (v) + " deg";
    if (v % 12 == 0)
        return sign + juce::String (v / 12) + " oct";
    return sign + juce::String (v) + " st";
}

void PitchMidiEffect::updateIntervalReadout()
{
    readout.setText (intervalReadoutText (record), juce::dontSendNotification);
}

void PitchMidiEffect::refreshTransposeDisplay()
{
    updateIntervalReadout();
    preview.setShift (effectiveShift (record));
}

// Range, suffix and octave buttons follow the mode; the buttons follow mute and collapse.
void PitchMidiEffect::updateAmountKnobMode()
{
    const bool degrees = record.mode == 1;
    down.setButtonText (degrees ? "-7deg" : "-Oct");
    up.setButtonText (degrees ? "+7deg" : "+Oct");
    if (auto* amount = parts.controls.find ("Transpose"))
    {
        // The range must change before the value. Going from degrees to a stored 60 semitones, a
        // knob still limited to 30 could not hold the number. No notification is sent, as a mode
        // switch is not an edit of the amount.
        amount->knob->setRange (degrees ? -30.0 : -128.0, degrees ? 30.0 : 128.0, 1.0);
        amount->knob->setTextValueSuffix (degrees ? " deg" : " st");
        amount->knob->setValueFromHost (amount->read(), juce::dontSendNotification);
        // Links and modulators reach the mode's own parameter from the switch on.
        amount->knob->parameterId = degrees ? "scaleDegrees" : "amount";
    }
    applyOwnControlRules();
}

// The read-out and step buttons sit outside the control table: they follow its
// mute and collapse rules here.
void PitchMidiEffect::applyOwnControlRules()
{
    // Mute greys the buttons but leaves them in view; collapse hides them together with the
    // read-out.
    const bool muted = isSlotMuted(), folded = isCollapsed();
    for (auto* b : {&down, &up})
    {
        b->setEnabled (!muted);
        b->setVisible (!folded);
    }
    readout.setVisible (!folded);
}

void PitchMidiEffect::resized()
{
    MidiRecordEditor::resized();
    applyOwnControlRules();
}

void PitchMidiEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    // The rack's full-height slot has room for the picture; a lower panel keeps the controls.
    parts.visualizerHasRoom = getContentBounds().getHeight() >= previewRoomHeight;
    const int x = body.getX(), w = body.getWidth();
    // Rows are cut from the top of area, while body stays whole so that the preview can be placed
    // from its bottom edge.
    auto area = body;
    const auto take = [&area] (int h) { return ::EditorLayoutCells::takeTop (area, h); };
    if (parts.visualizerHasRoom)
    {
        preview.setBounds (x, body.getBottom() - 4 - 82, w, juce::jmin (82, juce::jmax (0, body.getHeight() - 4)));
        // Sets aside 96 px: the picture, a gap of 10 above it and the margin of 4 below.
        area.removeFromBottom (juce::jmin (area.getHeight(), 82 + 10 + 4));
    }
    preview.setVisible (parts.visualizerHasRoom && !isCollapsed());
    take (10);
    readout.setBounds (take (18));
    take (8);
    auto* mode = c.find ("Mode");
    const auto modeLabel = take (14);
    take (3);
    const auto modeBox = take (24);
    // The rows are taken even if the control is not found, so the ones below keep their places.
    if (mode != nullptr && mode->combo != nullptr)
    {
        mode->combo->setBounds (modeBox);
        if (mode->label != nullptr)
            mode->label->setBounds (modeLabel);
    }
    take (10);
    auto* amount = c.find ("Transpose");
    const auto amountLabel = take (14);
    // Holds back 32 px for the gap and the buttons. With the picture shown, a body of 310 has 310
    // - 96 - 104 = 110 left here, which gives the knob its full 78; a body of 300 gives it 68.
    take (3);
    // The knob gives up height first, so the step buttons under it stay whole.
    const auto knobRow = take (juce::jmin (78, area.getHeight() - 12 - 20));
    if (amount != nullptr && amount->knob != nullptr)
    {
        amount->knob->setBounds (x + 20, knobRow.getY(), w > 40 ? w - 40 : 0, knobRow.getHeight());
        if (amount->label != nullptr)
            amount->label->setBounds (amountLabel);
    }
    take (12);
    const auto buttons = take (20);
    // Two equal buttons with 8 px between them: a width of 160 gives 76 each, the second starting
    // 84 px in. Below 8 px the width becomes 0 instead of negative.
    const int buttonWidth = juce::jmax (0, juce::jmin (w, (w - 8) / 2));
    down.setBounds (x, buttons.getY(), buttonWidth, buttons.getHeight());
    up.setBounds (x + buttonWidth + 8, buttons.getY(), juce::jmax (0, juce::jmin (buttonWidth, w - buttonWidth - 8)),
                  buttons.getHeight());
}
