/*
 * Runs the strip that edits one EQ band. The row keeps its own copy of the band: an edit is
 * written into that copy first, and then the whole copy goes to the owner through onBandChanged.
 * In the other direction setBand replaces the copy and sets the controls with notifications off,
 * so showing a band is never mistaken for an edit. The band's type decides which controls are
 * visible, and its dynamics switch decides which of them are enabled. Listening and the choice of
 * a sidechain source are not part of the band and travel through callbacks of their own.
 */
#include "effecteditors/EQCurveBandRow.h"

#include "effects/editors/PanelControlValues.h"
#include "widgets/MappedControlHelpers.h"

#include "effecteditors/EQBandMappedControl.h"

#include "effecteditors/EQGraphDrawing.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "widgets/KnobValueText.h"

namespace
{
// The index is the band type itself: the type menu numbers its items from this order and
// chooseType turns the item back into a type. A reordered entry would put a name on the wrong
// type.
const char* const typeNames[] = {"Peak", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch", "All Pass"};

// These two tests sort the types for updateControlsForType. A type that passes neither, such as a
// notch or an all pass, keeps only its Q control.
bool hasGain (int type) { return type == eqPeak || type == eqLowShelf || type == eqHighShelf; }
bool isCut (int type) { return type == eqLowCut || type == eqHighCut; }
} // namespace

namespace
{
// The app's label look draws every small label at 12 px; these captions are
// sized for their 7 px font and would otherwise end in "...".
struct OwnFontLabelLF : juce::LookAndFeel_V4
{
    juce::Font getLabelFont (juce::Label& label) override { return label.getFont(); }
};

// Component::setLookAndFeel does not take ownership, so the object has to outlive every label that
// uses it. A function-level static is built on first use and then stays until the program ends.
OwnFontLabelLF& ownFontLabelLook()
{
    static OwnFontLabelLF look;
    return look;
}
} // namespace

void styleEqCaptionLabel (juce::Label& l, const juce::String& text)
{
    l.setLookAndFeel (&ownFontLabelLook());
    l.setText (text, juce::dontSendNotification);
    l.setJustificationType (juce::Justification::centredLeft);
    l.setColour (juce::Label::textColourId, juce::Colour (0xff777777));
    l.setFont (juce::Font (7.0f));
    l.setEditable (false, false, false);
    l.setBorderSize ({});
    // A minimum scale of 1 forbids squeezing the letters sideways, so the 7 px captions keep their
    // normal shape however narrow the label is.
    l.setMinimumHorizontalScale (1.0f);
}

EQBandTypeButton::EQBandTypeButton() : juce::Button ("type") {}

// The hover and pressed flags are ignored, so the button looks the same in each state. The
// half-pixel inset puts the 1 px outline on whole pixels instead of smearing it across two.
void EQBandTypeButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xff1e1e22));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    g.setColour (juce::Colour (0xffbbbbbb));
    drawEqBandTypeIcon (g, type, getLocalBounds().toFloat().reduced (3.0f, 4.0f), 1.2f);
}

void EQBandTypeButton::clicked()
{
    juce::PopupMenu menu;
    // Item ids start at 1 because a popup menu reports 0 when it is dismissed. Type 3, "Low Cut",
    // is therefore item 4.
    for (int t = 0; t < 7; ++t)
        menu.addItem (t + 1, TRANS (typeNames[t]), true, t == type);
    // The menu is asynchronous and can outlast the button. The weak reference turns null if the
    // button is deleted meanwhile, and the choice is then dropped.
    juce::WeakReference<EQBandTypeButton> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [self] (int id)
                        {
                            if (auto* b = self.get())
                                b->chooseType (id);
                        });
}

// Takes a menu id, not a type: id 4 stores type 3. Picking the type that is already set still
// calls onTypeChosen, so the owner sees it as an edit.
void EQBandTypeButton::chooseType (int id)
{
    if (id < 1 || id > 7)
        return;
    type = id - 1;
    repaint();
    if (onTypeChosen)
        onTypeChosen (type);
}

