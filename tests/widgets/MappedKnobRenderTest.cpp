/*
 * Paints knobs into memory images to check their pixels, then checks how modulation in a processor
 * reaches the knobs of a panel. The fixture pairs a mapped knob with a plain slider of the same
 * look, range, value and size, so the slider's picture is the reference for the knob's cached
 * body, and the render count tells a reused body from a redrawn one. The sync tests use small
 * processors that only register parameters. Accent colours are shared between tests, so those that
 * change them reset them at the end.
 */
#include "widgets/MappedKnob.h"
#include "widgets/MappedKnobSync.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// Paints without a window. The image grows with the scale and the transform enlarges the drawing
// to fill it, as on a denser screen: a 48 pixel knob at scale 2 gives 96 pixels. Whatever the
// component draws outside its bounds is cut off by the image.
juce::Image paintAt (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float)c.getWidth() * scale),
                       juce::roundToInt ((float)c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

class KnobRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows(); // before the first control opens the display
        // Clears any accents an earlier test left in the shared palette.
        ThemePalette::resetToDefaultsForTesting();
        look = std::make_unique<CustomLookAndFeel>();
        knob = std::make_unique<MappedKnob>();
        plain = std::make_unique<juce::Slider>();
        // The casts give both pointers one type; without them the braced list would not compile.
        for (juce::Slider* s : {(juce::Slider*)knob.get(), plain.get()})
        {
            s->setLookAndFeel (look.get());
            s->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            s->setRange (0.0, 1.0);
            s->setValue (0.3, juce::dontSendNotification);
            s->setBounds (0, 0, 48, 48);
        }
        // The knob may carry colours of its own. Copying them to the plain slider makes any
        // remaining difference one of drawing, not of colour.
        plain->setColour (juce::Slider::rotarySliderFillColourId,
                          knob->findColour (juce::Slider::rotarySliderFillColourId));
        plain->setColour (juce::Slider::rotarySliderOutlineColourId,
                          knob->findColour (juce::Slider::rotarySliderOutlineColourId));
        plain->setColour (juce::Slider::backgroundColourId, knob->findColour (juce::Slider::backgroundColourId));
    }
    // A look and feel must not be deleted while a component still uses it, so both sliders let go
    // first. The null checks cover a SetUp that ended before making them.
    void TearDown() override
    {
        if (knob != nullptr)
            knob->setLookAndFeel (nullptr);
        if (plain != nullptr)
            plain->setLookAndFeel (nullptr);
    }

    // Declared first and therefore destroyed last, after the sliders that point to it.
    std::unique_ptr<CustomLookAndFeel> look;
    std::unique_ptr<MappedKnob> knob; // made in SetUp, after the desktop is ready
    std::unique_ptr<juce::Slider> plain;
};
} // namespace

// Only faint edge pixels may round differently after the trip through the image.
TEST_F (KnobRender, TheCachedBodyIsTheSlidersOwnDrawing)
{
    EXPECT_LE (VirodadTest::differingPixels (paintAt (*knob), paintAt (*plain)), 12);
    // A second value shows that the cached body follows the slider and is not left at 0.3.
    knob->setValue (0.8, juce::dontSendNotification);
    plain->setValue (0.8, juce::dontSendNotification);
    EXPECT_LE (VirodadTest::differingPixels (paintAt (*knob), paintAt (*plain)), 12);
    // On a screen of twice the density the body is drawn at twice the size, not enlarged.
    EXPECT_LE (VirodadTest::differingPixels (paintAt (*knob, 2.0f), paintAt (*plain, 2.0f)), 40);
    // An enlarged drawing of the scale-1 image would differ all along the arcs.
    knob->setValue (0.3, juce::dontSendNotification);
    juce::Image small = paintAt (*knob), enlarged (juce::Image::ARGB, 96, 96, true);
    {
        juce::Graphics g (enlarged);
        g.drawImageTransformed (small, juce::AffineTransform::scale (2.0f));
    }
    plain->setValue (0.3, juce::dontSendNotification);
    // The same limit of 40 is used the other way round, which proves it tight enough to catch an
    // enlarged body in the comparison above.
    EXPECT_GT (VirodadTest::differingPixels (enlarged, paintAt (*plain, 2.0f)), 40);
}

