/*
 * Shows one band's values and turns clicks, drags, wheel moves and typed text into edits of a
 * local copy. An edit changes that copy first and then goes out whole through changed(); the owner
 * may answer with setBand and corrected values, which refreshes the widgets silently so that no
 * loop starts. Listen, remove and the sidechain source request leave the copy alone and use their
 * own callbacks. Metering and sidechain status arrive separately, and layout hands out width from
 * left to right until it runs out.
 */
#include "effecteditors/MultibandBandStrip.h"

#include "effecteditors/EQGraphDrawing.h"
#include "effecteditors/MultibandBandMappedControl.h"
#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"
#include "widgets/KnobValueText.h"

#include <cmath>

namespace
{
// A third of an octave as a frequency ratio, about 1.26.
const float third = std::pow (2.0f, 1.0f / 3.0f);

void setupEdgeLabel (EQCurveBandParamLabel& l, const juce::String& tip)
{
    EQCurveBandRow::setupValueLabel (l, "100");
    l.setBorderSize ({});
    l.setTooltip (tip);
}
} // namespace

// Typing "2.5 kHz" gives 2500. Text without a leading number reads as 0, which setEdgeValue then
// clamps into range.
float MultibandBandStrip::parseEdgeText (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    float x = t.getFloatValue();
    if (t.endsWith ("k") || t.endsWith ("khz"))
        x *= 1000.0f;
    return x;
}

MultibandBandStrip::MultibandBandStrip()
    : muteButton (ThemePalette::instance().app.trackButtons.muteOn, "M"),
      extButton (ThemePalette::instance().accent.primary.darker (0.55f), "EXT")
{
    muteButton.setButtonText ("M");
    muteButton.setClickingTogglesState (true);
    muteButton.setTooltip ("Mute band");
    listenButton.setTooltip ("Listen to this band");
    extButton.setClickingTogglesState (true);
    for (auto* c : std::initializer_list<juce::Component*>{&muteButton, &listenButton, &extButton, &lowEdge, &highEdge, &lowUnit,
                                                           &highUnit, &lowCaption, &highCaption, &removeButton})
        addAndMakeVisible (c);
    setupEdgeLabel (lowEdge, "Low edge of the band");
    setupEdgeLabel (highEdge, "High edge of the band");
    styleEqCaptionLabel (lowUnit, "Hz");
    styleEqCaptionLabel (highUnit, "Hz");
    for (auto [caption, text] : {std::pair<juce::Label*, const char*>{&lowCaption, "LOW"}, {&highCaption, "HIGH"}})
    {
        styleEqCaptionLabel (*caption, text);
        caption->setJustificationType (juce::Justification::centred);
    }
    for (auto* l : {&lowUnit, &highUnit, &lowCaption, &highCaption})
        l->setInterceptsMouseClicks (false, false);

    setupKnob (MultibandParam::threshold, -20, "dB", "THR", "Threshold - the level in this band where reduction begins.");
    setupKnob (MultibandParam::ratio, 4, ":1", "RATIO", "Ratio - how hard the band is reduced above the threshold.");
    setupKnob (MultibandParam::knee, 6, "dB", "KNEE", "Knee - how gradually the reduction sets in around the threshold.");
    setupKnob (MultibandParam::attack, 10, "ms", "ATT", "Attack - how fast the band reacts to a level rise.");
    setupKnob (MultibandParam::release, 150, "ms", "REL", "Release - how fast the band recovers after the level drops.");
    setupKnob (MultibandParam::range, -12, "dB", "RANG", "Range - the most reduction this band may ever apply.");
    setupKnob (MultibandParam::makeup, 0, "dB", "MAKEUP", "Makeup - gain added to this band after compression.");
    setupKnob (MultibandParam::link, 0.5, "%", "LINK", "Stereo link - how much the louder channel drives both channels' reduction.");

    int size = 0;
    // Without the image resource the remove button keeps its callback and tooltip but has no
    // picture.
    if (const auto* data = BinaryData::getBinaryResource ("delete_png", size); data != nullptr && size > 0)
    {
        const auto image = juce::ImageCache::getFromMemory (data, size);
        removeButton.setImages (false, true, true, image, 0.5f, {}, image, 0.8f, {}, image, 1.0f, {});
    }
    removeButton.setTooltip ("Remove this band.");

    for (auto [label, edge] : {std::pair<EQCurveBandParamLabel*, MultibandParam>{&lowEdge, MultibandParam::low}, {&highEdge, MultibandParam::high}})
    {
        // The label shows 2000 scaled to kHz, with the unit in a separate label, so the editor
        // opens on the full number of hertz. Opened on a bare 2, it would be parsed back as 2 Hz.
        label->editorText = [this, edge] {
            const float v = edge == MultibandParam::low ? band.low : band.high;
            return juce::String (v, v >= 1000.0f ? 1 : 0);
        };
        // setEdgeValue replaces the typed text with the clamped value before the edit is reported.
        label->onTextChange = [this, label, edge] {
            setEdgeValue (edge, parseEdgeText (label->getText()));
            changed();
        };
        label->onWheel = [this, edge] (float delta) { wheelEdge (edge, delta); };
        label->onRightClick = [this, edge] (juce::Point<int> at) { showContextMenu ((int) edge, at); };
    }
    muteButton.onClick = [this] {
        // The button is lit while the band is muted, the reverse of the stored enabled flag.
        band.enabled = !muteButton.getToggleState();
        updateMuteLook();
        changed();
    };
    listenButton.onClick = [this] {
        if (onListenChanged)
            onListenChanged (listenButton.getToggleState());
    };
    extButton.onClick = [this] {
        // The flag is stored and reported before the source menu is requested, so the owner
        // already has the keyed band when the menu opens.
        band.ext = extButton.getToggleState();
        updateExtLook();
        changed();
        // Switching a key on always offers the source menu.
        if (band.ext && onSidechainSourceRequested)
            onSidechainSourceRequested (extButton.getScreenBounds());
    };
    extButton.onRightClick = [this] {
        if (onSidechainSourceRequested)
            onSidechainSourceRequested (extButton.getScreenBounds());
    };
    removeButton.onClick = [this] {
        if (onRemove)
            onRemove();
    };
    // Gives every widget a value before the owner supplies a band; setBand reports nothing, so the
    // callbacks may still be unset.
    setBand (0, band);
}

