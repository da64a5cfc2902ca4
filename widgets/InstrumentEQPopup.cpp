/*
 * Shows and edits a five-band equaliser: a high-pass, three peaking bands and a low-pass, with a
 * response graph above a table of values. The bands array is the one state behind it all; handle
 * drags, graph drags, the wheel, the band menu and mapped controllers write into it, call onChange
 * and repaint. getGraphArea and bandPoint turn band values into pixels, and the drag code applies
 * the inverse, so both directions must use the same scales. Transparent handle components lie over
 * the painted markers and have to be placed again whenever a frequency, a gain or the size
 * changes.
 */
#include "widgets/InstrumentEQPopup.h"

#include "effects/dsp/Biquad.h"
#include "effects/dsp/CrossoverFilterKernel.h"
#include "effects/dsp/PeakingEq.h"
#include "theme/ThemedDrawing.h"
#include "widgets/ThemedButtons.h"

#include <cmath>

namespace
{
// The frequency scale is logarithmic over a ratio of 1000, and that ratio appears as a literal
// wherever pixels or normalised values are converted. Change the limits and those literals
// together, including the 19980 in the relative change.
constexpr float minFrequency = 20.0f, maxFrequency = 20000.0f;
// The conversions below write this range out as an offset of 18 and a span of 36. Being symmetric,
// it puts 0 dB at half the graph's height.
constexpr float minGain = -18.0f, maxGain = 18.0f;
constexpr float minQ = 0.1f, maxQ = 10.0f;
// The drawn curve assumes this rate. Half of it is 22050 Hz, so the 20 kHz end of the scale still
// lies below the Nyquist limit.
constexpr double curveSampleRate = 44100.0;

// Indexed by band number, as are the marker labels and the names in the hover text, so all of them
// depend on the band order set in flatBands.
const char* const tableTitles[] = {"HP", "Low", "Mid", "High", "LP"};
const char* const markerLabels[] = {"HP", "1", "2", "3", "LP"};

float clampQ (float q) { return juce::jlimit (minQ, maxQ, q); }

// The band's second-order response at a frequency, as the curve shows it.
float bandMagnitude (const InstrumentEQPopup::Band& band, float frequency)
{
    BiquadCoefficients c;
    if (band.kind == 1)
    {
        const auto p = makePeakingEqCoefficients (curveSampleRate, band.frequency, juce::jmax (-100.0f, band.gain), band.q);
        c = {p[0], p[1], p[2], p[3], p[4]};
    }
    else
    {
        StereoBiquad f;
        if (band.kind == 0)
            CookbookDesign::designHighPass (f, curveSampleRate, band.frequency, band.q);
        else
            CookbookDesign::designLowPass (f, curveSampleRate, band.frequency, band.q);
        c = {f.b0, f.b1, f.b2, f.a1, f.a2};
    }
    return biquadMagnitudeAt (c, frequency, curveSampleRate);
}

juce::String frequencyText (float hz)
{
    // Below 1000 the fraction is cut off, not rounded: 440.7 shows as "440 Hz", while 4000 shows
    // as "4.0 kHz".
    return hz >= 1000.0f ? juce::String (hz / 1000.0f, 1) + " kHz" : juce::String ((int) hz) + " Hz";
}
} // namespace

//==============================================================================
class InstrumentEQPopup::EQHandle final : public juce::Component
{
public:
    EQHandle (InstrumentEQPopup& p, int i) : popup (p), band (i)
    {
        setName ("EqHandle" + juce::String (i));
        setComponentID ("eqHandle" + juce::String (i));
        setSize (handleSize, handleSize);
    }

