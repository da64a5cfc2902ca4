/*
 * Runs one drum voice's column of controls and keeps it in step with the engine in both
 * directions. bindVoice attaches the strip to an engine and a voice, and from then on edits and
 * refreshes reach that engine through live(), which gives nullptr when there is nothing usable to
 * talk to. Knob, mute and solo changes are written at once, while the other requests leave through
 * callbacks. refreshFromEngine brings values back without notifications, so a refresh is not taken
 * for an edit. voiceIndex ties it together: it picks the engine slot, the accent colour and the
 * parameter ids.
 */
#include "instrumentpanels/analogdrums/AnalogDrumsVoiceStrip.h"

#include "instrumentpanels/common/ColumnFit.h"
#include "instruments/analogdrums/DrumVoiceCatalogue.h"
#include "theme/ResourceImages.h"
#include "instrumentpanels/common/NoteNames.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/NeutralPanKnobColours.h"
#include "widgets/ThemedButtons.h"

#include <cmath>

namespace
{
// Indexed by voice number, 0 to 9. The clamps to 9 in this code rely on there being ten entries.
const char* const voiceNames[] = {"KICK", "SNARE", "TOM LO", "TOM MID", "TOM HI", "HIHAT1", "HIHAT2", "HIHAT3", "CYMBAL1", "CYMBAL2"};

void styleStripCaption (juce::Component& parent, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (9.0f));
    label.setJustificationType (juce::Justification::centred);
    // Clicks fall through the caption to the component behind it.
    label.setInterceptsMouseClicks (false, false);
    parent.addAndMakeVisible (label);
}
} // namespace

// The strip of at most 10 px at the label's right edge, inset 2 px above and below. A 60 x 14
// label gives x 50, y 2, 10 x 10. Hit testing and painting both use it, so the drawn arrow and the
// clickable area stay together.
juce::Rectangle<int> AnalogDrumsVoiceStrip::VoiceNameLabel::arrowZone() const
{
    const int w = juce::jmin (10, getWidth());
    return {getWidth() - w, 2, w, juce::jmax (0, getHeight() - 4)};
}

void AnalogDrumsVoiceStrip::VoiceNameLabel::mouseMove (const juce::MouseEvent& e)
{
    const bool over = arrowZone().contains (e.getPosition());
    // Repaints only when the pointer crosses the zone's edge, not on each move.
    if (over != overArrow)
    {
        overArrow = over;
        repaint();
    }
}

void AnalogDrumsVoiceStrip::VoiceNameLabel::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    overArrow = arrowZone().contains (e.getPosition());
    repaint();
    // The hover highlight is painted by the strip behind this label, so the parent has to repaint
    // as well.
    if (auto* strip = getParentComponent())
        strip->repaint();
}

void AnalogDrumsVoiceStrip::VoiceNameLabel::mouseExit (const juce::MouseEvent&)
{
    hovered = overArrow = false;
    repaint();
    if (auto* strip = getParentComponent())
        strip->repaint();
}

// Exactly one of the two callbacks is considered per click: the menu for a popup click or a click
// on the arrow, the preview otherwise. isPopupMenu also covers ctrl-click on macOS.
void AnalogDrumsVoiceStrip::VoiceNameLabel::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu() || arrowZone().contains (e.getPosition()))
    {
        if (onMenuRequested)
            onMenuRequested();
    }
    else if (onClicked)
        onClicked();
}

void AnalogDrumsVoiceStrip::VoiceNameLabel::paint (juce::Graphics& g)
{
    const auto zone = arrowZone();
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (getFont());
    // Text stops 2 px short of the arrow zone. The minimum scale of 1.0 keeps a long name from
    // being squeezed horizontally.
    g.drawFittedText (getText(), getLocalBounds().withTrimmedRight (zone.getWidth() + 2), juce::Justification::centred, 1, 1.0f);
    juce::Path arrow;
    const float x = (float) zone.getX(), w = (float) zone.getWidth(), y = 2.0f, h = (float) juce::jmax (0, getHeight() - 4);
    // Points down: in the 60 x 14 example the corners are (51, 6), (59, 6) and the tip (55, 9).
    arrow.addTriangle (x + 1.0f, y + 4.0f, x + w - 1.0f, y + 4.0f, x + w / 2.0f, y + h - 3.0f);
    g.setColour (juce::Colour (overArrow ? 0xfff2fbff : 0xff99aabb));
    g.fillPath (arrow);
}