// Ties one knob to its parameter: range and default come from the parameter table, while mid is
// the value wanted at the middle of the travel. The value callback keeps a reference to the knob,
// which stays valid because the knobs sit in a fixed array inside the strip.
void MultibandBandStrip::setupKnob (MultibandParam p, double mid, const juce::String& suffix, const juce::String& caption,
                                    const juce::String& tip)
{
    const auto& inf = MultibandParams::info ((int) p);
    auto& k = knob (p);
    addAndMakeVisible (k);
    // Modulators reach the band through the graph's band controls, so the graph shows the moved value.
    k.notModulatable = true;
    k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    k.setRange (inf.minimum, inf.maximum);
    // JUCE raises the proportion to the skew factor, so this solves proportion^skew = 0.5 for mid.
    // On a range of 0 to 100 with mid 10 it gives log 0.5 / log 0.1, about 0.30. A mid on a limit
    // would lead to log 0 or a division by zero, so such a knob stays linear.
    if (mid > inf.minimum && mid < inf.maximum)
        k.setSkewFactor (std::log (0.5) / std::log ((mid - inf.minimum) / (inf.maximum - inf.minimum)));
    // Alt-click resets the knob as a double-click does.
    k.setDoubleClickReturnValue (true, inf.defaultValue, juce::ModifierKeys::altModifier);
    k.setTextValueSuffix (suffix);
    // The slider appends the suffix itself.
    if (p == MultibandParam::link)
        k.textFromValueFunction = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)); };
    else
        k.textFromValueFunction = [] (double v) { return Virodad::formatCompactNumber (v); };
    k.setPopupDisplayEnabled (true, true, nullptr, 2000);
    k.setName (caption);
    k.setTooltip (tip);
    // Set silently and before onValueChange is assigned, so building the strip does not count as
    // an edit.
    k.setValue (inf.defaultValue, juce::dontSendNotification);
    k.onValueChange = [this, p, &k] {
        MultibandParams::set (band, (int) p, (float) k.getValue());
        changed();
    };
    k.onSecondaryClick = [this, p] (juce::Point<int> at) { showContextMenu ((int) p, at); };
    auto& c = knobCaption (p);
    addAndMakeVisible (c);
    styleEqCaptionLabel (c, caption);
    c.setJustificationType (juce::Justification::centred);
    c.setInterceptsMouseClicks (false, false);
}

// The strip does not own these controls. The owner has to keep them alive while they are set and
// pass a new set when another band is shown, or the context menus would act on the previous band.
void MultibandBandStrip::setParamControls (const std::array<MultibandBandMappedControl*, MultibandParams::count>& controls)
{
    paramControls = controls;
}