    void mouseEnter (const juce::MouseEvent&) override { popup.setHovered (band); }
    void mouseExit (const juce::MouseEvent&) override
    {
        // Clears the hover only if it still belongs to this band, so a neighbour that has already
        // taken it over keeps it.
        if (popup.hoveredBand == band)
            popup.setHovered (-1);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
        {
            // The menu answers later, when the pop-up and its handles may be gone. The safe
            // pointer turns null then and the result is dropped.
            juce::Component::SafePointer<EQHandle> safe (this);
            const auto screen = getScreenBounds();
            popup.makeBandMenu (band).showMenuAsync (
                juce::PopupMenu::Options().withTargetScreenArea ({screen.getCentreX(), screen.getY(), 1, 1}),
                [safe] (int result)
                {
                    if (safe != nullptr)
                        safe->popup.applyBandMenuResult (safe->band, result);
                });
            return;
        }
        popup.draggedBand = band;
        // Pressing already moves the band to the pointer, without waiting for a drag. The position
        // is taken relative to the pop-up because the handle itself moves during the gesture,
        // which would shift its local coordinates.
        popup.moveBandTo (band, e.getEventRelativeTo (&popup).position);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (popup.draggedBand == band && !e.mods.isPopupMenu())
            popup.moveBandTo (band, e.getEventRelativeTo (&popup).position);
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        // Ends the drag only if this band owns it; a right-click press never set it.
        if (popup.draggedBand == band)
            popup.draggedBand = -1;
    }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        // Falls back to the horizontal delta, so sideways scrolling over a handle changes Q as
        // well.
        const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
        if (delta != 0.0f)
            popup.addWheelToQ (band, delta);
    }

    void paint (juce::Graphics&) override {} // the pop-up draws the marker under it

private:
    InstrumentEQPopup& popup;
    const int band;
};

//==============================================================================
class InstrumentEQPopup::EQBandMappedControl final : public MappedControlHelpers::KeyboardMappedControl
{
public:
    EQBandMappedControl (InstrumentEQPopup& p, int param, int band) : popup (p), parameter (param)
    {
        // The parameter number selects the name here and the row in mapped: 0 is frequency, 1 is
        // gain and 2 is Q. The id built from it should stay stable, as it names the target of a
        // link.
        static const char* const names[] = {"freq", "gain", "q"};
        setControllerTargetId ("instrumenteq/band" + juce::String (band) + "/" + names[param]);
        getBand = [this, band] { return popup.bands[(size_t) band]; };
        setBand = [this, band] (const Band& b) { popup.writeBand (band, b); };
        handleIndex = band;
    }

    // Looks the handle up on each call instead of keeping a pointer, so the result is null once
    // the handle has been destroyed.
    juce::Component* getComponent() override { return popup.getHandle (handleIndex); }

    void applyRelativeChange (double amount, bool isPercent) override
    {
        if (!getBand || !setBand)
            return;
        auto b = getBand();
        const auto d = (float) amount;
        // A percentage counts as a share of the linear range: 10 adds 1998 Hz, 3.6 dB or 0.99 Q.
        // Other amounts are added in the parameter's own unit. The result is limited either way.
        if (parameter == 0)
            b.frequency = juce::jlimit (minFrequency, maxFrequency, b.frequency + (isPercent ? d * 0.01f * 19980.0f : d));
        else if (parameter == 1)
            b.gain = juce::jlimit (minGain, maxGain, b.gain + (isPercent ? d * 0.01f * 36.0f : d));
        else
            b.q = clampQ (b.q + (isPercent ? d * 0.01f * 9.9f : d));
        setBand (b);
    }

    void setValueFromMapping (double value, double normalised, bool useNormalised) override
    {
        if (!getBand || !setBand)
            return;
        auto b = getBand();
        const auto n = (float) normalised, v = (float) value;
        // Normalised input runs 0..1 and follows the graph's log scale for frequency: 0.5 gives
        // about 632 Hz, and also 0 dB or a Q of 5.05 for the others. This path adds no limit of
        // its own, so the caller has to keep to 0..1; plain values are limited.
        if (parameter == 0)
            b.frequency = useNormalised ? 20.0f * std::pow (1000.0f, n) : juce::jlimit (minFrequency, maxFrequency, v);
        else if (parameter == 1)
            b.gain = useNormalised ? n * 36.0f - 18.0f : juce::jlimit (minGain, maxGain, v);
        else
            b.q = useNormalised ? n * 9.9f + 0.1f : clampQ (v);
        setBand (b);
    }