// Builds and wires the controls before any voice is bound. The handlers read voiceIndex and the
// engine when they fire, so they need no rewiring after bindVoice. The note naming subscription is
// declared after noteButton, so it is constructed later and destroyed earlier than the button its
// callback touches.
AnalogDrumsVoiceStrip::AnalogDrumsVoiceStrip()
    : muteButton (ThemePalette::instance().app.trackButtons.muteOn, "M"),
      soloButton (ThemePalette::instance().app.trackButtons.soloOn, "S"),
      noteNamingSubscription ([this] { noteButton.setButtonText (midiNoteName (note)); })
{
    nameLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffb0b4ba));
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.onClicked = [this] {
        if (onPreview)
            onPreview (voiceIndex);
    };
    nameLabel.onMenuRequested = [this] {
        if (onShowOutputMenu)
            onShowOutputMenu (voiceIndex);
    };
    addAndMakeVisible (nameLabel);

    muteButton.setButtonText ("M");
    soloButton.setButtonText ("S");
    muteButton.setTooltip ("Mute this drum on all outputs (saved with the kit).");
    soloButton.setTooltip ("Solo this drum on all outputs (temporary audition).");
    muteButton.onClick = [this] {
        if (auto* e = live())
        {
            // Copies the whole kit settings, changes this voice's bit and writes them back, so the
            // other voices' mutes survive. Voice 3 uses bit 8: a mask of 5 becomes 13 when muted
            // and 5 again when unmuted. The casts undo the promotion to int.
            auto kit = e->getKitSettings();
            const auto bit = (std::uint16_t) (1u << voiceIndex);
            kit.muteMask = muteButton.getToggleState() ? (std::uint16_t) (kit.muteMask | bit) : (std::uint16_t) (kit.muteMask & ~bit);
            e->setKitSettings (kit);
            if (onEdited)
                onEdited();
        }
    };
    soloButton.onClick = [this] {
        // An audition only: not part of the kit, so no edit is reported.
        if (auto* e = live())
            e->setVoiceSoloed (voiceIndex, soloButton.getToggleState());
    };
    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);

    Virodad::ThemedControls::setupInstrumentButton (noteButton, midiNoteName (note));
    noteButton.setTooltip ("Assign MIDI note");
    noteButton.onClick = [this] { showNoteSelector(); };
    addAndMakeVisible (noteButton);
    playIcon = Virodad::loadResourceImage ("play.png");
    // Without a valid image the button keeps its place and its click handler. The tints with zero
    // alpha leave the icon's colours alone, so hovering shows only as a rise in opacity from 0.7
    // to 1.0.
    if (playIcon.isValid())
        previewButton.setImages (false, true, true, playIcon, 0.7f, juce::Colour (0x00aaccee), playIcon, 1.0f,
                                 juce::Colour (0x00aaccee), playIcon, 1.0f, juce::Colours::white.withAlpha (0.2f));
    previewButton.setTooltip ("Preview drum");
    previewButton.onClick = [this] {
        if (onPreview)
            onPreview (voiceIndex);
    };
    addAndMakeVisible (previewButton);
    Virodad::ThemedControls::setupInstrumentButton (eqButton, "EQ");
    eqButton.setTooltip ("Open drum EQ");
    eqButton.onClick = [this] {
        if (onShowEq)
            onShowEq (voiceIndex, eqButton.getScreenBounds());
    };
    addAndMakeVisible (eqButton);

    modelBox.setTooltip ("The synthesis algorithm used for this drum voice.");
    // Item ids are the model index plus one, because a combo box uses id 0 for no selection. The
    // check for an id above 0 keeps -1 from being reported as a model.
    modelBox.onChange = [this] {
        if (onModelChanged && modelBox.getSelectedId() > 0)
            onModelChanged (voiceIndex, modelBox.getSelectedId() - 1);
    };
    addAndMakeVisible (modelBox);

    setupKnob (decayKnob, AnalogDrums::Parameters::decay, "How long this drum rings on after it is hit.");
    setupKnob (pitchKnob, AnalogDrums::Parameters::pitch, "Tunes this drum up or down.");
    setupKnob (levelKnob, AnalogDrums::Parameters::gain, "How loud this drum is in the kit.");
    setupKnob (panKnob, AnalogDrums::Parameters::pan, "Where this drum sits in the stereo image.");
    styleStripCaption (*this, decayLabel, "Decay");
    styleStripCaption (*this, pitchLabel, "Pitch");
    styleStripCaption (*this, levelLabel, "Level");
    styleStripCaption (*this, panLabel, "Pan");

    // The value is in seconds: 0.25 reads "250.0 ms" and 2 reads "2.000 s".
    decayKnob.textFromValueFunction = [] (double v) {
        return v < 1.0 ? juce::String (v * 1000.0, 1) + " ms" : juce::String (v, 3) + " s";
    };
    // A number without "ms" counts as seconds, so "250 ms" gives 0.25 but "1.5" gives 1.5.
    decayKnob.valueFromTextFunction = [] (const juce::String& t) {
        const double n = t.retainCharacters ("0123456789.-").getDoubleValue();
        return t.containsIgnoreCase ("ms") ? n / 1000.0 : n;
    };
    // The value is a linear gain: 0.5 reads "-6.0 dB". Zero is handled first because its logarithm
    // is minus infinity, and tiny gains are shown as no less than -100 dB.
    levelKnob.textFromValueFunction = [] (double v) {
        return v <= 0.0 ? juce::String ("Silent") : juce::String (juce::jmax (-100.0, 20.0 * std::log10 (v)), 1) + " dB";
    };
    // Inverse of the text above: "-6" gives 10^(-0.3), about 0.501. "Silent", anything containing
    // "inf", and -100 dB or below all give a gain of 0.
    levelKnob.valueFromTextFunction = [] (const juce::String& t) {
        if (t.trim().equalsIgnoreCase ("Silent") || t.containsIgnoreCase ("inf"))
            return 0.0;
        const double db = t.retainCharacters ("0123456789.-").getDoubleValue();
        return db > -100.0 ? std::pow (10.0, db * 0.05) : 0.0;
    };
    // 0.5 is the middle, and the distance from it is doubled into a percentage: 0.25 reads "50.0%
    // L", 1.0 reads "100.0% R".
    panKnob.textFromValueFunction = [] (double v) {
        const double d = std::abs (v - 0.5);
        return d < 0.0001 ? juce::String ("Centre") : juce::String (d * 200.0, 1) + "% " + (v < 0.5 ? "L" : "R");
    };
    panKnob.valueFromTextFunction = [] (const juce::String& t) {
        if (t.trim().equalsIgnoreCase ("Centre"))
            return 0.5;
        // The minus sign is not among the kept characters, so the side comes from the letter
        // alone: "50 L" gives 0.25, and "50" without an L gives 0.75.
        const double n = juce::jlimit (0.0, 100.0, std::abs (t.retainCharacters ("0123456789.").getDoubleValue()));
        return t.containsIgnoreCase ("L") ? 0.5 - n / 200.0 : 0.5 + n / 200.0;
    };
    // The frequency depends on the voice's category and the selected model, so both are looked up
    // at each call. A result of 0 Hz or less means there is no frequency to show, and the raw knob
    // position is printed instead.
    pitchKnob.textFromValueFunction = [this] (double v) {
        const int category = AnalogDrumsEngine::categoryOf[juce::jlimit (0, 9, voiceIndex)];
        const float hz = AnalogDrumsEngine::tuneDisplayHz (category, modelBox.getSelectedId() - 1, (float) v);
        return hz > 0.0f ? juce::String (hz, 1) + " Hz" : juce::String (v, 3) + " (0-1)";
    };
    pitchKnob.valueFromTextFunction = [this] (const juce::String& t) {
        const int category = AnalogDrumsEngine::categoryOf[juce::jlimit (0, 9, voiceIndex)];
        const int model = modelBox.getSelectedId() - 1;
        const double lo = AnalogDrumsEngine::tuneDisplayHz (category, model, 0.0f), hi = AnalogDrumsEngine::tuneDisplayHz (category, model, 1.0f);
        const double n = t.retainCharacters ("0123456789.-").getDoubleValue();
        // Places the typed frequency linearly between the two ends of the knob: with ends of 40
        // and 80 Hz, 60 gives 0.5. If the ends do not rise, the number is taken as the knob
        // position itself, which also avoids dividing by zero.
        return lo < hi ? (n - lo) / (hi - lo) : n;
    };
    decayKnob.onValueChange = [this] { writeVoiceParameter (&AnalogDrumsEngine::VoiceParameters::decay, decayKnob); };
    pitchKnob.onValueChange = [this] { writeVoiceParameter (&AnalogDrumsEngine::VoiceParameters::pitch, pitchKnob); };
    levelKnob.onValueChange = [this] { writeVoiceParameter (&AnalogDrumsEngine::VoiceParameters::gain, levelKnob); };
    panKnob.onValueChange = [this] { writeVoiceParameter (&AnalogDrumsEngine::VoiceParameters::pan, panKnob); };
    applyThemeColours();
}