void MultibandBandStrip::showContextMenu (int param, juce::Point<int> screen)
{
    if (auto* control = paramControls[(size_t) param])
        control->showContextMenu (screen);
}

// The copy is assigned first because showEdge and the look updates read from it. Every widget is
// set without notification: a notifying knob would call changed() and send the band straight back
// to the owner that supplied it.
void MultibandBandStrip::setBand (int index, const MultibandBandState& b)
{
    bandIndex = index;
    band = b;
    muteButton.setToggleState (!band.enabled, juce::dontSendNotification);
    extButton.setToggleState (band.ext, juce::dontSendNotification);
    showEdge (MultibandParam::low);
    showEdge (MultibandParam::high);
    for (int p = firstKnobParam; p < MultibandParams::count; ++p)
        knobs[(size_t) (p - firstKnobParam)].setValue (MultibandParams::get (band, p), juce::dontSendNotification);
    // The knobs carry the shown band's parameter ids, so automation reaches the same names.
    for (int p = firstKnobParam; p < MultibandParams::count; ++p)
        knobs[(size_t) (p - firstKnobParam)].parameterId = "band" + juce::String (index + 1) + MultibandParams::info (p).modulationName;
    updateMuteLook();
    updateExtLook();
    repaint();
}

// The edge not being edited stays put and limits the other: with high at 1000, a low of 900
// becomes about 794. A value that is not finite is replaced by the minimum first, since clamping
// does not remove a NaN.
void MultibandBandStrip::setEdgeValue (MultibandParam edge, float x)
{
    const auto& inf = MultibandParams::info ((int) edge);
    x = std::isfinite (x) ? juce::jlimit (inf.minimum, inf.maximum, x) : inf.minimum;
    if (edge == MultibandParam::low)
        x = juce::jlimit (20.0f, 20000.0f, juce::jmin (x, band.high / third));
    else
        x = juce::jlimit (20.0f, 20000.0f, juce::jmax (x, band.low * third));
    // Clamped to the table's range once more, because keeping the distance may have moved the
    // value after the first clamp.
    MultibandParams::set (band, (int) edge, juce::jlimit (inf.minimum, inf.maximum, x));
    showEdge (edge);
}

// Only the sign of delta counts: each wheel event moves the edge by 2 percent, so 1000 goes to
// 1020 or 980. Comparing with the old value afterwards keeps a wheel move against a limit from
// being reported as an edit.
void MultibandBandStrip::wheelEdge (MultibandParam edge, float delta)
{
    if (delta == 0.0f)
        return;
    const float v = MultibandParams::get (band, (int) edge);
    setEdgeValue (edge, v + v * 0.02f * (delta > 0.0f ? 1.0f : -1.0f));
    if (MultibandParams::get (band, (int) edge) != v)
        changed();
}

// Number and unit switch together at 1000: 2500 is formatted as 2.5 beside kHz, while 999 stays in
// Hz.
void MultibandBandStrip::showEdge (MultibandParam edge)
{
    const float v = MultibandParams::get (band, (int) edge);
    auto& value = edge == MultibandParam::low ? lowEdge : highEdge;
    auto& unit = edge == MultibandParam::low ? lowUnit : highUnit;
    value.setText (Virodad::formatCompactNumber (v >= 1000.0f ? v / 1000.0f : v), juce::dontSendNotification);
    unit.setText (v >= 1000.0f ? "kHz" : "Hz", juce::dontSendNotification);
}

// The callback gets a reference to the strip's own copy. If it calls setBand before returning,
// that copy is overwritten, so a listener must take what it needs first, and code after changed()
// sees the corrected band.
void MultibandBandStrip::changed()
{
    if (onBandChanged)
        onBandChanged (band);
}

void MultibandBandStrip::setSidechainActive (bool active)
{
    sidechainActive = active;
    updateExtLook();
}

void MultibandBandStrip::setGainReduction (float db)
{
    // Only the reading is repainted, since nothing else in the strip depends on it.
    gainReductionDb = db;
    repaint (gainReductionArea);
}

juce::String MultibandBandStrip::getGainReductionText() const
{
    return gainReductionDb > 0.05f ? "-" + juce::String (gainReductionDb, 1) + " dB" : juce::String ("0.0 dB");
}

void MultibandBandStrip::updateMuteLook()
{
    // A muted band dims its knobs and their captions, not the edges or buttons.
    const float alpha = band.enabled ? 1.0f : 0.45f;
    for (size_t i = 0; i < (size_t) numKnobs; ++i)
    {
        knobs[i].setAlpha (alpha);
        captions[i].setAlpha (alpha);
    }
}