    void openLinkDialog() { openControllerLinkDialog(); }

    std::function<Band()> getBand;
    std::function<void (const Band&)> setBand;

private:
    InstrumentEQPopup& popup;
    const int parameter;
    int handleIndex = 0;
};

//==============================================================================
class InstrumentEQPopup::CallOutLF final : public juce::LookAndFeel_V4
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&) override
    {
        g.setColour (juce::Colour (0xff101010));
        g.fillPath (path);
        g.setColour (juce::Colour (0xff2d2d2d));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
};

juce::LookAndFeel& InstrumentEQPopup::getCallOutLookAndFeel()
{
    // One shared object, built on the first call and kept until the program ends, so a call-out
    // box can refer to it without owning it.
    static CallOutLF look;
    return look;
}

juce::Colour InstrumentEQPopup::bandColour (int band)
{
    static const juce::uint32 colours[] = {0xff00e5ff, 0xff39ff14, 0xffff2ecc, 0xffff9500, 0xffffe816};
    // The double remainder maps negative numbers into the table too, since % keeps the sign in
    // C++: -1 gives 4, and 5 gives 0.
    return juce::Colour (colours[((band % 5) + 5) % 5]).withSaturation (0.55f);
}

//==============================================================================
InstrumentEQPopup::Bands InstrumentEQPopup::flatBands()
{
    // Each row holds kind, frequency, gain and Q. The order is fixed: index 0 is the high-pass, 1
    // to 3 are the peaking bands and 4 is the low-pass. The cut filters rest at the ends of the
    // scale, and a peaking band at 0 dB has no effect.
    return {{{0, 20.0f, 0.0f, 0.707f},
             {1, 200.0f, 0.0f, 0.707f},
             {1, 1000.0f, 0.0f, 0.707f},
             {1, 4000.0f, 0.0f, 0.707f},
             {2, 20000.0f, 0.0f, 0.707f}}};
}

InstrumentEQPopup::InstrumentEQPopup() : UiClockedTimer (this, ownerBound)
{
    resetButton.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
    resetButton.setTooltip ("Reset every band to flat.");
    resetButton.onClick = [this]
    {
        bands = flatBands();
        placeHandles();
        repaint();
        if (onChange)
            onChange();
    };
    addAndMakeVisible (resetButton);
    // Handles come before setSize, because that call leads to resized, which places the handles
    // that exist by then.
    for (int i = 0; i < 5; ++i)
    {
        handles[(size_t) i] = std::make_unique<EQHandle> (*this, i);
        addAndMakeVisible (*handles[(size_t) i]);
    }
    // Builds 15 controls, one per parameter and band. The cut filters get a gain control too,
    // although their menu offers no link for it.
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 5; ++i)
            mapped[(size_t) p][(size_t) i] = std::make_unique<EQBandMappedControl> (*this, p, i);
    setSize (popupWidth, popupHeight);
    // Started last, so that a tick finds the handles and controls in place.
    startTimerHz (30);
}

InstrumentEQPopup::~InstrumentEQPopup()
{
    // The timer stops first so that no tick runs during teardown. The mapped controls go before
    // the handles because they return those handles as their component.
    stopTimer();
    for (auto& row : mapped)
        for (auto& control : row)
            control.reset();
    for (auto& handle : handles)
        handle.reset();
    // Detaches the shared look before the button is destroyed as a member.
    resetButton.setLookAndFeel (nullptr);
}

// Does not call onChange: the values come from the owner, and reporting them back could start a
// loop.
void InstrumentEQPopup::setBands (const Bands& newBands)
{
    bands = newBands;
    placeHandles();
    repaint();
}

juce::Component* InstrumentEQPopup::getHandle (int band) const
{
    return band >= 0 && band < 5 ? handles[(size_t) band].get() : nullptr;
}