// Call this anew for each use and do not keep the pointer. The range check protects the array
// accesses and bit shifts that callers make with voiceIndex.
AnalogDrumsEngine* AnalogDrumsVoiceStrip::live() const
{
    auto* e = engine.get();
    return e != nullptr && voiceIndex >= 0 && voiceIndex < AnalogDrumsEngine::strips ? e : nullptr;
}

void AnalogDrumsVoiceStrip::setupKnob (MappedKnob& knob, const AnalogDrums::Parameters::Parameter& parameter,
                                       const juce::String& tooltip)
{
    PanelControls::setupRotaryKnob (knob, parameter.name, parameter.min, parameter.max, parameter.defaultValue, tooltip);
    // Lets a knob that wants its colours renewed restore the whole strip's scheme, accent
    // included.
    knob.customColours = [this] { applyThemeColours(); };
    addAndMakeVisible (knob);
}

// The member pointer lets four knobs share one write path. Nothing is stored or reported while the
// strip has no live engine.
void AnalogDrumsVoiceStrip::writeVoiceParameter (float AnalogDrumsEngine::VoiceParameters::*field, MappedKnob& knob)
{
    auto* e = live();
    if (e == nullptr)
        return;
    e->voiceParams[(size_t) voiceIndex].*field = (float) knob.getValue();
    if (onEdited)
        onEdited();
}

