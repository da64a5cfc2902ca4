/*
 * Shows pitch readings as a needle, a large note or string name and a status line, and edits the
 * tuner's mode, tuning and A4 reference. Readings arrive through setReading, which drops repeats,
 * stores the rest and refreshes the texts; paint then draws the gauge from the stored reading.
 * Record changes come in through setState and pushTargets, which rewrite the field, the string
 * names and the layout. What is shown depends on the reading, the mode and the mute together, so
 * each path that changes one of them refreshes the display.
 */
#include "effecteditors/TunerInternalEffect.h"

#include "effecteditors/VisualizerLook.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/ThemedComboBox.h"

#include <cmath>

namespace
{
// Indexed by the reading's note index in General mode; the scale starts at A, so 0 is A and 3 is
// C.
const char* const noteNames[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
const juce::Colour tickGrey{0xff58606a};

// Muting drains most of the colour and a tenth of the brightness but leaves alpha alone, so muted
// parts stay legible.
juce::Colour dimmed (juce::Colour c, bool muted)
{
    return muted ? c.withSaturation (0.16f).withMultipliedBrightness (0.9f) : c;
}

void styleCaption (juce::Label& l, const juce::String& text, juce::Justification j)
{
    MappedControlHelpers::styleLabel (l, text, ThemePalette::instance().text.label, 10.0f, false);
    l.setJustificationType (j);
}

// A themed box whose ids are 1.., read back as the record's 0.. value.
std::unique_ptr<juce::ComboBox> themedBox (const juce::String& name, const juce::StringArray& items)
{
    auto box = std::make_unique<Virodad::ThemedControls::ComboBox> (name);
    box->addItemList (items, 1);
    return box;
}
} // namespace

// Both limits count as in tune: -5.0 and 5.0 give the frequency text. Beyond them the word carries
// the sign, so the number is absolute: -12.34 reads "12.3 cents flat".
juce::String tunerCentsText (float cents, float frequency)
{
    if (cents < -5.0f)
        return juce::String (std::abs (cents), 1) + " cents flat";
    if (cents > 5.0f)
        return juce::String (std::abs (cents), 1) + " cents sharp";
    return "In tune (" + juce::String (frequency, 1) + " Hz)";
}

TunerInternalEffect::TunerInternalEffect() : AudioRecordEditor ("tuner")
{
    // Box ids start at 1 and record values at 0, hence the +1 and -1 in each lambda pair. Mode id
    // 2 is stored as 1, General; an id below 2 is stored as 0, Guitar.
    auto& c = parts.controls;
    // A choice only changes what is shown from the next reading on.
    auto& mode = c.addCodedChoiceBox (themedBox ("Mode", {"Guitar", "General"}), {1, 2}, 2,
                                      [this] { return record.tuningMode + 1; },
                                      [this] (double id) { record.tuningMode = id >= 2 ? juce::jmin (1, (int) id - 1) : 0; });
    mode.combo->setTooltip ("How the reading is shown - the tuner listens either way.");
    juce::StringArray tunings;
    for (const auto& t : guitarTunings())
        tunings.add (t.name);
    // Six ids map to guitarTuning 0 to 5, so id 4 is stored as 3. The id list must match the
    // number of entries in guitarTunings().
    auto& tuning = c.addCodedChoiceBox (themedBox ("Tuning", tunings), {1, 2, 3, 4, 5, 6}, 1,
                                        [this] { return record.guitarTuning + 1; },
                                        [this] (double id) { record.guitarTuning = id >= 2 ? juce::jmin (5, (int) id - 1) : 0; });
    tuning.combo->setTooltip ("The tuning the notes are measured against.");
    // The tuning box shares its row with the A4 field, so it has to disappear in General mode,
    // when that field is shown.
    tuning.shownWhen = [this] { return !general(); };
    for (auto* caption : {&mode, &tuning})
        styleCaption (*caption->label, caption->name, juce::Justification::centredLeft);

    const auto& p = ThemePalette::instance();
    styleCaption (a4Label, "A4", juce::Justification::centredRight);
    styleCaption (hzLabel, "Hz", juce::Justification::centredLeft);
    // A single click opens the editor, and losing focus keeps the typed text instead of discarding
    // it.
    referenceField.setEditable (true, false, false);
    referenceField.setFont (juce::Font (11.0f));
    referenceField.setJustificationType (juce::Justification::centred);
    referenceField.setTooltip ("The reference frequency for A4, normally 440 Hz.");
    const auto fieldBack = p.button.backgroundIdle.withSaturation (0.0f);
    referenceField.setColour (juce::Label::backgroundColourId, fieldBack);
    referenceField.setColour (juce::Label::textColourId, juce::Colours::white);
    referenceField.setColour (juce::Label::outlineColourId, juce::Colour (0xff3a3a4a));
    referenceField.setColour (juce::TextEditor::backgroundColourId, fieldBack);
    referenceField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    referenceField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a4a));
    // Typed text is parsed, limited and written back, so the field ends up showing the stored
    // value: 500 turns into 480.0. Text without a number parses as 0 and becomes 400.0.
    referenceField.onTextChange = [this] {
        record.referencePitchHz = juce::jlimit (400.0f, 480.0f, referenceField.getText().getFloatValue());
        writeReference();
        publishStateToOwner();
    };
    statusLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    statusLabel.setJustificationType (juce::Justification::centred);
    noteLabel.setFont (juce::Font (58.0f, juce::Font::bold));
    noteLabel.setJustificationType (juce::Justification::centred);
    noteLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    noteLabel.setText ("--", juce::dontSendNotification);
    for (auto* l : {&a4Label, &hzLabel, &referenceField, &statusLabel, &noteLabel})
        addAndMakeVisible (*l);
    // The string names ignore the mouse, so clicks on them reach the panel. Their boxes are drawn
    // in paint, behind the text.
    for (auto& l : stringLabels)
    {
        l.setFont (juce::Font (10.0f, juce::Font::bold));
        l.setJustificationType (juce::Justification::centred);
        l.setColour (juce::Label::textColourId, juce::Colours::white);
        l.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (l);
    }
    setAccentColour (p.internalEffects.tuner);
    setSize (parts.row.width, 320);
    setState (getDefaultState());
}