MappedControlHelpers::KeyboardMappedControl* InstrumentEQPopup::getMappedControl (int parameter, int band) const
{
    // Out-of-range numbers give null, so callers can pass unchecked indices but must test the
    // result.
    return parameter >= 0 && parameter < 3 && band >= 0 && band < 5 ? mapped[(size_t) parameter][(size_t) band].get()
                                                                     : nullptr;
}

//==============================================================================
juce::Rectangle<int> InstrumentEQPopup::getPlotArea() const
{
    const auto b = getLocalBounds();
    const int w = b.getWidth(), h = b.getHeight();
    // Each strip takes at most what is left, so a very small pop-up yields an empty plot and not a
    // negative size. At 400 x 300 the plot is 392 x 198.
    const int header = juce::jmin (h, 24);
    const int table = juce::jmin (h - header, 70);
    return {b.getX() + 4, b.getY() + header + 4, juce::jmax (w - 8, 0), juce::jmax (h - header - table - 8, 0)};
}

juce::Rectangle<float> InstrumentEQPopup::getGraphArea() const
{
    const auto plot = getPlotArea();
    // Leaves 19 pixels on the left for the decibel labels and 14 at the bottom for the frequency
    // labels. A plot of 392 x 198 gives a graph of 373 x 184.
    const int m = juce::jmin (plot.getWidth(), 19);
    const int usable = plot.getHeight() - juce::jmin (plot.getHeight(), 14);
    return {(float) (plot.getX() + m), (float) plot.getY(), (float) (plot.getWidth() - m), (float) usable};
}

juce::Point<float> InstrumentEQPopup::bandPoint (int band) const
{
    const auto graph = getGraphArea();
    const auto& b = bands[(size_t) band];
    // Position is the logarithm of the frequency over three decades: 200 Hz lies a third of the
    // way across. The frequency must be above zero.
    const float x = graph.getX() + std::log (b.frequency / minFrequency) / std::log (1000.0f) * graph.getWidth();
    const float H = graph.getHeight();
    // Peaking bands sit at their gain, with 0 dB at half height. The cut filters have no gain and
    // stay at 15/36 of the height, the -3 dB level, so they only move sideways.
    const float y = b.kind == 1 ? graph.getY() + H - (b.gain + 18.0f) / 36.0f * H : graph.getY() + H - H * 15.0f / 36.0f;
    return {x, y};
}

int InstrumentEQPopup::hitTestBand (juce::Point<int> p) const
{
    // Tests whole-pixel distances below 15. Where markers overlap, the lowest band number wins.
    for (int i = 0; i < 5; ++i)
    {
        const auto point = bandPoint (i);
        const auto dx = (double) (p.x - (int) point.x), dy = (double) (p.y - (int) point.y);
        if ((int) std::sqrt (dx * dx + dy * dy) < 15)
            return i;
    }
    return -1;
}

void InstrumentEQPopup::moveBandTo (int band, juce::Point<float> p)
{
    if (band < 0 || band >= 5)
        return;
    const auto graph = getGraphArea();
    auto& b = bands[(size_t) band];
    if (graph.getWidth() > 0.0f)
        b.frequency = juce::jlimit (minFrequency, maxFrequency,
                                    20.0f * std::pow (1000.0f, (p.x - graph.getX()) / graph.getWidth()));
    if (b.kind == 1 && graph.getHeight() > 0.0f)
        b.gain = juce::jlimit (minGain, maxGain,
                               (graph.getY() + graph.getHeight() - p.y) / graph.getHeight() * 36.0f - 18.0f);
    changed();
    placeHandles();
    repaint();
}

void InstrumentEQPopup::placeHandles()
{
    for (int i = 0; i < 5; ++i)
        if (auto* h = handles[(size_t) i].get())
        {
            const auto p = bandPoint (i);
            h->setBounds (juce::roundToInt (p.x) - 11, juce::roundToInt (p.y) - 11, handleSize, handleSize);
        }
}

void InstrumentEQPopup::changed()
{
    if (onChange)
        onChange();
}