// Points the strip at a voice. The engine reference, voiceIndex and model list are set before
// refreshFromEngine, which reads all three. With no live engine that refresh returns early,
// leaving the note and model passed in on show.
void AnalogDrumsVoiceStrip::bindVoice (AnalogDrumsEngine* e, int voice, int newNote, int model)
{
    engine = makeInstrumentEngineRef (e);
    voiceIndex = voice;
    note = newNote;
    nameLabel.setText (voiceNames[juce::jlimit (0, 9, voice)], juce::dontSendNotification);
    noteButton.setButtonText (midiNoteName (note));
    const int category = AnalogDrumsEngine::categoryOf[juce::jlimit (0, 9, voice)];
    // Models differ by category, so the list is rebuilt. Clearing and selecting silently keeps
    // onModelChanged from firing for a mere rebind.
    modelBox.clear (juce::dontSendNotification);
    for (int i = 0; i < AnalogDrums::modelCount (category); ++i)
        modelBox.addItem (AnalogDrums::modelName (category, i), i + 1);
    modelBox.setSelectedId (model + 1, juce::dontSendNotification);
    // Ids follow the voice, for example "voice/2/decay". The level knob's id ends in "gain",
    // matching the engine field and not its caption.
    const juce::String prefix = "voice/" + juce::String (voice) + "/";
    decayKnob.parameterId = prefix + "decay";
    pitchKnob.parameterId = prefix + "pitch";
    levelKnob.parameterId = prefix + "gain";
    panKnob.parameterId = prefix + "pan";
    applyThemeColours();
    refreshFromEngine();
}