void EQCurveBandRow::setupValueLabel (EQCurveBandParamLabel& l, const juce::String& text)
{
    l.setText (text, juce::dontSendNotification);
    l.setJustificationType (juce::Justification::centredRight);
    l.setColour (juce::Label::backgroundColourId, juce::Colour (0xff1e1e22));
    l.setColour (juce::Label::textColourId, juce::Colour (0xffcccccc));
    l.setColour (juce::Label::outlineColourId, juce::Colour (0xff3a3a3a));
    l.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff1a2a3a));
    l.setFont (juce::Font (7.5f));
    // A single click does not open the editor, a double click does. The last argument makes a loss
    // of focus keep the typed text rather than discard it.
    l.setEditable (false, true, false);
}

void EQCurveBandRow::setupCaptionLabel (juce::Label& l, const juce::String& text, juce::Justification j)
{
    styleEqCaptionLabel (l, text);
    l.setJustificationType (j);
    // Has to follow styleEqCaptionLabel, which clears the border. This gives back one pixel at the
    // left and right.
    l.setBorderSize ({0, 1, 0, 1});
}

void EQCurveBandParamLabel::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && onRightClick)
        onRightClick (e.getScreenPosition());
    else
        juce::Label::mouseDown (e);
}

// Once onWheel is set the event stops here. Without it the base class handles the wheel, which by
// default passes it on to the parent component.
void EQCurveBandParamLabel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (onWheel)
        onWheel (wheel.deltaY);
    else
        juce::Label::mouseWheelMove (e, wheel);
}

juce::TextEditor* EQCurveBandParamLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    if (editorText)
        editor->setText (editorText(), false);
    return editor;
}

void EQDynKnob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && onRightClick)
        onRightClick (e.getScreenPosition());
    else
        juce::Slider::mouseDown (e);
}

// The slider skips this call for values set with dontSendNotification, so setBand can move the
// knobs without bringing up the read-out.
void EQDynKnob::valueChanged()
{
    MappedControlHelpers::showValueReadout (*this, {});
}

