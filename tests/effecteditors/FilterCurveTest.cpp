#include "effecteditors/FilterInternalEffect.h"

#include "effects/processors/FilterKernel.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedComboBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::mouseEventOn;
const auto left = juce::ModifierKeys::leftButtonModifier;

float maxOf (const std::array<float, FilterCurveVisualizer::curvePoints>& db)
{
    return *std::max_element (db.begin(), db.end());
}

// The gain in dB the filter effect itself applies to a sine at hz, once it
// settled.
float renderedGainDb (const FilterState& s, float hz)
{
    FilterKernel k;
    k.prepare (44100.0);
    k.cutoff = s.cutoff;
    k.resonance = s.resonance;
    k.filterType = s.filterType;
    k.slope = s.slope;
    k.character = s.character;
    juce::AudioBuffer<float> block (1, 4096);
    double peak = 0.0;
    for (int b = 0; b < 12; ++b)
    {
        for (int i = 0; i < 4096; ++i)
            block.setSample (0, i, 0.01f * std::sin (juce::MathConstants<float>::twoPi * hz * (float) (i + 4096 * b) / 44100.0f));
        k.process (block);
        if (b >= 10)
            peak = std::max (peak, (double) block.getMagnitude (0, 0, 4096));
    }
    return (float) (20.0 * std::log10 (peak / 0.01));
}
} // namespace

struct SpotCase
{
    const char* name;
    juce::Point<float> press, release;
    int clicks;
};

// A switchable title, painted once so that its text has a place: "Filter" at
// the plot's top right of a 200 x 80 curve (the text's box ends at x 199).
void giveTitle (FilterCurveVisualizer& view, std::function<void()> onClick)
{
    view.setBounds (0, 0, 200, 80);
    view.title.title = "Filter";
    view.title.switchable = true;
    view.title.switchTooltip = "Change the filter type";
    view.title.onClick = std::move (onClick);
    juce::Image image (juce::Image::ARGB, 200, 80, true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, false);
}

class FilterSpot : public ::testing::TestWithParam<SpotCase>
{
};

TEST_P (FilterSpot, ClicksOnlyWhenPressedAndReleasedOnTheTitle)
{
    FilterCurveVisualizer view;
    int clicks = 0;
    giveTitle (view, [&clicks] { ++clicks; });
    view.mouseDown (mouseEventOn (view, GetParam().press, left));
    view.mouseUp (mouseEventOn (view, GetParam().release));
    EXPECT_EQ (clicks, GetParam().clicks) << GetParam().name;
    EXPECT_FALSE (view.title.pressed);
}

INSTANTIATE_TEST_SUITE_P (FilterCurve, FilterSpot,
                          ::testing::Values (SpotCase{"on and on", {190, 6}, {185, 7}, 1},
                                             SpotCase{"on, released outside", {190, 6}, {40, 60}, 0},
                                             SpotCase{"outside, released on", {40, 60}, {190, 6}, 0}));

TEST (FilterSpot, HoverTipAndExit)
{
    FilterCurveVisualizer view;
    giveTitle (view, [] {});
    view.setTooltip ("Filter response");
    EXPECT_EQ (view.getTooltip(), "Filter response");
    view.mouseMove (mouseEventOn (view, {190, 6}));
    EXPECT_TRUE (view.title.hovered);
    EXPECT_EQ (view.getTooltip(), "Change the filter type");
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    view.mouseExit (mouseEventOn (view, {300, 15}));
    EXPECT_FALSE (view.title.hovered);
    EXPECT_EQ (view.getTooltip(), "Filter response");
}

// The title is drawn top right in its first shade, 10 px type; without a text
// nothing is drawn there.
TEST (FilterSpot, TheTitleIsDrawnTopRightOnlyWithAText)
{
    const auto paint = [] (const juce::String& text) {
        FilterCurveVisualizer view;
        view.setBounds (0, 0, 200, 80);
        view.title.title = text;
        view.title.colours.fill (juce::Colour (0xffff00ff));
        juce::Image image (juce::Image::ARGB, 200, 80, true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        return image;
    };
    const auto count = [] (const juce::Image& image) {
        int n = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 140; x < 200; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getBlue() > 200 && c.getGreen() < 80)
                    ++n;
        return n;
    };
    EXPECT_GT (count (paint ("Filter")), 5);
    EXPECT_EQ (count (paint ({})), 0);
}