// Pulls engine values into the controls. The silent updates matter: a notification would send the
// knob value back through writeVoiceParameter and report an edit nobody made.
void AnalogDrumsVoiceStrip::refreshFromEngine()
{
    auto* e = live();
    if (e == nullptr)
        return;
    const auto bit = 1u << voiceIndex;
    muteButton.setToggleState ((e->getKitSettings().muteMask & bit) != 0, juce::dontSendNotification);
    soloButton.setToggleState (e->isVoiceSoloed (voiceIndex), juce::dontSendNotification);
    const auto& p = e->voiceParams[(size_t) voiceIndex];
    const std::pair<MappedKnob*, float> values[] = {{&decayKnob, p.decay}, {&pitchKnob, p.pitch}, {&levelKnob, p.gain}, {&panKnob, p.pan}};
    // Knobs that already hold the engine's value are left untouched.
    for (auto [knob, value] : values)
        if (std::abs (knob->getValue() - value) > 1.0e-9)
            knob->setValueFromHost (value, juce::dontSendNotification);
    if (modelBox.getSelectedId() != e->voiceModel[(size_t) voiceIndex] + 1)
        modelBox.setSelectedId (e->voiceModel[(size_t) voiceIndex] + 1, juce::dontSendNotification);
    // The engine's note wins over the strip's own copy, so a note picked here lasts only if the
    // engine's voiceNote is updated too.
    if (e->voiceNote[(size_t) voiceIndex] != note)
    {
        note = e->voiceNote[(size_t) voiceIndex];
        noteButton.setButtonText (midiNoteName (note));
    }
}

// Spreads the ten voices evenly over the palette: voice 0 sits at 0.0, voice 3 at about 0.33 and
// voice 9 at 1.0.
juce::Colour AnalogDrumsVoiceStrip::getAccentColour() const
{
    return drumKitPaletteColourAt ((float) juce::jlimit (0, 9, voiceIndex) / 9.0f);
}

// Colours are copied out of the palette into the controls, so this has to run again after a theme
// change, and after a rebind because the accent depends on voiceIndex.
void AnalogDrumsVoiceStrip::applyThemeColours()
{
    const auto& palette = ThemePalette::instance();
    const auto& tb = palette.app.trackButtons;
    muteButton.onColour = tb.muteOn;
    muteButton.onTextColour = tb.muteOnText;
    soloButton.onColour = tb.soloOn;
    soloButton.onTextColour = tb.soloOnText;
    for (auto* b : {&muteButton, &soloButton})
    {
        b->offColour = tb.muteSoloOff;
        b->offTextColour = tb.muteSoloOffText;
        b->repaint();
    }
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffb0b4ba));
    const auto c = getAccentColour();
    for (auto* k : {&decayKnob, &pitchKnob, &levelKnob})
    {
        k->setColour (juce::Slider::rotarySliderFillColourId, c.withMultipliedSaturation (1.35f));
        k->setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
        k->setColour (juce::Slider::thumbColourId, c.withMultipliedSaturation (1.45f).withMultipliedBrightness (1.04f));
    }
    // Pan is left out of the accent loop above and gets the neutral scheme instead.
    applyNeutralPanKnobColours (panKnob);
    repaint();
}

void AnalogDrumsVoiceStrip::showNoteSelector()
{
    NoteSelector::Options options;
    options.pollNotes = pollNoteInput;
    if (notesUsedByOtherVoices)
        options.markedNotes = notesUsedByOtherVoices (voiceIndex);
    // The pick is committed after the picker may have closed: it is dropped
    // when the strip went or was bound to another engine meanwhile.
    auto picker = std::make_unique<NoteSelector> (
        note,
        [self = juce::WeakReference<AnalogDrumsVoiceStrip> (this), boundTo = engine] (int chosen) {
            // The pointer comparison catches a rebind, and the separate get() check is needed
            // because equal pointers alone do not show that the engine is still there.
            auto* strip = self.get();
            if (strip == nullptr || strip->engine.engine != boundTo.engine || boundTo.get() == nullptr)
                return;
            strip->note = chosen;
            strip->noteButton.setButtonText (midiNoteName (chosen));
            if (strip->onNoteChanged)
                strip->onNoteChanged (strip->voiceIndex, chosen);
        },
        std::move (options));
    // The call-out box takes ownership of the picker. With no parent component it opens on the
    // desktop, hence the screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (picker), noteButton.getScreenBounds(), nullptr);
}