EQCurveBandRow::EQCurveBandRow()
    : muteButton (ThemePalette::instance().app.trackButtons.muteOn, "M"),
      dynButton (ThemePalette::instance().accent.primary.darker (0.35f), "DYN"),
      extButton (ThemePalette::instance().accent.primary.darker (0.55f), "EXT")
{
    // Right-clicks on the values open the controller menu of the band's parameter, never change the band.
    auto menuOf = [this] (int param)
    {
        // The control is looked up at the moment of the click, so the menu belongs to whichever
        // band setMappedControls was last given. Before the first such call the entries are null
        // and a right-click does nothing.
        return [this, param] (juce::Point<int> screen)
        {
            if (auto* control = getMappedControl (param))
                control->showContextMenu (screen);
        };
    };
    // The numbers follow the order of the mapped controls, where range (4) comes before ratio (5).
    // On screen the ratio knob stands before the range knob, so the two orders must not be mixed
    // up.
    freqLabel.onRightClick = menuOf (0);
    gainLabel.onRightClick = menuOf (1);
    qLabel.onRightClick = menuOf (2);
    threshold.onRightClick = menuOf (3);
    range.onRightClick = menuOf (4);
    ratio.onRightClick = menuOf (5);
    attack.onRightClick = menuOf (6);
    release.onRightClick = menuOf (7);
    muteButton.setButtonText ("M");
    muteButton.setClickingTogglesState (true);
    muteButton.setTooltip (TRANS ("Mute band"));
    listenButton.setTooltip (TRANS ("Listen to this band"));
    dynButton.setButtonText ("DYN");
    dynButton.setClickingTogglesState (true);
    dynButton.setTooltip (TRANS ("Dynamic EQ"));
    extButton.setButtonText ("EXT");
    extButton.setClickingTogglesState (true);
    setupValueLabel (freqLabel, "1000");
    setupValueLabel (gainLabel, "0.0");
    setupValueLabel (qLabel, "1.00");
    setupCaptionLabel (freqUnit, "Hz");
    setupCaptionLabel (dbCaption, "dB");
    setupCaptionLabel (qCaption, "Q");
    slopeBox.setTooltip (TRANS ("How steeply the band rolls off past its corner frequency."));
    // The item id is the stored slope: id 2 reads "12 dB/oct" and is saved as slope 2, so setBand
    // can select it without any conversion.
    for (int s = 1; s <= 4; ++s)
        slopeBox.addItem (juce::String (s * 6) + " dB/oct", s);
    placementBox.setTooltip (TRANS ("Which part of the stereo image this band works on."));
    const char* placements[] = {"Stereo", "Mid", "Side", "Left", "Right"};
    // Ids are the placement plus one, since a combo box uses id 0 for "nothing selected". setBand
    // adds the same one.
    for (int p = 0; p < 5; ++p)
        placementBox.addItem (TRANS (placements[p]), p + 1);
    // The last two numbers are the default and the value at half travel. For threshold and range
    // the half-travel value is the plain middle of the range, which leaves those knobs linear; the
    // other three are skewed.
    setupDynKnob (threshold, -60, 0, -30, -30, "dB", "Threshold");
    setupDynKnob (ratio, 1, 20, 2, 4, ":1", "Ratio");
    setupDynKnob (range, -24, 24, -6, 0, "dB", "Range");
    setupDynKnob (attack, 0.1, 250, 10, 10, "ms", "Attack");
    setupDynKnob (release, 10, 2000, 180, 180, "ms", "Release");
    setupCaptionLabel (thresholdCaption, "THR", juce::Justification::centred);
    setupCaptionLabel (ratioCaption, "RATIO", juce::Justification::centred);
    setupCaptionLabel (rangeCaption, "RANG", juce::Justification::centred);
    setupCaptionLabel (attackCaption, "ATT", juce::Justification::centred);
    setupCaptionLabel (releaseCaption, "REL", juce::Justification::centred);
    int size = 0;
    if (const auto* data = BinaryData::getBinaryResource ("delete_png", size); data != nullptr && size > 0)
    {
        const auto image = juce::ImageCache::getFromMemory (data, size);
        // One picture serves all three states and only its opacity changes: 0.5 at rest, 0.8 under
        // the mouse, 1.0 while pressed.
        deleteButton.setImages (false, true, true, image, 0.5f, {}, image, 0.8f, {}, image, 1.0f, {});
    }
    deleteButton.setTooltip (TRANS ("Remove this band."));
    // The five knobs are absent from this list because setupDynKnob has already added them.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &muteButton, &listenButton, &typeButton, &freqLabel, &freqUnit, &gainLabel, &dbCaption, &qLabel, &qCaption,
             &slopeBox, &placementBox, &dynButton, &extButton, &thresholdCaption, &ratioCaption, &rangeCaption,
             &attackCaption, &releaseCaption, &deleteButton})
        addAndMakeVisible (c);

    muteButton.onClick = [this]
    {
        // The button shows "muted" while the band stores "enabled", so the value is inverted here
        // and again in setBand.
        band.enabled = !muteButton.getToggleState();
        changed();
    };
    listenButton.onClick = [this]
    {
        // Listening is not stored in the band, so this does not go through changed().
        if (onListenChanged)
            onListenChanged (listenButton.getToggleState());
    };
    typeButton.onTypeChosen = [this] (int t)
    {
        // The type must be stored first, because updateControlsForType reads it from the band.
        band.type = t;
        updateControlsForType();
        changed();
    };
    freqLabel.onTextChange = [this] { typeFrequency (freqLabel.getText()); };
    freqLabel.editorText = [this] { return juce::String (band.freq, band.freq >= 1000.0f ? 1 : 0); };
    freqLabel.onWheel = [this] (float d) { wheelFrequency (d); };
    // Text without a number reads as 0. Here that gives 0 dB; for the Q below it is raised to the
    // lower limit of 0.1.
    gainLabel.onTextChange = [this]
    { typedValue (band.gain, juce::jlimit (-24.0f, 24.0f, gainLabel.getText().getFloatValue())); };
    gainLabel.onWheel = [this] (float d) { wheelGain (d); };
    qLabel.onTextChange = [this]
    { typedValue (band.q, juce::jlimit (0.1f, 10.0f, qLabel.getText().getFloatValue())); };
    qLabel.onWheel = [this] (float d) { wheelQ (d); };
    slopeBox.onChange = [this]
    {
        band.slope = juce::jlimit (1, 4, slopeBox.getSelectedId());
        changed();
    };
    placementBox.onChange = [this]
    {
        band.placement = PanelControlValues::modeFromComboId (placementBox.getSelectedId(), 4);
        changed();
    };
    dynButton.onClick = [this]
    {
        band.dynOn = dynButton.getToggleState();
        updateDynamicControls();
        changed();
    };
    extButton.onClick = [this]
    {
        // The edit is reported before a source is asked for, so the owner already holds the new
        // switch position. Turning the key off asks for nothing, and a right-click asks without
        // touching the switch.
        band.dynExt = extButton.getToggleState();
        updateExtKeyButton();
        changed();
        if (band.dynExt && onChooseSidechainSource)
            onChooseSidechainSource (extButton.getScreenBounds());
    };
    extButton.onRightClick = [this]
    {
        if (onChooseSidechainSource)
            onChooseSidechainSource (extButton.getScreenBounds());
    };
    // Ties a knob to one float field of the band. Capturing the knob by reference is sound because
    // it is a member of this row and itself holds the callback.
    auto knob = [this] (EQDynKnob& k, float EQBandState::*field)
    {
        k.onValueChange = [this, &k, field]
        {
            band.*field = (float) k.getValue();
            changed();
        };
    };
    knob (threshold, &EQBandState::dynThreshold);
    knob (ratio, &EQBandState::dynRatio);
    knob (range, &EQBandState::dynRange);
    knob (attack, &EQBandState::dynAttack);
    knob (release, &EQBandState::dynRelease);
    deleteButton.onClick = [this]
    {
        if (onRemoveBand)
            onRemoveBand();
    };
    // Brings all controls in line with the default band, replacing the sample texts set above.
    setBand (0, band);
}