// A section's magnitude: a low-pass at its cutoff is Q, a notch's centre is
// silent, a high-pass passes the top; no kind passes nothing.
TEST (FilterSection, MagnitudesOfEachKind)
{
    struct Case
    {
        int kind;
        float q;
        double hz, expected;
    };
    for (const auto& c : {Case{FilterSection::lowPass, 0.5f, 1000.0, 0.5}, Case{FilterSection::lowPass, 4.0f, 1000.0, 4.0},
                          Case{FilterSection::highPass, 2.0f, 1000.0, 2.0}, Case{FilterSection::bandPass, 3.0f, 1000.0, 3.0}, Case{FilterSection::bandPass, 0.5f, 1000.0, 0.5},
                          Case{FilterSection::notch, 0.7f, 1000.0, 0.0}, Case{FilterSection::lowPass, 0.7071f, 20.0, 1.0},
                          Case{FilterSection::highPass, 0.7071f, 20.0, 0.0}, Case{FilterSection::none, 1.0f, 1000.0, 0.0}})
    {
        FilterSection s;
        s.prepare (44100.0, 0);
        s.setKind (c.kind);
        s.setParameters (1000.0f, c.q, 1.0f);
        EXPECT_NEAR (s.magnitudeAt (c.hz), c.expected, 1e-3) << c.kind << " " << c.q << " " << c.hz;
    }
    FilterSection extra;
    extra.prepare (44100.0, 1);
    extra.setKind (FilterSection::lowPass);
    extra.setParameters (1000.0f, 2.0f, 0.0f);
    EXPECT_NEAR (extra.magnitudeAt (1000.0), 2.0 * 0.70710677, 1e-3) << "the extra stage at Q 1/sqrt 2";
    EXPECT_EQ (extra.getGainDb(), -100.0f);
}

// The drawn curve is what the effect does to a sine (within 0.5 dB), for
// each type (the band-pass peaking at its Q, as the effect's does), both
// slopes and the characters at a small level.
TEST (FilterCurve, TheCurveIsTheEffectsOwnResponse)
{
    struct Case
    {
        int type, slope, character;
        float resonance, hz;
    };
    for (const auto& c : {Case{0, 0, 0, 0.0f, 1000.0f}, Case{0, 0, 0, 0.0f, 4000.0f}, Case{0, 1, 0, 0.5f, 1000.0f},
                          Case{1, 0, 0, 0.3f, 300.0f}, Case{1, 1, 3, 0.3f, 1000.0f}, Case{2, 0, 0, 0.5f, 1000.0f}, Case{2, 0, 0, 0.5f, 700.0f},
                          Case{3, 0, 0, 0.2f, 500.0f}, Case{0, 0, 3, 0.3f, 1000.0f}, Case{0, 0, 0, 1.0f, 1000.0f}})
    {
        FilterState s;
        s.cutoff = 1000.0f;
        s.filterType = c.type;
        s.slope = c.slope;
        s.character = c.character;
        s.resonance = c.resonance;
        FilterCurveVisualizer curve;
        curve.setSettings (s);
        EXPECT_NEAR (curve.magnitudeDbAt (c.hz), renderedGainDb (s, c.hz), 0.5f)
            << c.type << " " << c.slope << " " << c.character << " " << c.resonance << " " << c.hz;
    }
}

TEST (FilterCurve, ANewCurveIsTheDefaultLowPassAndFollowsItsSettings)
{
    FilterCurveVisualizer curve;
    // 12 dB per octave, no peak: -6 dB at 1 kHz, flat at the bottom.
    EXPECT_NEAR (curve.cutoffDb, -6.02f, 0.05f);
    EXPECT_NEAR (curve.curveDb[0], 0.0f, 0.05f);
    EXPECT_LT (maxOf (curve.curveDb), 0.05f);
    const float lowPass10k = curve.curveDb[67]; // about 20 * 1000^0.67 = 2.0 kHz
    FilterState s;
    s.slope = 1;
    curve.setSettings (s);
    EXPECT_LT (curve.curveDb[67], lowPass10k - 3.0f) << "24 dB falls faster";

    s = {};
    s.resonance = 1.0f;
    curve.setSettings (s);
    const float cleanPeak = maxOf (curve.curveDb);
    s.character = 3;
    curve.setSettings (s);
    EXPECT_LT (maxOf (curve.curveDb), cleanPeak - 1.0f) << "Smooth peaks lower";
    // A notch's centre stays at -80 dB, not minus infinity; drive shapes nothing.
    s = {};
    s.filterType = 3;
    curve.setSettings (s);
    EXPECT_NEAR (curve.cutoffDb, -80.0f, 1e-3f);
    const auto before = curve.curveDb;
    s.drive = 0.8f;
    curve.setSettings (s);
    EXPECT_EQ (curve.curveDb, before);
    EXPECT_FLOAT_EQ (curve.drive, 0.8f);
}