// Written without notification, so onTextChange does not run again when it calls this itself.
void TunerInternalEffect::writeReference()
{
    referenceField.setText (juce::String (record.referencePitchHz, 1), juce::dontSendNotification);
}

// Runs the layout by hand because a mode change rearranges the lower half while the panel's size
// stays the same. The repaint is needed too, since gauge and string boxes are drawn by the panel
// itself.
void TunerInternalEffect::pushTargets()
{
    writeReference();
    // Clamped before indexing, so an out-of-range tuning in the record still picks one of the six.
    const auto& names = guitarTunings()[(size_t) juce::jlimit (0, 5, record.guitarTuning.load())];
    for (size_t i = 0; i < stringLabels.size(); ++i)
        stringLabels[i].setText (names.strings[i], juce::dontSendNotification);
    resized();
    repaint();
}

// The note text depends on mode and tuning, so the reading on display is worded again once the
// base class has taken the new state.
void TunerInternalEffect::setState (const juce::var& state)
{
    AudioRecordEditor::setState (state);
    updateReadingDisplay();
}

// Muting changes the status text, the note and the needle without a new reading, so both texts and
// picture are refreshed here.
void TunerInternalEffect::updateEnabledStates()
{
    AudioRecordEditor::updateEnabledStates();
    updateReadingDisplay();
    repaint();
}

// The unnamed argument, the clarity, is not used. The comparison is exact, so the slightest change
// in frequency or cents counts as new. A collapsed panel still stores the reading and updates its
// texts, but asks for no repaint.
void TunerInternalEffect::setReading (float frequency, float cents, float, int noteIndex, bool active)
{
    if (frequency == reading.frequency && cents == reading.cents && noteIndex == reading.index && active == reading.active)
        return;
    reading = {frequency, cents, noteIndex, active};
    updateReadingDisplay();
    if (!isCollapsed())
    {
        ++repaintRequests;
        repaint();
    }
}

void TunerInternalEffect::updateReadingDisplay()
{
    // The index has a different meaning in each mode: one of twelve notes, or one of six strings.
    // A reading of 9 names F# in General but has no string in Guitar, so there it falls back to
    // the waiting text rather than index past the strings.
    const int limit = general() ? 12 : 6;
    if (!showing() || reading.index < 0 || reading.index >= limit)
    {
        statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xffeeeeee));
        statusLabel.setText (isDrawnMuted() ? "Muted" : "Listening...", juce::dontSendNotification);
        noteLabel.setText ("--", juce::dontSendNotification);
        return;
    }
    noteLabel.setText (general() ? juce::String (noteNames[reading.index])
                                 : juce::String (guitarTunings()[(size_t) juce::jlimit (0, 5, record.guitarTuning.load())]
                                                     .strings[(size_t) reading.index]),
                       juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, ThemePalette::instance().accent.primary);
    statusLabel.setText (tunerCentsText (reading.cents, reading.frequency), juce::dontSendNotification);
}