void InstrumentEQPopup::setHovered (int band)
{
    // Repaints only on a real change, since a repaint recalculates the whole response curve.
    if (hoveredBand == band)
        return;
    hoveredBand = band;
    repaint();
}

void InstrumentEQPopup::addWheelToQ (int band, float delta)
{
    auto& b = bands[(size_t) band];
    // A wheel delta of 0.1 changes Q by 0.125. The handles stay put because bandPoint does not
    // depend on Q.
    b.q = clampQ (b.q + delta * 1.25f);
    changed();
    repaint();
}

void InstrumentEQPopup::writeBand (int band, const Band& value)
{
    // Stores the value as given, without limits; the mapped controls prepare it beforehand. The
    // band number must be 0 to 4, as it is not checked here.
    bands[(size_t) band] = value;
    changed();
    placeHandles();
    repaint();
}

juce::PopupMenu InstrumentEQPopup::makeBandMenu (int band) const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Reset");
    menu.addSeparator();
    // Ids 50 to 52 stand for parameter 0 to 2 and are turned back into a row of mapped by
    // applyBandMenuResult, so keep both in step.
    menu.addItem (50, "Link Freq to Controller...");
    // Gain is offered only for the peaking bands, which are the ones it affects.
    if (band >= 1 && band <= 3)
        menu.addItem (51, "Link Gain to Controller...");
    menu.addItem (52, "Link Q to Controller...");
    return menu;
}

void InstrumentEQPopup::applyBandMenuResult (int band, int result)
{
    if (band < 0 || band >= 5)
        return;
    // A dismissed menu returns 0, which matches neither branch and changes nothing. Result 51
    // opens the link dialog of the gain row for this band.
    if (result == 1)
    {
        bands[(size_t) band] = flatBands()[(size_t) band];
        changed();
        placeHandles();
        repaint();
    }
    else if (result >= 50 && result <= 52)
        mapped[(size_t) (result - 50)][(size_t) band]->openLinkDialog();
}

//==============================================================================
void InstrumentEQPopup::mouseDown (const juce::MouseEvent& e)
{
    // Catches presses near a marker that missed its handle. It only selects the band, or -1 for
    // none; unlike a press on the handle, it does not move anything until the mouse is dragged.
    draggedBand = hitTestBand (e.getPosition());
}

void InstrumentEQPopup::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedBand < 0)
        return;
    const auto graph = getGraphArea();
    auto& b = bands[(size_t) draggedBand];
    // Uses the same inverse scales as moveBandTo, so a drag that starts on the graph and one that
    // starts on a handle give the same values.
    if (graph.getWidth() > 0.0f)
        b.frequency = juce::jlimit (minFrequency, maxFrequency,
                                    20.0f * std::pow (1000.0f, (e.position.x - graph.getX()) / graph.getWidth()));
    if (b.kind == 1 && graph.getHeight() > 0.0f)
        b.gain = juce::jlimit (minGain, maxGain,
                               (graph.getY() + graph.getHeight() - e.position.y) / graph.getHeight() * 36.0f - 18.0f);
    changed();
    handlesStale = true; // the handles follow at the next tick
    repaint();
}

void InstrumentEQPopup::mouseUp (const juce::MouseEvent&) { draggedBand = -1; }

void InstrumentEQPopup::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int band = hitTestBand (e.getPosition());
    if (band >= 0 && wheel.deltaY != 0.0f)
        addWheelToQ (band, wheel.deltaY);
}

void InstrumentEQPopup::resized()
{
    // Keeps the button inside the 24-pixel header: it starts at 3 and ends at 21.
    resetButton.setBounds (getWidth() - 60, 3, 55, 18);
    placeHandles();
}

void InstrumentEQPopup::timerCallback()
{
    // Only a graph drag leaves the handles behind; an idle pop-up is not redrawn.
    if (!handlesStale)
        return;
    handlesStale = false;
    placeHandles();
    repaint();
}

