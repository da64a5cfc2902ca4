/*
 * Draws a filter's frequency response and lays out the editor around it. Knobs and boxes write
 * into the record; pushTargets copies it, puts in the knobs' effective values and passes the copy
 * to the curve view. The view compares that with what it holds, recomputes a table of dB values
 * only when the shape changed, and paints from the table. Table and painting share one logarithmic
 * scale from 20 Hz to 20 kHz, so the two must be changed together.
 */
#include "effecteditors/FilterInternalEffect.h"
#include "effecteditors/EditorLayoutCells.h"

#include "effects/processors/FilterKernel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/FrequencyGrid.h"
#include "widgets/MappedControlLayout.h"

#include <cmath>
#include <complex>

FilterCurveVisualizer::FilterCurveVisualizer()
{
    // The base class turns mouse clicks off; this view needs them back for its title, which reacts
    // to hovering and pressing.
    setInterceptsMouseClicks (true, false);
    // The curve is always computed for 44.1 kHz, whose upper limit of 22.05 kHz lies above the
    // last point at 20 kHz. The sections are prepared before they get their first parameters.
    for (auto& section : sections)
        section.prepare (44100.0, 0);
    configureFilterSections();
}

void FilterCurveVisualizer::setSettings (const FilterState& s)
{
    // The codes are limited before the comparison, so an out-of-range code that lands on the
    // current one causes no new work: a filterType of 7 counts as 3.
    const int type = juce::jlimit (0, 3, s.filterType), sl = juce::jlimit (0, 1, s.slope),
              ch = juce::jlimit (0, 3, s.character);
    // Drive is left out because it changes only the colour of the curve. Moving it repaints but
    // keeps the computed table.
    const bool shaped = s.cutoff != cutoff || s.resonance != resonance || type != filterType || sl != slope
                        || ch != character;
    const float d = juce::jlimit (0.0f, 1.0f, s.drive);
    if (!shaped && d == drive)
        return;
    cutoff = s.cutoff;
    resonance = s.resonance;
    filterType = type;
    slope = sl;
    character = ch;
    drive = d;
    // The table must be renewed before the repaint, since painting reads curveDb and cutoffDb and
    // computes no response itself.
    if (shaped)
        configureFilterSections();
    repaint();
}

void FilterCurveVisualizer::configureFilterSections()
{
    // The stage Q values are the filter effect's own.
    FilterKernel k;
    k.cutoff = cutoff;
    k.resonance = resonance;
    k.filterType = filterType;
    k.slope = slope;
    k.character = character;
    const auto [k1, k2] = k.dampings();
    // The type code is added to the first kind, so FilterSection's kinds must follow each other in
    // the order of the Type box: low-pass, high-pass, band-pass, notch.
    const int kind = FilterSection::lowPass + juce::jlimit (0, 3, filterType);
    // Both sections are set up either way; this flag decides whether the second one counts in the
    // response, which it does for slope code 1, the "24" entry.
    secondInUse = slope == 1;
    const float f = juce::jmax (cutoff, 20.0f);
    sections[0].setKind (kind);
    sections[1].setKind (kind);
    // A damping is the reciprocal of Q, so 0.5 becomes a Q of 2. Each stage has its own damping
    // but shares the cutoff.
    sections[0].setParameters (f, (float) (1.0 / k1), 1.0f);
    sections[1].setParameters (f, (float) (1.0 / k2), 1.0f);
    // Equal steps in the index are equal ratios in frequency: the first point is 20 Hz, the middle
    // of the range about 632 Hz and the last point 20 kHz.
    for (int i = 0; i < curvePoints; ++i)
        curveDb[(size_t) i] = magnitudeDbAt (20.0f * std::pow (1000.0f, (float) i / (float) (curvePoints - 1)));
    cutoffDb = magnitudeDbAt (cutoff);
}

float FilterCurveVisualizer::magnitudeDbAt (float hz) const
{
    double m = sections[0].magnitudeAt (hz);
    if (secondInUse)
        m *= sections[1].magnitudeAt (hz);
    return (float) (20.0 * std::log10 (std::max (m, 1.0e-4)));
}