TEST_F (KnobRender, RedrawsTheBodyOnlyWhenWhatItShowsChanges)
{
    paintAt (*knob);
    // Stops here if the first paint did not draw the body once, since the later counts build on
    // it.
    ASSERT_EQ (knob->getBodyRenderCount(), 1);
    paintAt (*knob);
    knob->setPendingDisplay (0.9f); // the ghost is drawn over the body
    knob->hasOwnedModulator = true; // so is the marker
    paintAt (*knob);
    EXPECT_EQ (knob->getBodyRenderCount(), 1);

    // Each entry alters one thing the body depends on and must cost exactly one redraw. The
    // changes add up and are not undone, so each is a single step from the picture before it.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"value", [&] { knob->setValue (0.5, juce::dontSendNotification); }},
        {"size", [&] { knob->setSize (40, 40); }},
        {"enablement", [&] { knob->setEnabled (false); }},
        {"fill colour", [&] { knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red); }},
        {"angles", [&] { knob->setRotaryParameters (0.5f, 5.0f, true); }},
        {"accent",
         [] { ThemePalette::setAccentColours (juce::Colours::orange, juce::Colours::blue, juce::Colours::green); }},
        {"scale", [] {}},
    };
    int expected = 1;
    for (const auto& [what, change] : changes)
    {
        change();
        // The scale entry has an empty function because its change is made here, by painting at 2.
        paintAt (*knob, std::string (what) == "scale" ? 2.0f : 1.0f);
        EXPECT_EQ (knob->getBodyRenderCount(), ++expected) << what;
    }
    ThemePalette::resetToDefaultsForTesting();
}

// What is drawn over the body, each in its accent: the ghost (tertiary for a
// live display, secondary for a link's), the owned-modulation arc (primary)
// and the corner dots, probed where the drawing rules put them.
TEST_F (KnobRender, OverlaysAndMarkersTakeTheirAccentWhereTheRulesPutThem)
{
    // The accents are passed as primary, secondary, tertiary. Pure colours let one channel name
    // the accent even where edges are blended.
    const auto red = juce::Colour (0xFFFF0000), green = juce::Colour (0xFF00FF00), blue = juce::Colour (0xFF0000FF);
    ThemePalette::setAccentColours (blue, green, red);
    // 48 x 48 without a text box: the overlays' area is inset by 3, half of it 21.
    const auto params = knob->getRotaryParameters();
    // Turns a position along the knob's travel, 0 to 1, into a pixel. Rotary angles run clockwise
    // from the top, which is also how getPointOnCircumference measures them.
    const auto onArc = [&] (float proportion, float radius)
    {
        const float angle = params.startAngleRadians + proportion * (params.endAngleRadians - params.startAngleRadians);
        return juce::Point<float> (24.0f, 24.0f).getPointOnCircumference (radius, angle).toInt();
    };
    // A channel names the colour only if it is more than twice each of the others: (200, 90, 80)
    // is red, while (200, 120, 80) is mixed, as is any grey.
    const auto dominant = [] (juce::Colour c)
    {
        const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
        return r > 2 * std::max (g, b) ? "red" : g > 2 * std::max (r, b) ? "green" : b > 2 * std::max (r, g) ? "blue" : "mixed";
    };
    struct Case
    {
        const char* state;
        std::function<void()> set;
        juce::Point<int> probe;
        const char* colour;
    };
    // The knob stands at 0.3. The ghosts point to 0.75, so 0.6 lies between the two, and an offset
    // of 0.4 reaches 0.7, so 0.5 is the middle of the modulation arc.
    const Case cases[] = {
        {"live ghost", [&] { knob->setPendingDisplay (0.75f); }, onArc (0.6f, 19.0f), "red"},
        {"link ghost", [&] { knob->setValueFromSidechain (0.75, 0.75f, true); }, onArc (0.6f, 19.0f), "green"},
        {"owned modulation", [&] { knob->setOwnedModulationOffset (0.4f); }, onArc (0.5f, 19.5f), "blue"},
        {"own modulator dot", [&] { knob->hasOwnedModulator = true; }, {44, 4}, "blue"},
        {"automation dot", [&] { knob->hasAutomation = [] { return true; }; }, {40, 40}, "red"},
    };
    for (const auto& c : cases)
    {
        // Every overlay is removed before each case, so the picture taken before the change shows
        // the knob without them and no case inherits the marker of the last.
        knob->cancelTakeover(); // drops a ghost of either kind
        knob->clearOwnedModulationDisplay();
        knob->hasOwnedModulator = false;
        knob->hasAutomation = nullptr;
        const auto before = paintAt (*knob).getPixelAt (c.probe.x, c.probe.y);
        c.set();
        const auto after = paintAt (*knob).getPixelAt (c.probe.x, c.probe.y);
        EXPECT_STREQ (dominant (after), c.colour) << c.state << " " << after.toDisplayString (true);
        EXPECT_STRNE (dominant (before), c.colour) << c.state << ": the probe shows the overlay, not the body";
    }
    ThemePalette::resetToDefaultsForTesting();
}