//==============================================================================
void InstrumentEQPopup::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.fillAll (juce::Colour (0xff101010));
    const auto header = bounds.withHeight (juce::jmin (bounds.getHeight(), 24));
    g.setColour (juce::Colour (0xff171717));
    g.fillRect (header);
    g.setColour (juce::Colour (0xffd7d7d7));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("Parametric EQ", header, juce::Justification::centred);

    const auto plot = getPlotArea();
    const auto graph = getGraphArea();
    // Skips the graph when it has no area. A height of at least 1 also means the plot is at least
    // 15 pixels high, so the label limits below cannot cross.
    if (graph.getWidth() >= 1.0f && graph.getHeight() >= 1.0f)
    {
        Virodad::fillThemedPanel (g, graph, 3.0f);

        auto levelY = [&graph] (float db) { return graph.getY() + graph.getHeight() - (db + 18.0f) / 36.0f * graph.getHeight(); };
        const float levels[] = {18.0f, 9.0f, 0.0f, -9.0f, -18.0f};
        const char* const levelTexts[] = {"+18", "+9", "0", "-9", "-18"};
        for (float db : levels)
        {
            g.setColour (juce::Colour (db == 0.0f ? 0xff383838 : 0xff252528));
            g.drawHorizontalLine (juce::roundToInt (levelY (db)), graph.getX() + 1.0f, graph.getRight() - 1.0f);
        }
        g.setFont (juce::Font (9.5f));
        g.setColour (juce::Colour (0xff606066));
        for (int i = 0; i < 5; ++i)
        {
            // Centres each label on its line but keeps it within the plot, so the +18 text is not
            // drawn up into the header.
            const float top = juce::jlimit ((float) plot.getY(), (float) plot.getBottom() - 11.0f, levelY (levels[i]) - 5.5f);
            g.drawText (levelTexts[i], juce::Rectangle<float> ((float) plot.getX(), top, 17.0f, 11.0f),
                        juce::Justification::centredRight);
        }

        drawFrequencyGrid (g, graph);

        // Shows the readout while hovering and hides it during a drag; the table below carries the
        // changing values in the meantime.
        if (hoveredBand >= 0 && draggedBand < 0)
        {
            static const char* const names[] = {"High-pass", "Low", "Mid", "High", "Low-pass"};
            const auto& b = bands[(size_t) hoveredBand];
            juce::String text;
            if (b.kind == 1)
                text = juce::String::formatted ("%s  %.0f Hz  %.1f dB  Q %.2f", names[hoveredBand], (double) b.frequency,
                                                (double) b.gain, (double) b.q);
            else
                text = juce::String::formatted ("%s  %.0f Hz  Q %.2f", names[hoveredBand], (double) b.frequency,
                                                (double) b.q);
            g.setColour (juce::Colour (0xffdddddd));
            g.setFont (juce::Font (10.0f));
            g.drawText (text, graph.withHeight (14.0f), juce::Justification::centred);
        }

        drawResponseCurve (g, graph);

        // Markers are drawn after the curve so that they stay on top, and later bands cover
        // earlier ones. Their centres come from bandPoint, the same source that places the
        // handles.
        for (int i = 0; i < 5; ++i)
        {
            const auto p = bandPoint (i);
            const bool lit = i == hoveredBand || i == draggedBand;
            const float r = lit ? 7.5f : 5.8f;
            const auto colour = bandColour (i);
            g.setColour (colour.withAlpha (0.3f));
            g.fillEllipse (p.x - r - 3.0f, p.y - r - 3.0f, (r + 3.0f) * 2.0f, (r + 3.0f) * 2.0f);
            g.setColour (colour);
            g.fillEllipse (p.x - r, p.y - r, r * 2.0f, r * 2.0f);
            g.setColour (colour.brighter (0.22f).withAlpha (0.95f));
            g.drawEllipse (p.x - r, p.y - r, r * 2.0f, r * 2.0f, 1.5f);
            g.setColour (juce::Colours::black.withAlpha (0.9f));
            g.setFont (juce::Font (lit ? 10.0f : 9.0f, juce::Font::bold));
            g.drawText (markerLabels[i], juce::Rectangle<float> (p.x - r, p.y - r, r * 2.0f, r * 2.0f),
                        juce::Justification::centred);
        }
    }

    // The same 70 pixels that getPlotArea sets aside for the table; change both together.
    const int tableHeight = juce::jmin (bounds.getHeight(), 70);
    drawBandTable (g, bounds.withTop (bounds.getBottom() - tableHeight));
}