// A knob publishes all three plain values once; "Smooth" is the effect's code 3.
TEST (FilterCurve, TheEditorWritesItsKnobsAndTheEffectsCharacterCodes)
{
    VirodadTest::prepareDesktopForWindows();
    FilterInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 260);
    e.setState (juce::JSON::parse (R"({"resonance": 0.25, "drive": 0.5})"));
    std::vector<juce::var> sent;
    e.onStateChanged = [&] (const juce::var& v) { sent.push_back (v); };
    e.getControls().find ("Cutoff")->knob->setValue (2500.0, juce::sendNotificationSync);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_FLOAT_EQ ((float) sent[0]["cutoff"], 2500.0f);
    EXPECT_FLOAT_EQ ((float) sent[0]["resonance"], 0.25f);
    EXPECT_FLOAT_EQ ((float) sent[0]["drive"], 0.5f);
    EXPECT_FLOAT_EQ (e.response.cutoff, 2500.0f);
    auto& character = *e.getControls().find ("Character")->combo;
    for (const auto& [id, name, code] : std::vector<std::tuple<int, const char*, int>>{
             {1, "Clean", 0}, {2, "Warm", 1}, {3, "Aggressive", 2}, {4, "Smooth", 3}})
    {
        EXPECT_EQ (character.getItemText (id - 1), juce::String (name));
        character.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ ((int) sent.back()["character"], code) << name;
    }
}

// Drive changes only the curve's colour: the accent, amber at half drive,
// red at full drive; the curve itself stays where it was.
TEST (FilterCurve, DriveColoursTheCurveFromTheAccentThroughAmberToRed)
{
    ThemePalette::resetToDefaultsForTesting();
    struct Case
    {
        float drive;
        juce::Colour colour;
    };
    for (const auto& c : {Case{0.0f, ThemePalette::instance().accent.primary}, Case{0.5f, juce::Colour (0xffffd040)},
                          Case{1.0f, juce::Colour (0xffff3030)}})
    {
        FilterCurveVisualizer curve;
        curve.setBounds (0, 0, 240, 60);
        FilterState s;
        s.drive = c.drive;
        curve.setSettings (s);
        EXPECT_EQ (curve.curveColour(), c.colour) << c.drive;
        juce::Image image (juce::Image::ARGB, 240, 60, true);
        {
            juce::Graphics g (image);
            curve.paintEntireComponent (g, false);
        }
        // The flat stretch of the low-pass, left of the cutoff: the line glows
        // in the curve's colour, so its lit pixels carry that colour's hue.
        const int x = 30;
        const auto hueGap = [] (float a, float b) { const float d = std::abs (a - b); return std::min (d, 1.0f - d); };
        juce::Colour best;
        float nearest = 1.0e9f;
        for (int y = 0; y < 60; ++y)
        {
            const auto px = image.getPixelAt (x, y);
            if (px.getSaturation() < 0.25f || px.getBrightness() < 0.35f)
                continue;
            if (const float gap = hueGap (px.getHue(), c.colour.getHue()); gap < nearest)
            {
                nearest = gap;
                best = px;
            }
        }
        EXPECT_LT (nearest, 0.04f) << c.drive << " " << best.toDisplayString (true).toStdString();
    }
}