TEST_F (KnobRender, GlowMarginAndEmptyKnobs)
{
    // Half the smaller side s: none while s - 3 <= 1, else ceil(1.49 (s - 3) - s).
    const std::pair<juce::Rectangle<int>, int> cases[] = {
        {{0, 0, 8, 8}, 0}, {{0, 0, 20, 20}, 1}, {{0, 0, 48, 48}, 8}, {{0, 0, 100, 60}, 11}};
    // For 48 x 48, s is 24 and 1.49 x 21 - 24 = 7.29, rounded up to 8. For 100 x 60 the smaller
    // side counts: s is 30 and 1.49 x 27 - 30 = 10.23 gives 11. At 8 x 8, s - 3 is just 1, so
    // there is no margin.
    for (const auto& [bounds, margin] : cases)
    {
        knob->setBounds (bounds);
        EXPECT_EQ (knob->glowMargin(), margin) << bounds.toString();
    }
    // With no width there is no body to draw. The knob is painted into a separate small image
    // because paintAt would make one of zero width.
    knob->setSize (0, 30);
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    knob->paint (g);
    EXPECT_EQ (knob->getBodyRenderCount(), 0);
}

TEST (MappedKnobRampTimer, TicksCallItsFunction)
{
    VirodadTest::prepareDesktopForWindows();
    MappedKnob knob;
    int ticks = 0;
    knob.rampTimer.onTick = [&] { ++ticks; };
    knob.rampTimer.startTimerHz (100);
    // Timer callbacks arrive through the message loop, so it has to be pumped. Waiting for three
    // ticks shows that the timer repeats.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ticks >= 3; }));
    knob.rampTimer.stopTimer();
    // ticks is declared after the knob and so dies first; the function that refers to it is
    // dropped before then.
    knob.rampTimer.onTick = nullptr;
}

namespace
{
struct Instrument : InternalInstrumentProcessor
{
    Instrument()
    {
        // The final 1 marks a logarithmic target, the number the sync test expects in
        // parameterScaleKind. mix leaves it out and ends up with 0.
        addModulationTarget ("cutoff", &cutoff, 20.0f, 20000.0f, 1);
        addModulationTarget ("mix", &mix, 0.0f, 1.0f);
    }
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getName() override { return "Test"; }
    float cutoff = 1000.0f, mix = 0.5f;
};

// The effect counterpart. Its values sit in a table in the order the parameters were added: drive
// at 0, freq at 1.
struct Effect : InternalEffectProcessor
{
    Effect()
    {
        addModulatableParameter ("drive", &drive, 0.0f, 1.0f);
        addModulatableParameter ("freq", &freq, 20.0f, 20000.0f, ModulatableParameter::logarithmic);
        // A negative entry means not modulated. Zero cannot serve for that, being a real position
        // that a test below sets.
        modulationValues.fill (-1.0f);
    }
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    float drive = 0.0f, freq = 1000.0f;
};

// The caller owns the knob, since the panel keeps only a pointer to it. The range is set before
// the value because the slider's default range would clip a value such as 1000.
std::unique_ptr<MappedKnob> knobFor (const char* id, double lo, double hi, double value, juce::Component& panel)
{
    auto k = std::make_unique<MappedKnob>();
    k->parameterId = id;
    k->setRange (lo, hi);
    k->setValue (value, juce::dontSendNotification);
    panel.addAndMakeVisible (*k);
    return k;
}
} // namespace