// The A4 trio and the string names exclude each other: General shows the first, Guitar the second,
// and a collapsed panel neither. Muting leaves the reference field visible but disabled.
void TunerInternalEffect::applyPanelRules()
{
    const bool shown = !isCollapsed();
    for (auto* l : {&statusLabel, &noteLabel})
        l->setVisible (shown);
    for (auto* l : {&a4Label, &referenceField, &hzLabel})
        l->setVisible (shown && general());
    for (auto& l : stringLabels)
        l.setVisible (shown && !general());
    referenceField.setEnabled (!isDrawnMuted());
}

// Steps from the stored value, not from the text, and stays within the same 400 to 480 Hz as typed
// input: from 479.5 a full step up gives 480.
void TunerInternalEffect::nudgeReference (bool up, bool fine)
{
    const float step = fine ? 0.1f : 1.0f;
    record.referencePitchHz = juce::jlimit (400.0f, 480.0f, record.referencePitchHz + (up ? step : -step));
    writeReference();
    publishStateToOwner();
}

void TunerInternalEffect::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    // The position is converted to panel coordinates first, because the event may come from a
    // child component. Wheel moves elsewhere, or while the field is hidden, go to the base class.
    if (!isCollapsed() && general() && referenceField.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
    {
        nudgeReference (w.deltaY > 0.0f, e.mods.isShiftDown());
        return;
    }
    AudioRecordEditor::mouseWheelMove (e, w);
}

void TunerInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    auto area = body;
    // Each slice is cut to the height that is left, so a short body ends in empty rectangles and
    // not negative ones.
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };
    take (8);
    auto row = take (22);
    auto& mode = *c.find ("Mode");
    mode.label->setBounds (row.removeFromLeft (juce::jmin (42, row.getWidth())));
    mode.label->setJustificationType (juce::Justification::centredLeft);
    mode.combo->setBounds (row.removeFromLeft (juce::jmin (140, row.getWidth())));
    take (4);
    row = take (22);
    auto& tuning = *c.find ("Tuning");
    // A copy of the row: the A4 trio and the tuning box are both laid out over the same strip, and
    // visibility decides which one is seen.
    auto r2 = row;
    a4Label.setBounds (r2.removeFromLeft (juce::jmin (28, r2.getWidth())));
    r2.removeFromLeft (juce::jmin (4, r2.getWidth()));
    referenceField.setBounds (r2.removeFromLeft (juce::jmin (52, r2.getWidth())));
    r2.removeFromLeft (juce::jmin (2, r2.getWidth()));
    hzLabel.setBounds (r2.removeFromLeft (juce::jmin (24, r2.getWidth())));
    tuning.label->setBounds (row.removeFromLeft (juce::jmin (42, row.getWidth())));
    tuning.label->setJustificationType (juce::Justification::centredLeft);
    tuning.combo->setBounds (row.removeFromLeft (juce::jmin (140, row.getWidth())));
    take (4);
    const auto band = take (120);
    // Inset 6 px at the sides and 2 px on top, so a full 120 px band holds a 116 px gauge. The
    // jmax calls keep a tiny band from giving a negative size, and paint skips an empty gauge.
    gauge = juce::Rectangle<float> ((float) band.getX() + 6.0f, (float) band.getY() + 2.0f,
                                    (float) juce::jmax (0, band.getWidth() - 12), (float) juce::jmax (0, juce::jmin (116, band.getHeight() - 2)));
    statusLabel.setBounds (take (18));
    // The strings come off the bottom before the note label takes the rest. Width loses two 4 px
    // margins and five 4 px gaps: 290 px leaves 262, so 43 px for each string.
    if (!general())
    {
        auto strings = area.removeFromBottom (juce::jmin (26, area.getHeight()));
        const int w = juce::jmax (0, (area.getWidth() - 8 - 20) / 6);
        int x = area.getX() + 4;
        for (auto& l : stringLabels)
        {
            l.setBounds (x, strings.getY(), w, strings.getHeight());
            x += w + 4;
        }
        area.removeFromBottom (juce::jmin (6, area.getHeight()));
    }
    noteLabel.setBounds (area);
}