void FilterCurveVisualizer::mouseMove (const juce::MouseEvent& e)
{
    // The title updates its hovered flag first, because the cursor choice on the next line reads
    // it.
    title.handleMouseMove (e.position);
    setMouseCursor (title.hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void FilterCurveVisualizer::mouseExit (const juce::MouseEvent&)
{
    title.handleMouseExit();
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void FilterCurveVisualizer::mouseDown (const juce::MouseEvent& e) { title.handleMouseDown (e.position); }

void FilterCurveVisualizer::mouseUp (const juce::MouseEvent& e) { title.handleMouseUp (e.position); }

juce::String FilterCurveVisualizer::getTooltip()
{
    // The title's own tip wins while the pointer is on it; otherwise the view's general tooltip
    // applies.
    if (title.hovered && title.switchTooltip.isNotEmpty())
        return title.switchTooltip;
    return juce::SettableTooltipClient::getTooltip();
}

void FilterCurveVisualizer::paintPicture (juce::Graphics& g)
{
    const auto& p = ThemePalette::instance();
    const auto bounds = getLocalBounds().toFloat();
    // The plot keeps 12 px below it for the frequency labels; +12 dB at its
    // top, -36 dB at its bottom.
    const float X = bounds.getX() + 1.0f, Y = bounds.getY() + 1.0f, W = juce::jmax (bounds.getWidth() - 2.0f, 0.0f);
    const float inner = juce::jmax (bounds.getHeight() - 2.0f, 0.0f);
    // A view lower than the label strip gets a plot of height 0, not a negative one.
    const float H = inner - juce::jmin (inner, 12.0f);
    const auto plot = juce::Rectangle<float> (X, Y, W, H);
    // The plot spans 48 dB. With H at 192 each dB takes 4 px: +12 dB sits at Y, 0 dB 48 px lower
    // and -36 dB at Y + 192. Values outside the range are held at the edges.
    const auto yOf = [&] (float db) { return juce::jlimit (Y, Y + H, Y - (db - 12.0f) / 48.0f * H); };
    const juce::Colour gridColour (0xff252528), labelColour = juce::Colour (0xff606066).brighter (0.3f);

    Virodad::fillThemedPanel (g, plot, 3.0f);
    g.setFont (juce::Font (10.0f));
    g.setColour (gridColour);
    static constexpr float gridDb[] = {6.0f, 0.0f, -12.0f, -24.0f};
    for (float db : gridDb)
        g.drawHorizontalLine ((int) yOf (db), X + 1.0f, X + W - 1.0f);
    Virodad::drawFrequencyGrid (g, plot, gridColour, labelColour, 20.0, 20000.0, 12.0f, "Hz", true, 40.0f);

    // The flat line lies a quarter down the plot, which is 0 dB on this scale; curve, marker and
    // handle are left out.
    if (showFlat)
    {
        g.setColour (p.accent.primary.withAlpha (0.4f));
        g.drawHorizontalLine ((int) (Y + H / 4.0f), X + 1.0f, X + W - 1.0f);
    }
    else
    {
        const auto k = curveColour();
        juce::Path curve, fill;
        // The fill starts and ends at the bottom corners, so it covers the area under the curve,
        // while the separate open path keeps the stroke off the sides and bottom.
        fill.startNewSubPath (X, Y + H);
        for (int i = 0; i < curvePoints; ++i)
        {
            const float x = X + (float) i / (float) (curvePoints - 1) * W;
            const float y = yOf (curveDb[(size_t) i]);
            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
            fill.lineTo (x, y);
        }
        fill.lineTo (X + W, Y + H);
        fill.closeSubPath();
        Virodad::fillPathWithFadeGradient (g, fill, plot, k);
        Virodad::strokeGlowPath (g, curve, k, 1.0f);

        // The cutoff's marker and its handle on the curve.
        const float xc = X + std::log (juce::jmax (cutoff, 1.0e-3f) / 20.0f) / std::log (1000.0f) * W;
        g.setColour (juce::Colour (0xffff88aa).withAlpha (0.4f));
        g.drawVerticalLine ((int) xc, Y + 1.0f, Y + H - 1.0f);
        // The marker's x inverts the table's spacing, so it meets the curve at the cutoff: 632 Hz
        // lands about halfway across. A resonance peak above +12 dB leaves the handle at the top
        // edge, like the curve.
        const auto handle = juce::Point<float> (xc, yOf (cutoffDb));
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (handle));
        // The smaller dot goes over the white one, leaving a white ring 1 px wide.
        g.setColour (k);
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (handle));
    }

    // The dB labels beside their grid lines, kept inside the plot (a plot of
    // no height has all four at its top).
    g.setColour (labelColour);
    for (float db : gridDb)
    {
        // Each label is centred on its line by the 6 px shift. The inner jmax keeps the upper
        // limit from falling below Y when the plot is lower than one label.
        const float top = juce::jlimit (Y, juce::jmax (Y, Y + H - 12.0f), yOf (db) - 6.0f);
        const auto text = (db > 0.0f ? "+" : "") + juce::String ((int) db) + "dB";
        g.drawText (text, juce::Rectangle<float> (X + 4.0f, top, 40.0f, 12.0f), juce::Justification::centredLeft, false);
    }
    title.paintTitle (g, juce::Rectangle<float> (X, Y, W, H), juce::Justification::topRight, juce::Font (10.0f));
}

juce::Colour FilterCurveVisualizer::curveColour() const
{
    // From the accent through amber at half drive to red at full drive.
    const juce::Colour amber (0xffffd040), red (0xffff3030);
    const float d = juce::jlimit (0.0f, 1.0f, drive);
    // Each half of the drive range is stretched to a full blend: 0.25 is midway from accent to
    // amber, 0.75 midway from amber to red. Both formulas give amber at 0.5, so there is no jump.
    return d <= 0.5f ? ThemePalette::instance().accent.primary.interpolatedWith (amber, 2.0f * d)
                     : amber.interpolatedWith (red, 2.0f * (d - 0.5f));
}

FilterInternalEffect::FilterInternalEffect() : AudioRecordEditor ("filter")
{
    rowColumns = 3;
    auto& c = parts.controls;
    // The device panels' themed boxes (look, wheel and arrow steps, controller
    // menu); ids are code + 1, and an id below 2 reads as code 0.
    const auto box = [&c] (const juce::String& name, const juce::StringArray& items, int& field) {
        // Item ids start at 1 because a JUCE combo box uses 0 for "nothing selected".
        auto combo = std::make_unique<Virodad::ThemedControls::ComboBox> (name);
        combo->addItemList (items, 1);
        std::vector<int> ids;
        for (int id = 1; id <= items.size(); ++id)
            ids.push_back (id);
        const int last = items.size() - 1;
        // Both lambdas refer to the record's own field, so they stay valid after this helper
        // returns. Reading code 2 gives id 3, and id 3 writes code 2 back; ids past the end give
        // the last code.
        c.addCodedChoiceBox (std::move (combo), ids, 1, [&field] { return field + 1; },
                             [&field, last] (double id) { field = id >= 2 ? juce::jmin (last, (int) id - 1) : 0; });
    };
    // The position of an item is its stored code, so reordering a list would change what existing
    // states mean.
    box ("Type", {"Low-Pass", "High-Pass", "Band-Pass", "Notch"}, record.filterType);
    box ("Slope", {"12", "24"}, record.slope);
    // Codes 0..3 as the effect reads them.
    box ("Character", {"Clean", "Warm", "Aggressive", "Smooth"}, record.character);
    // Any knob's move writes all three plain values.
    auto& cutoff = c.addKnob ("Cutoff", 20.0, 20000.0, 1000.0, " Hz", 0, [this] { return record.cutoff; },
                              [this] (double) { syncStateFromControls(); });
    // Puts 1000 Hz at the middle of the knob's travel; a linear range would squeeze the low
    // frequencies into a small part of it.
    cutoff.knob->setSkewFactorFromMidPoint (1000.0);
    c.addKnob ("Resonance", 0.0, 100.0, 0.0, "%", 0, [this] { return record.resonance * 100.0; },
               [this] (double) { syncStateFromControls(); });
    c.addKnob ("Drive", 0.0, 100.0, 0.0, "%", 0, [this] { return record.drive * 100.0; },
               [this] (double) { syncStateFromControls(); });
    setVisualizer (response, 60);
    c.nameParameters ({{"Cutoff", "cutoff"}, {"Resonance", "resonance"}, {"Drive", "drive"}});
    if (auto* resonance = c.find ("Resonance"))
    {
        resonance->knob->setSkewFactorFromMidPoint (15.0);
        // Only the visible caption is shortened. The control is still found as "Resonance", as the
        // loop below does.
        resonance->label->setText ("Reso", juce::dontSendNotification);
    }
    // The box captions sit small and grey over their boxes; the knob captions are bold.
    for (const auto* name : {"Type", "Slope", "Character"})
        if (auto* label = c.find (name)->label.get())
        {
            label->setFont (juce::Font (9.0f, juce::Font::bold));
            label->setJustificationType (juce::Justification::centredLeft);
            label->setColour (juce::Label::textColourId, juce::Colour (0xff7a7d83));
        }
    for (const auto* name : {"Cutoff", "Resonance", "Drive"})
        if (auto* label = c.find (name)->label.get())
        {
            label->setFont (juce::Font (11.0f, juce::Font::bold));
            label->setJustificationType (juce::Justification::centred);
        }
    c.setTooltips (
        {{"Cutoff", "The frequency the filter works around. Which side is removed depends on the filter type."},
         {"Resonance", "Emphasises the frequencies right at the cutoff, up to a whistling peak."},
         {"Drive", "Pushes the filter harder for a warmer, dirtier tone."},
         {"Type", "Which part of the spectrum the filter keeps - low pass, high pass, band pass and so on."},
         {"Slope", "How steeply the filter cuts past the cutoff. Steeper slopes sound more surgical."},
         {"Character", "The circuit the filter models, which sets how it colours the sound near the cutoff."}});
    // State and size come last: the controls the state fills in and the layout places have to
    // exist by then.
    setState (getDefaultState());
    setSize (parts.row.width, 320);
}

// Needs all three knobs to exist, as the lookups are not checked. It stores the knobs' plain
// values, not the effective ones, and turns percent into fractions: 25 becomes 0.25. The boxes
// write their codes themselves.
void FilterInternalEffect::syncStateFromControls()
{
    auto value = [this] (const char* name) { return parts.controls.find (name)->knob->getValue(); };
    record.cutoff = (float) value ("Cutoff");
    record.resonance = (float) (value ("Resonance") / 100.0);
    record.drive = (float) (value ("Drive") / 100.0);
}

void FilterInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    // Works on a copy, so effective values reach the picture without overwriting the plain ones in
    // the record.
    auto shown = record;
    if (const auto* cutoff = c.find ("Cutoff"); cutoff != nullptr && cutoff->knob != nullptr)
        shown.cutoff = (float) cutoff->knob->getEffectiveValue();
    shown.resonance = c.effectiveFraction ("Resonance", record.resonance);
    shown.drive = c.effectiveFraction ("Drive", record.drive);
    response.setSettings (shown);
}

void FilterInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    auto area = body;
    // Each call cuts a strip off the top of area, so the order of the calls is the order on
    // screen, and the curve gets what remains.
    const auto take = [&area] (int h) { return ::EditorLayoutCells::takeTop (area, h); };
    const int w = area.getWidth();
    take (3);
    auto comboRow = take (32);
    // The slope box only holds "12"/"24", so it stays narrow; the type box gets the most room.
    const int slopeWidth = (18 * w - 144) / 100 + 6;
    // The 8 px are the two gaps of 4. For w = 300 the slope box gets 58, the type box 124 and the
    // character box the remaining 110.
    const int typeWidth = juce::jmin (w, w - (w - 8) * 38 / 100 - slopeWidth - 8);
    const auto column = [&comboRow] (int width)
    {
        auto col = comboRow.removeFromLeft (juce::jlimit (0, comboRow.getWidth(), width));
        comboRow.removeFromLeft (juce::jmin (4, comboRow.getWidth()));
        return col;
    };
    // The order of these declarations counts: the character column takes whatever the first two
    // calls have left in the row.
    const auto typeColumn = column (typeWidth), slopeColumn = column (slopeWidth), characterColumn = comboRow;
    const std::pair<const char*, juce::Rectangle<int>> boxes[] = {
        {"Type", typeColumn}, {"Slope", slopeColumn}, {"Character", characterColumn}};
    for (auto [name, bounds] : boxes)
        if (auto* k = c.find (name); k != nullptr && k->combo != nullptr)
        {
            // The bounds are a copy, so cutting them affects only this box. Of the 32 px row, 10
            // go to the caption, 2 to the gap and 20 to the box.
            if (k->label != nullptr)
                k->label->setBounds (bounds.removeFromTop (juce::jmin (10, bounds.getHeight())));
            bounds.removeFromTop (juce::jmin (2, bounds.getHeight()));
            k->combo->setBounds (bounds);
        }
    take (4);
    const auto knobRow = take (76);
    // For w = 300 the cells are 60 wide: cutoff at the left edge, drive at the right from 240,
    // resonance from 120 to 180, centred between them. At w = 150 they are 50 wide and touch each
    // other.
    const int cell = juce::jmin (w / 3, 60);
    const auto cutoffCell = knobRow.withWidth (juce::jmin (cell, w));
    const int driveWidth = juce::jmax (0, juce::jmin (w - cell, cell));
    const auto driveCell = knobRow.withLeft (knobRow.getRight() - driveWidth);
    const auto resonanceCell =
        knobRow.withX (knobRow.getX() + cell + juce::jmax (0, (w - 3 * cell) / 2)).withWidth (cell).getIntersection (
            knobRow);
    const std::pair<const char*, juce::Rectangle<int>> knobs[] = {
        {"Cutoff", cutoffCell}, {"Resonance", resonanceCell}, {"Drive", driveCell}};
    for (auto [name, bounds] : knobs)
        if (auto* k = c.find (name); k != nullptr && k->knob != nullptr && k->label != nullptr)
            MappedControlHelpers::layoutLabelledControlCentred (bounds, *k->knob, *k->label, 60, 14, 2);
    take (4);
    // The curve absorbs all spare height, so a taller editor enlarges the picture and not the
    // controls.
    response.setBounds (area.withTrimmedBottom (juce::jmin (4, area.getHeight())));
}