TEST (MappedKnobSync, InstrumentModulationShowsAsTheGhost)
{
    VirodadTest::prepareDesktopForWindows();
    juce::Component panel, row;
    panel.addAndMakeVisible (row);
    auto cutoff = knobFor ("cutoff", 20.0, 20000.0, 20.0, row); // nested: the walk goes depth first
    auto mix = knobFor ("mix", 0.0, 1.0, 0.5, panel);
    auto unnamed = knobFor ("", 0.0, 1.0, 0.5, panel);

    Instrument instrument;
    // mix gets no value between begin and end, so it must show no ghost for this block.
    instrument.beginModulationBlock();
    instrument.setModulationValue ("cutoff", 0.5f); // logarithmic: sqrt(20 x 20000) = 632.5 Hz
    instrument.endModulationBlock();
    // The ghost goes by the real value: 0.5 on the logarithmic scale is 632.5 Hz, which is 612.5 /
    // 19980 = 0.0307 of the knob's linear travel, not 0.5.
    Virodad::syncMappedKnobsFromProcessor (panel, &instrument);

    EXPECT_EQ (cutoff->parameterScaleKind, 1);
    EXPECT_TRUE (cutoff->parameterInfoCached);
    // The ghost sits where 632.5 Hz sits on the knob's own (linear) range.
    EXPECT_NEAR (cutoff->getPendingProportion(), (632.456 - 20.0) / 19980.0, 1e-4);
    EXPECT_EQ (cutoff->getPendingMode(), 2);
    EXPECT_LT (mix->getPendingProportion(), 0.0f) << "not modulated this block";
    EXPECT_EQ (mix->parameterScaleKind, 0);
    EXPECT_LT (unnamed->getPendingProportion(), 0.0f);

    // The scale is learnt once per knob.
    cutoff->parameterScaleKind = 0;
    // parameterInfoCached is still set, so this pass leaves the altered 0 alone; a new lookup
    // would write 1 again.
    Virodad::syncMappedKnobsFromProcessor (panel, &instrument);
    EXPECT_EQ (cutoff->parameterScaleKind, 0);

    // Without a processor the sync removes the ghosts, so a knob does not keep showing the last
    // one.
    Virodad::syncMappedKnobsFromProcessor (panel, nullptr);
    EXPECT_LT (cutoff->getPendingProportion(), 0.0f);
}

TEST (MappedKnobSync, EffectTableShowsAsTheGhost)
{
    VirodadTest::prepareDesktopForWindows();
    juce::Component panel;
    auto drive = knobFor ("drive", 0.0, 10.0, 0.0, panel);
    auto freq = knobFor ("freq", 20.0, 20000.0, 1000.0, panel);
    auto other = knobFor ("unknown", 0.0, 1.0, 0.0, panel);
    // A ghost set by hand, so the test can see the sync take it away.
    other->setPendingDisplay (0.4f);

    Effect effect;
    effect.modulationValues[0] = 0.25f;
    Virodad::syncMappedKnobsFromEffect (panel, &effect);
    // The table's 0.25 is used directly as a share of the knob's travel. Going by the real value,
    // 0.25 on a knob of 0 to 10 would give 0.025.
    EXPECT_NEAR (drive->getPendingProportion(), 0.25, 1e-6);
    EXPECT_EQ (freq->parameterScaleKind, 1);
    EXPECT_LT (freq->getPendingProportion(), 0.0f);
    EXPECT_LT (other->getPendingProportion(), 0.0f) << "an id the table does not list has no ghost";

    // Showing the knob's own value is no ghost at all.
    effect.modulationValues[0] = 0.0f;
    Virodad::syncMappedKnobsFromEffect (panel, &effect);
    EXPECT_LT (drive->getPendingProportion(), 0.0f);
}

TEST (MappedKnobSync, KnobsBindToListedModulationTargetsOnly)
{
    juce::Component panel, row;
    panel.addAndMakeVisible (row);
    MappedKnob cutoff, unknown, none;
    cutoff.modulationTargetId = "cutoff";
    unknown.modulationTargetId = "Cutoff"; // ids compare exactly
    row.addAndMakeVisible (cutoff);        // nested: any depth
    panel.addAndMakeVisible (unknown);
    panel.addAndMakeVisible (none);

    Instrument instrument;
    ASSERT_NE (instrument.findModulationTargetEntry ("mix"), nullptr);
    EXPECT_FLOAT_EQ (instrument.findModulationTargetEntry ("cutoff")->maximum, 20000.0f);
    EXPECT_EQ (instrument.findModulationTargetEntry ("nope"), nullptr);

    Virodad::bindKnobsToModulationTargets (panel, &instrument);
    EXPECT_TRUE (cutoff.boundToModulationTarget);
    // Binding also brings over the target's scale, the 1 with which cutoff was registered.
    EXPECT_EQ (cutoff.modulationDisplayKind, 1);
    EXPECT_FALSE (unknown.boundToModulationTarget);
    EXPECT_FALSE (none.boundToModulationTarget);
    Virodad::bindKnobsToModulationTargets (panel, nullptr); // no instrument: nothing changes
    EXPECT_TRUE (cutoff.boundToModulationTarget);
}