// Widens the label's bounds by 2 px on each side, undoing the side margin from resized so the
// highlight spans the strip's full width.
juce::Rectangle<int> AnalogDrumsVoiceStrip::flashArea() const
{
    const auto b = nameLabel.getBounds();
    return b.withX (b.getX() - 2).withWidth (b.getWidth() + 4);
}

// Paints behind the child controls. A flash takes precedence over the hover highlight, which stays
// hidden until flashStartMs is back at 0.
void AnalogDrumsVoiceStrip::paint (juce::Graphics& g)
{
    const auto area = flashArea().toFloat();
    if (flashStartMs > 0.0)
    {
        // Fades linearly over 180 ms: opacity starts at 0.55, is 0.275 after 90 ms and stays at 0
        // from 180 ms on.
        const double t = juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - flashStartMs) / 180.0);
        g.setColour (getAccentColour().brighter (0.8f).withAlpha ((float) (1.0 - t) * 0.55f));
        g.fillRoundedRectangle (area, 3.0f);
    }
    else if (nameLabel.hovered)
    {
        g.setColour (getAccentColour().withAlpha (0.18f));
        g.fillRoundedRectangle (area, 3.0f);
    }
}

void AnalogDrumsVoiceStrip::resized()
{
    auto a = getLocalBounds().reduced (2, 0);
    // A strip lower than its full height (a low rack slot) takes the
    // shortfall from the gaps, then from the button rows and the two knob rows.
    namespace Fit = Virodad::ColumnFit;
    const Fit::Piece small {1, 0, Fit::gapStage}, gap {2, 1, Fit::gapStage}, button {20, 16, Fit::rowStage},
        knobs {2 * knobRowLeast, 2 * knobRowLeast - 12, Fit::rowStage};
    // The wanted heights add up to fullHeight, 169, and the least ones to 138. At 150 the gaps
    // give 5 of the missing 19 px; of the other 14 the model box gives 2, each button row 2 and
    // the knobs 6. The indices used below follow this order, so inserting a piece shifts the ones
    // after it.
    const auto h = Fit::fit ({{14, 14, Fit::fixedStage}, small, {18, 16, Fit::rowStage}, gap, button, gap, button, gap, button, gap, knobs},
                             a.getHeight());
    nameLabel.setBounds (a.removeFromTop (h[0]));
    a.removeFromTop (h[1]);
    modelBox.setBounds (a.removeFromTop (h[2]).reduced (3, 0));
    a.removeFromTop (h[3]);
    const int half = a.getWidth() / 2;
    auto row = a.removeFromTop (h[4]);
    muteButton.setBounds (row.removeFromLeft (half).reduced (2, 0));
    soloButton.setBounds (row.reduced (2, 0));
    a.removeFromTop (h[5]);
    noteButton.setBounds (a.removeFromTop (h[6]).reduced (4, 0));
    a.removeFromTop (h[7]);
    row = a.removeFromTop (h[8]);
    previewButton.setBounds (row.removeFromLeft (half).reduced (4, 0));
    eqButton.setBounds (row.reduced (4, 0));
    a.removeFromTop (h[9]);
    // The knobs use whatever is left instead of the last fitted height, so a strip taller than
    // fullHeight gives them the extra room.
    const int H = a.getHeight();
    // Each knob row is k plus a 10 px caption. With 68 px left k is 24, with 56 it drops to 18,
    // and with 108 it grows to 34, up to a limit of 44.
    const int k = juce::jlimit (juce::jmin (24, H / 2 - 10), 44, (H - 20) / 2 - 10);
    // Centres the two rows in the remaining space: 108 px with k at 34 leaves 20, so 10 go above.
    a.removeFromTop (juce::jmax (0, (H - (2 * k + 20)) / 2));
    auto knobRow = [&] (MappedKnob& l, juce::Label& ll, MappedKnob& r, juce::Label& rl) {
        auto cells = a.removeFromTop (k + 10);
        const int w = cells.getWidth() / 2;
        MappedControlHelpers::layoutLabelledControlCentred (cells.removeFromLeft (w), l, ll, k, 10, 0);
        MappedControlHelpers::layoutLabelledControlCentred (cells, r, rl, k, 10, 0);
    };
    knobRow (decayKnob, decayLabel, pitchKnob, pitchLabel);
    knobRow (levelKnob, levelLabel, panKnob, panLabel);
}
