/*
 * Checks that the tuner, gate and compressor panels show a reading only when it is pushed into
 * them. Each processor is first fed a tone until it holds a valid reading, then bound to a panel
 * that is shown on the desktop. The message loop runs for a while and the panels must still be
 * blank; then one reading is handed to each by its own setter and must show at once.
 */
#include "effecteditors/CompressorInternalEffect.h"
#include "effecteditors/GateInternalEffect.h"
#include "effecteditors/TunerInternalEffect.h"
#include "effects/processors/CompressorEffectProcessor.h"
#include "effects/processors/GateEffectProcessor.h"
#include "effects/processors/TunerEffectProcessor.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A few seconds of a loud 440 Hz tone through a processor at 48 kHz.
void playTone (InternalEffectProcessor& p)
{
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    // 100 blocks of 512 frames are 51200 frames, a little over one second at 48 kHz.
    for (int b = 0; b < 100; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The sample index runs on across blocks. A block holds about 4.69 cycles of 440 Hz,
            // so restarting the sine in each one would put a jump at every block edge.
            const float v = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) (b * 512 + i) / 48000.0f);
            block.setSample (0, i, v), block.setSample (1, i, v);
        }
        p.processBlock (block);
    }
}

// Shows a component for the length of a scope, and takes it off the desktop even when a failed
// ASSERT returns early. It keeps a reference, so the component has to outlive it.
struct OnDesktop
{
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        component.addToDesktop (0);
        component.setVisible (true);
    }
    ~OnDesktop() { component.removeFromDesktop(); }
    juce::Component& component;
};
} // namespace

// The meters and readings of these panels come only from the rack's refresh:
// a shown panel bound to a processor that holds a reading takes nothing by
// itself, however long it shows.
TEST (ReadingPanels, AShownPanelTakesNoReadingOfItsOwn)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";

    TunerEffectProcessor tunerProcessor;
    playTone (tunerProcessor);
    // Without a valid reading in the processor, a blank panel later on would prove nothing.
    ASSERT_TRUE (tunerProcessor.getTunerReading().valid);
    GateEffectProcessor gateProcessor;
    playTone (gateProcessor);
    ASSERT_TRUE (gateProcessor.getGateMeter().valid);
    CompressorEffectProcessor compressorProcessor;
    playTone (compressorProcessor);
    ASSERT_TRUE (compressorProcessor.getDynamicsMeter().valid);

    TunerInternalEffect tuner;
    GateInternalEffect gate;
    CompressorInternalEffect compressor;
    tuner.setBounds (0, 0, 250, 320);
    gate.setBounds (0, 0, 320, 320);
    compressor.setBounds (0, 0, 320, 320);
    // Declared after the panels and so destroyed before them: each panel leaves the desktop while
    // it still exists.
    OnDesktop shownTuner (tuner), shownGate (gate), shownCompressor (compressor);
    tuner.setBoundProcessor (&tunerProcessor);
    gate.setBoundProcessor (&gateProcessor);
    compressor.setBoundProcessor (&compressorProcessor);

    // Running the message loop gives any timer or queued callback of the panels its chance to
    // fetch a reading.
    VirodadTest::pumpMessages (400);
    EXPECT_FALSE (tuner.getReading().active);
    EXPECT_EQ (tuner.noteLabel.getText(), "--");
    EXPECT_EQ (gate.history.getCount(), 0);
    EXPECT_EQ (compressor.curve.getMeterRepaints(), 0);

    // What the rack hands over shows at once.
    const auto r = tunerProcessor.getTunerReading();
    tuner.setReading (r.frequencyHz, r.cents, r.confidence, r.note, r.valid);
    EXPECT_EQ (tuner.noteLabel.getText(), "A");
    // One push makes one history entry, so a count of 1 also shows that nothing was added in
    // between.
    gate.pushGateMeter (gateProcessor.getGateMeter());
    EXPECT_EQ (gate.history.getCount(), 1);
    const auto m = compressorProcessor.getDynamicsMeter();
    compressor.updateMeters (m.inputDb, m.outputDb, m.reductionDb, m.valid);
    EXPECT_EQ (compressor.curve.getMeterRepaints(), 1);

    tuner.setBoundProcessor (nullptr);
    gate.setBoundProcessor (nullptr);
    compressor.setBoundProcessor (nullptr);
}
