/*
 * Exercises the row of controls that edits one EQ band. setBand loads a band silently, while wheel
 * steps and typed values change the row's own copy and send it out through onBandChanged. The
 * tests gather those reports in a vector, so they check how many edits were sent as well as their
 * values. Band type, the dynamics flag and the sidechain flag decide which controls show, which
 * are enabled and what the tooltips say. The last test paints a whole panel with the row in it.
 */
#include "effecteditors/EQCurveBandRow.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

TEST (EQCurveBandRow, WheelStepsAndTypedValues)
{
    EQCurveBandRow row;
    std::vector<EQBandState> edits;
    row.onBandChanged = [&edits] (const EQBandState& b) { edits.push_back (b); };
    EQBandState b;
    b.freq = 1000.0f;
    row.setBand (0, b);
    EXPECT_TRUE (edits.empty());
    // Frequency steps by a factor of 1.02 whatever the size of the delta: 1.0 takes 1000 to 1020,
    // and 0.3 still takes a full step to 1040.4.
    row.wheelFrequency (1.0f);
    EXPECT_FLOAT_EQ (row.getBand().freq, 1020.0f);
    row.wheelFrequency (0.3f);
    EXPECT_NEAR (row.getBand().freq, 1040.4f, 1e-3);
    EXPECT_EQ (row.freqLabel.getText(), "1.04");
    EXPECT_EQ (row.freqUnit.getText(), "kHz");
    // A delta of zero has no direction, so it is no edit and the count stays at 2.
    row.wheelFrequency (0.0f);
    EXPECT_EQ (edits.size(), 2u);
    row.wheelGain (-2.0f);
    EXPECT_FLOAT_EQ (row.getBand().gain, -0.5f);
    row.wheelQ (0.5f);
    EXPECT_NEAR (row.getBand().q, 1.05f, 1e-6);
    // Text without a number is not refused: it ends at 20 Hz, the low end of the range.
    row.typeFrequency ("abc");
    EXPECT_FLOAT_EQ (row.getBand().freq, 20.0f);

    b.freq = 2500.0f;
    row.setBand (0, b);
    EXPECT_EQ (row.freqLabel.getText(), "2.5");
    // The label shortens to kilohertz, but its editor opens with plain hertz and one decimal, so
    // typed text is read in hertz.
    EXPECT_EQ (row.freqLabel.editorText(), "2500.0");
}

// Confirming a value label's editor without changing the value is no edit,
// even where the editor text differs from the label's (2.5 kHz edits as 2500.0).
TEST (EQCurveBandRow, ConfirmingAnUnchangedValueSendsNothing)
{
    EQCurveBandRow row;
    std::vector<EQBandState> edits;
    row.onBandChanged = [&edits] (const EQBandState& b) { edits.push_back (b); };
    EQBandState b;
    b.freq = 2500.0f;
    b.gain = 3.0f;
    b.q = 1.0f;
    row.setBand (0, b);

    // Goes through the label's real editor. Passing false to hideEditor keeps the typed text,
    // which commits it. The ASSERT leaves only this lambda, not the test that calls it.
    const auto typeInto = [] (juce::Label& label, const juce::String& text)
    {
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
    };
    struct Case { juce::Label* label; const char* text; };
    // These texts are the editors' own forms of 2500, 3 and 1, so confirming them leaves the band
    // as it was.
    for (const auto& c : {Case{&row.freqLabel, "2500.0"}, Case{&row.gainLabel, "3.00"}, Case{&row.qLabel, "1.0"}})
    {
        typeInto (*c.label, c.text);
        EXPECT_TRUE (edits.empty()) << c.text;
    }
    EXPECT_EQ (row.freqLabel.getText(), "2.5");
    EXPECT_EQ (row.gainLabel.getText(), "3");

    typeInto (row.freqLabel, "3000");
    // Must stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_FLOAT_EQ (edits.back().freq, 3000.0f);
    EXPECT_EQ (row.freqLabel.getText(), "3");
}

TEST (EQCurveBandRow, ControlsByTypeAndDynamics)
{
    EQCurveBandRow row;
    EQBandState b;
    // A cut has a slope in place of gain and Q, and no dynamics controls.
    b.type = eqLowCut;
    row.setBand (0, b);
    EXPECT_TRUE (row.slopeBox.isVisible());
    EXPECT_FALSE (row.gainLabel.isVisible());
    EXPECT_FALSE (row.qLabel.isVisible());
    EXPECT_FALSE (row.threshold.isVisible());
    // The knobs' pop-up texts carry their unit once.
    EXPECT_EQ (row.attack.getTextFromValue (10.0), "10ms");
    EXPECT_EQ (row.ratio.getTextFromValue (4.0), "4:1");
    // A notch keeps its Q but has neither gain nor dynamics.
    b.type = eqNotch;
    row.setBand (0, b);
    EXPECT_TRUE (row.qLabel.isVisible());
    EXPECT_FALSE (row.gainLabel.isVisible());
    EXPECT_FALSE (row.dynButton.isVisible());

    b.type = eqPeak;
    b.dynOn = false;
    row.setBand (0, b);
    EXPECT_FALSE (row.ratio.isEnabled());
    // JUCE stores a component's alpha in 8 bits, hence the tolerance.
    EXPECT_NEAR (row.ratio.getAlpha(), 0.4f, 0.005f);
    // External detection without an active sidechain is shown as a warning, in both the button's
    // colour and its tooltip, until setSidechainActive says otherwise.
    b.dynOn = b.dynExt = true;
    row.setBand (0, b);
    EXPECT_EQ (row.extButton.onColour, ThemePalette::instance().app.meters.warning);
    EXPECT_TRUE (row.extButton.getTooltip().startsWith ("No sidechain source picked"));
    row.setSidechainActive (true);
    EXPECT_TRUE (row.extButton.getTooltip().startsWith ("Detect from sidechain input"));

    int chooser = 0;
    row.onChooseSidechainSource = [&chooser] (juce::Rectangle<int>) { ++chooser; };
    // The state is set without notification and the handler called by hand, so it runs exactly
    // once per step. Switching off must not open the chooser; switching on must.
    row.extButton.setToggleState (false, juce::dontSendNotification);
    row.extButton.onClick();
    EXPECT_EQ (chooser, 0);
    row.extButton.setToggleState (true, juce::dontSendNotification);
    row.extButton.onClick();
    EXPECT_EQ (chooser, 1);
}

TEST (EQCurveBandRow, PanelScreenshotWithThreeBandsAndTheRow)
{
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    // The default look is a global pointer to a local object. The inner block destroys the panel
    // first, and the pointer is cleared before `look` goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        EQCurveInternalEffect panel;
        auto s = EQCurveState::makeInitial();
        s.bands[1].gain = -5.0f;
        s.bands[1].dynOn = true;
        s.bands[1].dynRange = 6.0f;
        panel.setState (s.toVar());
        // The row shows the selected band, so band 1 has to be selected for its dynamics button to
        // appear switched on.
        panel.getGraph().selectBand (1);
        std::array<float, 96> bins{};
        for (size_t k = 0; k < bins.size(); ++k)
            bins[k] = 0.55f + 0.2f * std::sin ((float) k * 0.3f);
        panel.updateSpectrum (bins.data(), true);
        panel.setBounds (0, 0, panel.getPanelWidth(), EQCurveInternalEffect::height);
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g (image);
            panel.paintEntireComponent (g, false);
        }
        if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile ("eq_curve_panel.png"));
            // JUCE opens an existing file for appending, so the stream is rewound and cut to
            // replace an earlier picture.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        EXPECT_TRUE (panel.getBandRow().dynButton.getToggleState());
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