// The box captions are small grey bold text at the left of their column,
// the knob captions bold and centred.
TEST (FilterCurve, TheCaptionsOfTheBoxesAndKnobsHaveTheirOwnStyle)
{
    VirodadTest::prepareDesktopForWindows();
    FilterInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 320);
    e.sendLookAndFeelChange();
    struct Case
    {
        const char* control;
        const char* text;
        float height;
        juce::Justification justification;
    };
    const Case cases[] = {{"Type", "Type", 9.0f, juce::Justification::centredLeft},
                          {"Slope", "Slope", 9.0f, juce::Justification::centredLeft},
                          {"Character", "Character", 9.0f, juce::Justification::centredLeft},
                          {"Cutoff", "Cutoff", 11.0f, juce::Justification::centred},
                          {"Resonance", "Reso", 11.0f, juce::Justification::centred},
                          {"Drive", "Drive", 11.0f, juce::Justification::centred}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        const auto& label = *e.getControls().find (c.control)->label;
        EXPECT_EQ (label.getText(), c.text);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.height);
        EXPECT_TRUE (label.getFont().isBold());
        EXPECT_EQ (label.getJustificationType().getFlags(), c.justification.getFlags());
        if (c.height == 9.0f)
        {
            EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff7a7d83));
        }
    }
}

// A curve 14 px high has a plot of no height: all four dB labels are drawn
// at its top, over one another.
TEST (FilterCurve, APlotOfNoHeightDrawsAllFourDbLabelsAtItsTop)
{
    ThemePalette::resetToDefaultsForTesting();
    const juce::Colour labelColour = juce::Colour (0xff606066).brighter (0.3f);
    // Pixels of the label box at label brightness.
    const auto litInLabelBox = [&] (const juce::Image& image)
    {
        int lit = 0;
        for (int y = 4; y < 13; ++y) // below the curve's line and glow along the top
            for (int x = 5; x < 45; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                    ++lit;
        return lit;
    };
    FilterCurveVisualizer curve;
    // Wide enough that the first frequency label stays clear of the dB labels.
    curve.setBounds (0, 0, 400, 14);
    juce::Image drawn (juce::Image::ARGB, 400, 14, true);
    {
        juce::Graphics g (drawn);
        curve.paintEntireComponent (g, false);
    }
    // The top label alone, as the curve draws it.
    juce::Image one (juce::Image::RGB, 400, 14, true);
    {
        juce::Graphics g (one);
        g.fillAll (juce::Colours::black);
        g.setFont (juce::Font (10.0f));
        g.setColour (labelColour);
        g.drawText ("+6dB", juce::Rectangle<float> (5.0f, 1.0f, 40.0f, 12.0f), juce::Justification::centredLeft, false);
    }
    EXPECT_GT (litInLabelBox (drawn), litInLabelBox (one) * 3 / 2) << "only the top label was drawn";
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOTS", {}); shots.isNotEmpty())
    {
        FilterInternalEffect e;
        e.setBounds (0, 0, e.getPanelWidth(), 320);
        const auto picture = e.createComponentSnapshot (e.getLocalBounds(), true, 2.0f);
        juce::File file (juce::File (shots).getChildFile ("filter-editor.png"));
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
}

namespace
{
// The three boxes are the device panels' themed ones: a wheel step down over
// a box picks its next item and the editor publishes the new code.
TEST (FilterCurve, TheBoxesAreTheThemedOnesAndTheWheelStepsThem)
{
    VirodadTest::prepareDesktopForWindows();
    FilterInternalEffect e;
    e.setBounds (0, 0, e.getPanelWidth(), 260);
    std::vector<juce::var> sent;
    e.onStateChanged = [&] (const juce::var& v) { sent.push_back (v); };
    juce::MouseWheelDetails down{};
    down.deltaY = -0.5f;
    for (const auto& [name, key, text] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"Type", "filterType", "High-Pass"}, {"Slope", "slope", "24"}, {"Character", "character", "Warm"}})
    {
        auto* box = e.getControls().find (name)->combo.get();
        ASSERT_NE (dynamic_cast<Virodad::ThemedControls::ComboBox*> (box), nullptr) << name;
        EXPECT_EQ (box->getSelectedId(), 1) << name;
        box->mouseWheelMove (mouseEventOn (*box, box->getLocalBounds().getCentre().toFloat()), down);
        EXPECT_EQ (box->getText(), juce::String (text)) << name;
        ASSERT_FALSE (sent.empty()) << name;
        EXPECT_EQ ((int) sent.back()[key], 1) << name;
    }
    EXPECT_EQ (e.response.filterType, 1);
    EXPECT_EQ (e.response.slope, 1);
}
} // namespace
