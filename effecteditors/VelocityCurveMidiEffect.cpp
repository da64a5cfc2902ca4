/*
 * Edits a velocity curve by dragging and marks recently played notes on it. Edits flow from the
 * curve into the record and out through onStateChanged; states set from outside flow back through
 * pushTargets, which leaves a held point alone. Played velocities come in by polling the
 * processor, with a remembered count separating new notes from old ones. Muting or hiding the
 * panel clears the marks.
 */
#include "effecteditors/VelocityCurveMidiEffect.h"

#include "effects/processors/VelocityCurveMidiProcessor.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedButtons.h"

VelocityCurveMidiEffect::VelocityCurveMidiEffect()
    : MidiRecordEditor ("midi_velocity_curve")
{
    if (const juce::Colour teal (0xff33bcd6); accentColour != teal)
    {
        accentColour = teal;
        repaint();
    }
    addAndMakeVisible (curve);
    // The button does not own its look, so the shared instance has to outlive it.
    resetButton.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
    addAndMakeVisible (resetButton);
    resetButton.setTooltip ("Reset the curve to a straight line, which leaves velocities untouched.");
    hint.setJustificationType (juce::Justification::centredLeft);
    hint.setFont (juce::Font (10.0f));
    hint.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    hint.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (hint);
    // Every step of a drag is the effect's state at once, so the notes played
    // meanwhile already follow the curve under the mouse.
    curve.onCurveChanged = [this] {
        // Copies the points, then passes the record through its own var form so that limits apply
        // before anyone sees the state.
        record.nodeX = curve.pointX;
        record.nodeY = curve.pointY;
        record = VelocityCurveMidiState::fromVar (record.toVar()); // the record's own limits
        if (onStateChanged)
            onStateChanged (getState());
    };
    resetButton.onClick = [this] {
        // A default-constructed state supplies the straight line, so reset and defaults cannot
        // drift apart.
        const VelocityCurveMidiState straight;
        record.nodeX = straight.nodeX;
        record.nodeY = straight.nodeY;
        record.presetName = "Init"; // the straight line is the "Init" preset
        pushTargets();
        // The name was changed behind the preset bar's back, so the bar has to be told.
        parts.syncPresetBar();
        if (onStateChanged)
            onStateChanged (getState());
    };
    setState (getDefaultState());
    addRecordPresetBar();
    setSize (290, 320);
}

void VelocityCurveMidiEffect::pushTargets()
{
    // A state that comes back while a point is held leaves the point under the mouse.
    if (curve.getDraggedPoint() >= 0 || (curve.pointX == record.nodeX && curve.pointY == record.nodeY))
        return;
    // Plain assignments do not run onCurveChanged, so an incoming state is not published again.
    curve.pointX = record.nodeX;
    curve.pointY = record.nodeY;
    curve.repaint();
}

void VelocityCurveMidiEffect::showBody (bool shown)
{
    for (auto* c : std::initializer_list<juce::Component*>{&curve, &hint, &resetButton})
        c->setVisible (shown);
}

void VelocityCurveMidiEffect::layoutCollapsedHeader()
{
    MidiRecordEditor::layoutCollapsedHeader();
    showBody (false);
}

void VelocityCurveMidiEffect::layoutBody (juce::Rectangle<int> body)
{
    showBody (true);
    body.removeFromTop (juce::jmin (6, body.getHeight()));
    // There may be no bar yet, since it is added after the first setState; the curve then takes
    // its room.
    if (auto* bar = getPresetBar())
    {
        bar->setBounds (body.removeFromTop (juce::jmin (EditorPanelParts::presetBarHeight, body.getHeight())));
        body.removeFromTop (juce::jmin (8, body.getHeight()));
    }
    auto row = body.removeFromBottom (juce::jmin (20, body.getHeight()));
    resetButton.setBounds (row.removeFromRight (juce::jmin (84, row.getWidth())));
    row.removeFromRight (juce::jmin (6, row.getWidth()));
    hint.setBounds (row);
    body.removeFromBottom (juce::jmin (8, body.getHeight()));
    // The curve is square, at the top of what is left and centred across it.
    const int side = juce::jmin (body.getWidth(), body.getHeight());
    // In a space of 270 by 200 the side is 200 and the curve starts 35 px in.
    curve.setBounds (body.getX() + (body.getWidth() - side) / 2, body.getY(), side, side);
}

void VelocityCurveMidiEffect::updateEnabledStates()
{
    MidiRecordEditor::updateEnabledStates();
    const bool muted = isSlotMuted();
    curve.disabled = muted;
    curve.setEnabled (!muted);
    resetButton.setEnabled (!muted);
    if (muted)
        curve.clearHits();
    curve.repaint();
}

void VelocityCurveMidiEffect::visibilityChanged()
{
    if (!isVisible())
        curve.clearHits();
}

void VelocityCurveMidiEffect::pollProcessorHits (const VelocityCurveMidiProcessor* processor, juce::uint32 nowMs)
{
    if (processor == nullptr)
    {
        seenProcessor = nullptr; // the slot holds something else now
        return;
    }
    if (processor != seenProcessor)
    {
        // On first sight of a processor its current count becomes the baseline, so notes played
        // before are not shown. The pointer serves as an identity and is not used to reach the
        // processor.
        seenProcessor = processor;
        seenCount = processor->getRecentCount();
        return;
    }
    std::array<std::uint8_t, 32> fresh{};
    // Taken before the mute check, so notes played under mute are used up and not shown later. One
    // poll handles at most 32.
    const int n = processor->takeRecentVelocities (seenCount, fresh);
    if (n == 0 || isSlotMuted())
        return;
    // Scales MIDI velocity to 0..1: 127 gives 1.0 and 64 about 0.504.
    for (int i = 0; i < n; ++i)
        curve.addHit ((float) fresh[(size_t) i] / 127.0f, nowMs);
}