void InstrumentEQPopup::drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> graph) const
{
    const auto grid = juce::Colour (0xff252528);
    auto xOf = [&graph] (float hz) { return graph.getX() + std::log (hz / minFrequency) / std::log (1000.0f) * graph.getWidth(); };
    // Lines fall at 2 to 9 times 10, 100 and 1000. The first, 20 Hz, is skipped because it
    // coincides with the left edge; the full decades follow in a stronger shade.
    for (float decade = 10.0f; decade <= 1000.0f; decade *= 10.0f)
        for (int k = 2; k <= 9; ++k)
        {
            const float hz = decade * (float) k;
            if (hz <= minFrequency || hz >= maxFrequency)
                continue;
            g.setColour (grid.withMultipliedAlpha (0.4f));
            g.drawVerticalLine (juce::roundToInt (xOf (hz)), graph.getY() + 1.0f, graph.getBottom() - 1.0f);
        }
    for (float hz : {100.0f, 1000.0f, 10000.0f})
    {
        g.setColour (grid.brighter (0.1f));
        g.drawVerticalLine (juce::roundToInt (xOf (hz)), graph.getY() + 1.0f, graph.getBottom() - 1.0f);
    }
    // At 240 pixels, the step from 100 to 200 Hz is about 24 pixels wide, exactly one label. A
    // narrower graph would make them overlap, so only 100, 1k and 10k remain.
    const bool narrow = graph.getWidth() < 240.0f;
    const std::pair<float, const char*> labels[] = {{50.0f, "50"},   {100.0f, "100"}, {200.0f, "200"},
                                                    {500.0f, "500"}, {1000.0f, "1k"}, {2000.0f, "2k"},
                                                    {5000.0f, "5k"}, {10000.0f, "10k"}};
    g.setColour (juce::Colour (0xff606066));
    g.setFont (juce::Font (9.5f));
    for (const auto& [hz, text] : labels)
    {
        if (narrow && hz != 100.0f && hz != 1000.0f && hz != 10000.0f)
            continue;
        g.drawText (text, juce::Rectangle<float> (xOf (hz) - 12.0f, graph.getBottom() + 1.0f, 24.0f, 11.0f),
                    juce::Justification::centred);
    }
}