// Just the needle is pinned; the status line keeps the real figure, so at 60 cents sharp the
// needle rests at 50 while the text says 60.0.
float TunerInternalEffect::needleCents() const noexcept
{
    return showing() ? juce::jlimit (-50.0f, 50.0f, reading.cents) : 0.0f;
}

juce::Colour TunerInternalEffect::needleColour() const
{
    if (!showing())
        return tickGrey;
    // The same 5 cent limit as tunerCentsText, so the green needle and "In tune" appear together.
    if (std::abs (reading.cents) <= 5.0f)
        return juce::Colour (0xff7dffb2);
    return getAccentColour().brighter (0.25f);
}

void TunerInternalEffect::paint (juce::Graphics& g)
{
    AudioRecordEditor::paint (g);
    if (isCollapsed() || gauge.isEmpty())
        return;
    const auto& p = ThemePalette::instance();
    const bool muted = isDrawnMuted();
    Virodad::fillThemedPanel (g, gauge, 3.0f);
    // The pivot sits 18 px above the gauge's bottom, leaving room for the CENTS caption. The
    // radius takes the tighter of height and width: a gauge of 266 by 116 gives 92 px from the
    // height, which leaves 6 px above the centre tick.
    const juce::Point<float> pivot (gauge.getCentreX(), gauge.getBottom() - 18.0f);
    const float r = juce::jmin (gauge.getHeight() - 24.0f, 0.42f * gauge.getWidth());
    // Screen y grows downwards, so 270 degrees points straight up and 50 cents swing the needle 72
    // degrees: -50 lies at 198, +25 at 306 and +50 at 342.
    auto angleOf = [] (float cents) { return juce::degreesToRadians (270.0f + cents / 50.0f * 72.0f); };
    auto at = [&pivot] (float angle, float radius) {
        return pivot + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius;
    };
    for (int t = -50; t <= 50; t += 10)
    {
        const bool centre = t == 0;
        const float len = centre ? 14.0f : 8.0f;
        g.setColour (centre ? dimmed (p.accent.primary, muted) : tickGrey);
        const auto a = angleOf ((float) t);
        g.drawLine (juce::Line<float> (at (a, r - len), at (a, r)), centre ? 2.0f : 1.0f);
    }
    g.setColour (needleColour());
    // Stops 16 px short of the radius, 2 px clear of the 14 px centre tick.
    g.drawLine (juce::Line<float> (pivot, at (angleOf (needleCents()), r - 16.0f)), 2.4f);
    g.setColour (dimmed (p.accent.primary, muted));
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (pivot));
    g.setColour (VisualizerLook::labelColour);
    g.setFont (juce::Font (8.0f));
    // The two angles are the ends of the angleOf scale written out; change them together with its
    // 72 degree swing.
    for (const auto& [text, degrees] : {std::pair<const char*, float> {"-50", 198.0f}, {"+50", 342.0f}})
    {
        const auto c = at (juce::degreesToRadians (degrees), r + 10.0f);
        g.drawFittedText (text, juce::Rectangle<float> (c.x - 12.0f, c.y - 6.0f, 24.0f, 12.0f).toNearestInt(),
                          juce::Justification::centred, 1);
    }
    g.drawFittedText ("CENTS", juce::Rectangle<float> (pivot.x - 20.0f, pivot.y + 4.0f, 40.0f, 12.0f).toNearestInt(),
                      juce::Justification::centred, 1);
    if (general())
        return;
    const auto accent = getAccentColour();
    for (int i = 0; i < 6; ++i)
    {
        // Boxes follow the label bounds set in layoutBody. Child components paint after their
        // parent, so the names land on top of these fills.
        const auto b = stringLabels[(size_t) i].getBounds().toFloat();
        const bool lit = showing() && reading.index == i;
        g.setColour (lit ? accent.withAlpha (0.22f) : juce::Colour (0xff22272d));
        g.fillRoundedRectangle (b, 6.0f);
        g.setColour (lit ? accent.withAlpha (0.95f) : juce::Colour (0xff3a424b));
        g.drawRoundedRectangle (b, 6.0f, 1.0f);
    }
}