void EQCurveBandRow::setupDynKnob (EQDynKnob& k, double lo, double hi, double def, double mid, const juce::String& suffix,
                                   const juce::String& name)
{
    addAndMakeVisible (k);
    k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    k.setRange (lo, hi);
    // A skew only makes sense for a midpoint strictly inside the range. For the ratio, 4 lies
    // about 16 % of the way from 1 to 20, and the skew moves it to half travel, leaving more room
    // for low ratios.
    if (mid > lo && mid < hi)
        k.setSkewFactorFromMidPoint (mid);
    // Both a double-click and an alt-click return the knob to its default.
    k.setDoubleClickReturnValue (true, def, juce::ModifierKeys::altModifier);
    k.setTextValueSuffix (suffix);
    k.textFromValueFunction = [] (double v) { return Virodad::formatCompactNumber (v); }; // the slider appends the suffix
    k.setPopupDisplayEnabled (true, true, nullptr, 2000);
    k.setName (name);
    k.setTooltip (TRANS (name));
    k.setValue (def, juce::dontSendNotification);
}

// Edits to the band end here, after the copy has been updated. The listener receives a reference
// to the row's own band, so it must take its copy before calling setBand on this row.
void EQCurveBandRow::changed()
{
    if (onBandChanged)
        onBandChanged (band);
}

// The switch to kilohertz happens at exactly 1000: 999 Hz stays in hertz, while 2500 Hz is
// formatted from 2.5 with the unit "kHz".
void EQCurveBandRow::refreshValueLabels()
{
    const bool k = band.freq >= 1000.0f;
    freqLabel.setText (Virodad::formatCompactNumber (k ? band.freq / 1000.0 : band.freq), juce::dontSendNotification);
    freqUnit.setText (k ? "kHz" : "Hz", juce::dontSendNotification);
    gainLabel.setText (Virodad::formatCompactNumber (band.gain), juce::dontSendNotification);
    qLabel.setText (Virodad::formatCompactNumber (band.q), juce::dontSendNotification);
}