void InstrumentEQPopup::drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> graph) const
{
    const int width = (int) graph.getWidth();
    if (width < 1)
        return;
    const float H = graph.getHeight();
    // 0 dB is the middle of the symmetric range. The fills start and end on this line.
    const float zeroY = graph.getY() + H * 0.5f;
    auto yOf = [&] (float db) { return graph.getY() + H - (db + 18.0f) / 36.0f * H; };
    // The floor stops the logarithm from reaching minus infinity when a filter blocks a frequency
    // completely; it equals -100 dB, far below the graph.
    auto dbOf = [] (float magnitude) { return 20.0f * std::log10 (juce::jmax (magnitude, 0.00001f)); };

    juce::Path curve, fill;
    std::array<juce::Path, 5> regions;
    std::array<float, 5> extremeY{}, extremeDistance{};
    fill.startNewSubPath (graph.getX(), zeroY);
    for (auto& r : regions)
        r.startNewSubPath (graph.getX(), zeroY);
    // Starts every band at the zero line, so a band without any deviation keeps a distance of 0
    // and is skipped later.
    extremeY.fill (zeroY);

    for (int i = 0; i < width; ++i)
    {
        const float f = minFrequency * std::pow (1000.0f, (float) i / (float) width);
        const float x = graph.getX() + (float) i;
        float total = 1.0f;
        for (int b = 0; b < 5; ++b)
        {
            const float magnitude = bandMagnitude (bands[(size_t) b], f);
            // Bands in series multiply, which adds their decibels: a factor of 2 and one of 0.5
            // cancel to a flat line.
            total *= magnitude;
            const float y = juce::jlimit (graph.getY(), graph.getBottom(), yOf (dbOf (magnitude)));
            regions[(size_t) b].lineTo (x, y);
            // Remembers the point furthest from the zero line, above or below, which becomes the
            // strong end of this band's gradient.
            if (std::abs (y - zeroY) > extremeDistance[(size_t) b])
            {
                extremeDistance[(size_t) b] = std::abs (y - zeroY);
                extremeY[(size_t) b] = y;
            }
        }
        const float y = yOf (dbOf (total));
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
        fill.lineTo (x, y);
    }
    fill.lineTo (graph.getX() + graph.getWidth(), zeroY);
    fill.closeSubPath();

    for (int b = 0; b < 5; ++b)
    {
        // A band that strays less than a pixel shows nothing, and its gradient would have two
        // nearly equal end points.
        if (extremeDistance[(size_t) b] < 1.0f)
            continue;
        auto& region = regions[(size_t) b];
        // Drops from the last sampled column to the zero line, so closing the path runs along that
        // line and not across the curve.
        region.lineTo (graph.getX() + (float) (width - 1), zeroY);
        region.closeSubPath();
        const auto colour = bandColour (b);
        const bool lit = b == hoveredBand || b == draggedBand;
        // Both points have x = 0, so the colour fades vertically, from the band's extreme to
        // nothing at the zero line.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (lit ? 0.3f : 0.16f), 0.0f, extremeY[(size_t) b],
                                                 colour.withAlpha (0.0f), 0.0f, zeroY, false));
        g.fillPath (region);
    }
    Virodad::fillPathWithLevelGradient (g, fill, graph, zeroY, juce::Colours::white);
    Virodad::strokeGlowPath (g, curve, juce::Colours::white, 1.0f);
}

void InstrumentEQPopup::drawBandTable (juce::Graphics& g, juce::Rectangle<int> strip) const
{
    g.setColour (juce::Colour (0xff101010).withAlpha (0.96f));
    g.fillRect (strip);
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRect (strip.withHeight (1));
    // Whole-pixel columns; up to 4 pixels may stay unused at the right edge.
    const int column = strip.getWidth() / 5;
    for (int i = 0; i < 5; ++i)
    {
        const auto cell = juce::Rectangle<int> (strip.getX() + i * column + 3, strip.getY() + 5, column - 6,
                                                strip.getHeight() - 10).toFloat();
        g.setColour (juce::Colour (0xff191919));
        g.fillRoundedRectangle (cell, 4.0f);
        g.setColour (juce::Colour (0xff2e2e2e));
        g.drawRoundedRectangle (cell, 4.0f, 1.0f);

        const auto& b = bands[(size_t) i];
        // At the full strip height of 70, the cell is 60 high and this inner area 56, room for
        // exactly four rows of 14.
        auto lines = cell.reduced (4.0f, 2.0f);
        auto line = [&] (const juce::String& text, juce::Colour colour, juce::Font font)
        {
            g.setColour (colour);
            g.setFont (font);
            // Each call takes its row off the top of the remaining area, so the order of calls is
            // the order on screen.
            g.drawText (text, lines.removeFromTop (14.0f), juce::Justification::centred);
        };
        line (tableTitles[i], bandColour (i).brighter (0.25f), juce::Font (10.0f, juce::Font::bold));
        line (frequencyText (b.frequency), juce::Colour (0xffd7d7d7), juce::Font (11.0f));
        // Cut filters skip this row, so their Q moves up into its place.
        if (b.kind == 1)
            line (juce::String (b.gain, 1) + " dB", juce::Colour (0xffbdbdbd).withAlpha (0.9f), juce::Font (11.0f));
        line ("Q " + juce::String (b.q, 2), juce::Colour (0xff606066), juce::Font (11.0f));
    }
}