// The warning look needs both conditions: the band asks for an external key and no sidechain is
// active. It therefore has to be refreshed when either one changes.
void MultibandBandStrip::updateExtLook()
{
    const bool unkeyed = band.ext && !sidechainActive;
    const auto& p = ThemePalette::instance();
    extButton.onColour = unkeyed ? p.app.meters.warning : p.accent.primary.darker (0.55f);
    extButton.setTooltip (unkeyed ? "No sidechain source picked - this band is keying off its own signal (right-click to choose)"
                                  : "Detect from sidechain input (right-click: choose source)");
    extButton.repaint();
}

void MultibandBandStrip::paint (juce::Graphics& g)
{
    const auto c = eqBandColour (bandIndex).withAlpha (band.enabled ? 1.0f : 0.5f);
    g.setColour (c);
    g.fillRoundedRectangle (badgeArea.toFloat(), 3.0f);
    g.setColour (juce::Colours::black.withAlpha (c.getFloatAlpha()));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (juce::String (bandIndex + 1), badgeArea, juce::Justification::centred, false);
    g.setFont (juce::Font (9.0f));
    g.setColour (gainReductionDb > 0.05f ? eqBandColour (bandIndex).brighter (0.4f) : juce::Colour (0xff777777));
    g.drawText (getGainReductionText(), gainReductionArea, juce::Justification::centred, false);
}

// Places the controls in one row by moving two cursors towards each other. The top 10 px hold the
// captions and the gain reduction reading, and the controls are centred in the height below.
void MultibandBandStrip::resized()
{
    const int x0 = 0, y = 0, h = getHeight();
    int left = x0, right = getWidth();
    // Every take is limited to what is left.
    auto take = [&] (int width) {
        // When the width runs out w becomes 0, so later controls shrink to nothing instead of
        // running under the remove button.
        const int w = juce::jlimit (0, juce::jmax (0, right - left), width);
        const int at = left;
        left += w;
        return std::pair<int, int>{at, w};
    };
    {
        // The remove button is placed first, from the right, so it keeps its 16 px in a strip too
        // narrow for the knobs.
        const int w = juce::jmin (16, juce::jmax (0, right - left));
        right -= w;
        // At a height of 34 the offset is 10 + (34 - 26) / 2 = 14, which puts the 16 px button at
        // 14 to 30.
        removeButton.setBounds (right, y + 10 + (h - 26) / 2, w, 16);
        right -= juce::jmin (2, juce::jmax (0, right - left));
    }
    {
        auto [at, w] = take (40);
        gainReductionArea = {at, y, w, 10};
        badgeArea = juce::Rectangle<int> (at, y + 10 + (h - 24) / 2, w, 14).withSizeKeepingCentre (juce::jmin (w, 20), 14);
    }
    auto button = [&] (juce::Component& c, int width) {
        auto [at, w] = take (width);
        c.setBounds (at, y + 10 + (h - 28) / 2, w, 18);
    };
    take (6);
    button (muteButton, 20);
    take (2);
    button (listenButton, 20);
    take (2);
    button (extButton, 26);
    take (6);
    for (auto [caption, edge, unit] : {std::tuple<juce::Label*, juce::Label*, juce::Label*>{&lowCaption, &lowEdge, &lowUnit},
                                       {&highCaption, &highEdge, &highUnit}})
    {
        auto [at, w] = take (40);
        caption->setBounds (at, y, w, 10);
        edge->setBounds (at, y + 10 + (h - 30) / 2, w, 20);
        take (3);
        auto [ua, uw] = take (24);
        unit->setBounds (ua, y + 10 + (h - 30) / 2, uw, 20);
        take (4);
    }
    take (2); // 6 after the HIGH column in all
    // In parameter order from threshold on. With all gaps, everything taken from the left adds up
    // to 566 px, and the remove button needs 18 more.
    const int widths[numKnobs] = {34, 36, 34, 30, 30, 36, 42, 34};
    for (int i = 0; i < numKnobs; ++i)
    {
        auto [at, w] = take (widths[i]);
        captions[(size_t) i].setBounds (at, y, w, 10);
        // The knob is a square limited by its column and by the height under the caption: 24 px in
        // a strip 34 high.
        const int s = juce::jmax (0, juce::jmin (h - 10, w));
        knobs[(size_t) i].setBounds (at + (w - s) / 2, y + 10 + (h - 10 - s) / 2, s, s);
        take (3);
    }
}