// A dynamics value outside its knob's range is drawn at the nearest end, but the copy keeps the
// number it was given, because the quiet update never writes back. The listen toggle is left
// alone.
void EQCurveBandRow::setBand (int index, const EQBandState& shown)
{
    bandIndex = index;
    band = shown;
    const auto quiet = juce::dontSendNotification;
    muteButton.setToggleState (!band.enabled, quiet);
    typeButton.type = band.type;
    typeButton.repaint();
    refreshValueLabels();
    slopeBox.setSelectedId (band.slope, quiet);
    placementBox.setSelectedId (band.placement + 1, quiet);
    dynButton.setToggleState (band.dynOn, quiet);
    extButton.setToggleState (band.dynExt, quiet);
    threshold.setValue (band.dynThreshold, quiet);
    range.setValue (band.dynRange, quiet);
    ratio.setValue (band.dynRatio, quiet);
    attack.setValue (band.dynAttack, quiet);
    release.setValue (band.dynRelease, quiet);
    updateControlsForType();
    updateDynamicControls();
}

void EQCurveBandRow::setSidechainActive (bool active)
{
    if (sidechainActive == active)
        return;
    sidechainActive = active;
    updateExtKeyButton();
}

void EQCurveBandRow::updateControlsForType()
{
    // A peak shows gain, Q and dynamics; a low cut shows just the slope box in their place. Hiding
    // changes nothing in the band, so dynamics settings reappear when the type goes back to one
    // with gain.
    const bool gain = hasGain (band.type), cut = isCut (band.type);
    gainLabel.setVisible (gain);
    dbCaption.setVisible (gain);
    qLabel.setVisible (!cut);
    qCaption.setVisible (!cut);
    slopeBox.setVisible (cut);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&dynButton, &extButton, &threshold, &ratio, &range,
                                                                      &attack, &release, &thresholdCaption, &ratioCaption,
                                                                      &rangeCaption, &attackCaption, &releaseCaption})
        c->setVisible (gain);
}

void EQCurveBandRow::updateDynamicControls()
{
    // The DYN button is not in the lists below, since it has to stay usable to switch the dynamics
    // on again. Captions take no input and are only faded.
    const bool on = band.dynOn;
    for (juce::Component* c : std::initializer_list<juce::Component*>{&threshold, &ratio, &range, &attack, &release, &extButton})
    {
        c->setEnabled (on);
        c->setAlpha (on ? 1.0f : 0.4f);
    }
    for (juce::Component* c : std::initializer_list<juce::Component*>{&thresholdCaption, &ratioCaption, &rangeCaption,
                                                                      &attackCaption, &releaseCaption})
        c->setAlpha (on ? 1.0f : 0.4f);
    updateExtKeyButton();
}

void EQCurveBandRow::updateExtKeyButton()
{
    const auto& palette = ThemePalette::instance();
    // The warning needs all three conditions: dynamics on, external key on and no active
    // sidechain. That is why changes to any of them lead back to this method.
    if (band.dynOn && band.dynExt && !sidechainActive)
    {
        extButton.onColour = palette.app.meters.warning;
        extButton.setTooltip (TRANS ("No sidechain source picked - this band is keying off its own signal (right-click to choose)"));
    }
    else
    {
        extButton.onColour = palette.accent.primary.darker (0.55f);
        extButton.setTooltip (TRANS ("Detect from sidechain input (right-click: choose source)"));
    }
    extButton.repaint();
}

void EQCurveBandRow::wheelFrequency (float d)
{
    if (d == 0.0f)
        return;
    // Only the sign of the wheel counts, and the step is a ratio: 1000 Hz goes to 1020 or 980. At
    // 20 or 20000 the clamped result equals the old value and no edit is reported.
    const float next = juce::jlimit (20.0f, 20000.0f, band.freq * (d > 0.0f ? 1.02f : 0.98f));
    if (next == band.freq)
        return;
    band.freq = next;
    refreshValueLabels();
    changed();
}

void EQCurveBandRow::wheelGain (float d)
{
    if (d == 0.0f)
        return;
    // Each wheel event moves half a decibel, however far the wheel turned. From 23.8 dB an upward
    // step ends at the 24 dB limit.
    const float next = juce::jlimit (-24.0f, 24.0f, band.gain + (d > 0.0f ? 0.5f : -0.5f));
    if (next == band.gain)
        return;
    band.gain = next;
    refreshValueLabels();
    changed();
}

void EQCurveBandRow::wheelQ (float d)
{
    if (d == 0.0f)
        return;
    // Unlike frequency and gain, the step grows with the wheel movement: a delta of 0.5 takes a Q
    // of 1.0 to 1.05.
    const float next = juce::jlimit (0.1f, 10.0f, band.q + 0.1f * d);
    if (next == band.q)
        return;
    band.q = next;
    refreshValueLabels();
    changed();
}

void EQCurveBandRow::typeFrequency (const juce::String& text)
{
    // The text is read as plain hertz and clamped, so "30000" becomes 20000.
    typedValue (band.freq, juce::jlimit (20.0f, 20000.0f, text.getFloatValue()));
}

// The field must belong to the row's band, because changed() sends the band as a whole. Typing 30
// while the gain is already 24 clamps back to 24: the label is rewritten but no edit is reported.
void EQCurveBandRow::typedValue (float& field, float value)
{
    // The label shows the value in its own form again; an unchanged value is no edit.
    const bool differs = value != field;
    field = value;
    refreshValueLabels();
    if (differs)
        changed();
}

void EQCurveBandRow::resized()
{
    auto area = getLocalBounds();
    // Places the next control from the left. Widths are capped at what remains, so in a narrow row
    // the controls on the right shrink to nothing instead of overlapping. At full size the row
    // uses 560 px.
    auto place = [&area] (juce::Component& c, int w, int h, int gapBefore)
    {
        area.removeFromLeft (juce::jmin (gapBefore, area.getWidth()));
        auto slot = area.removeFromLeft (juce::jmin (w, area.getWidth()));
        c.setBounds (slot.withSizeKeepingCentre (slot.getWidth(), juce::jmin (h, slot.getHeight())));
    };
    // Reserved before anything else, so the delete button keeps its place when the row gets
    // narrow.
    auto del = area.removeFromRight (juce::jmin (16, area.getWidth()));
    deleteButton.setBounds (del.withSizeKeepingCentre (del.getWidth(), 16).translated (0, 5));
    area.removeFromRight (juce::jmin (1, area.getWidth()));
    place (muteButton, 20, 18, 0);
    place (listenButton, 20, 18, 2);
    place (typeButton, 26, 20, 2);
    place (freqLabel, 38, 20, 2);
    place (freqUnit, 20, 20, 3);
    place (gainLabel, 32, 20, 2);
    place (dbCaption, 13, 20, 3);
    place (qLabel, 30, 20, 2);
    place (qCaption, 9, 20, 3);
    // Covers the space from the gain value to the Q caption, 92 px at full size, which cut types
    // leave free. It needs the bounds set just above.
    slopeBox.setBounds (gainLabel.getBounds().getUnion (qCaption.getBounds()));
    place (placementBox, 78, 20, 3);
    place (dynButton, 30, 18, 6);
    place (extButton, 26, 18, 3);
    area.removeFromLeft (juce::jmin (1, area.getWidth()));
    struct Column
    {
        EQDynKnob* knob;
        juce::Label* caption;
        int width;
    };
    for (const auto& c : {Column{&threshold, &thresholdCaption, 30}, Column{&ratio, &ratioCaption, 34},
                          Column{&range, &rangeCaption, 34}, Column{&attack, &attackCaption, 28},
                          Column{&release, &releaseCaption, 28}})
    {
        auto column = area.removeFromLeft (juce::jmin (c.width, area.getWidth()));
        c.caption->setBounds (column.removeFromTop (juce::jmin (10, column.getHeight())));
        // The knob is the largest square that fits below the caption. In a row 34 px high, 24 px
        // remain under the 10 px caption, so the threshold knob is 24 px wide, centred in its 30
        // px column.
        const int side = juce::jmin (column.getWidth(), column.getHeight());
        c.knob->setBounds (juce::Rectangle<int> (side, side).withCentre (column.getCentre()));
        area.removeFromLeft (juce::jmin (3, area.getWidth()));
    }
}
