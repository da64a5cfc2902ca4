/*
 * Brings a panel to a presentable state and paints it into an image. Time passes by running the
 * message loop in short slices, so a panel's own timers and repaints do the settling. Depending on
 * the device, the wait is plain pumping, polling until samples are loaded, or pumping mixed with
 * blocks of a synthetic chord sent through the effect. The message loop may only be run from the
 * message thread, so the pumping is skipped elsewhere.
 */
#include "app/ManualShotSettle.h"

#include "app/ManualShotTargets.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "instruments/SfzInstrumentProcessor.h"
#include "theme/ThemePalette.h"
#include "widgets/InternalEffectComponent.h"

#include <cmath>

namespace Virodad
{
namespace
{
bool hasMessageLoop()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// Lets the message loop run for the slice: the timers that fall due in it
// (and the repaints and updates they post) run as they would in the app.
void runMessagesFor (int milliseconds)
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->runDispatchLoopUntil (milliseconds);
}

double saw (double phase) { return 2.0 * (phase - std::floor (phase + 0.5)); }
} // namespace

void pumpTimersFor (int milliseconds)
{
    if (!hasMessageLoop())
        return;
    // The last slice takes what remains: 40 ms runs as 25 and then 15.
    for (int left = milliseconds; left > 0; left -= 25)
        runMessagesFor (juce::jmin (25, left));
}

juce::Image captureComponentForShot (juce::Component& component, int width, int height, const ShotSettle& settle)
{
    component.setVisible (true);
    component.setBounds (0, 0, width, height);
    // setBounds only calls resized when the size changes, so this call makes sure the layout runs
    // even if the panel already had this size.
    component.resized();
    component.repaint();
    if (settle)
        settle (3000);
    else if (hasMessageLoop())
        pumpTimersFor (3000);

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image); // done drawing before the image is handed on
        // What a device panel is seen on in its own window.
        g.fillAll (ThemePalette::instance().app.pluginWindow.background);
        // True ignores the component's own alpha, so the panel is drawn at full opacity.
        component.paintEntireComponent (g, true);
    }
    return image;
}

void waitForSfzReady (SfzInstrumentProcessor& instrument)
{
    for (int waited = 0; waited < 30000; waited += 50)
    {
        // Pumping rather than sleeping lets work posted to the message thread run between two
        // checks.
        pumpTimersFor (50);
        if (instrument.isSoundInstalled() && instrument.getLoadProgress() >= 1.0f)
            return;
    }
}

void renderShotTestSignal (juce::AudioBuffer<float>& buffer, std::array<double, 3>& phases, juce::Random& random,
                           double sampleRate)
{
    static constexpr double frequencies[] = {110.0, 220.0, 329.628};
    const int n = buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        // Each channel starts from the same phases, so left and right carry the same chord; the
        // caller's phases move on once, after both are written.
        auto p = phases;
        const float scale = ch == 0 ? 1.0f : 0.95f;
        auto* out = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            const double noise = random.nextFloat() - 0.5;
            const double v = 0.45 * saw (p[0]) + 0.3 * saw (p[1]) + 0.2 * saw (p[2]) + 0.05 * noise;
            // The weights add up to at most 0.975 with the noise, so the peak stays below 0.6 and
            // leaves headroom.
            out[i] = (float) (0.6 * v) * scale;
            for (size_t k = 0; k < 3; ++k)
                p[k] += frequencies[k] / sampleRate;
        }
    }
    for (size_t k = 0; k < 3; ++k)
    {
        const double advanced = phases[k] + frequencies[k] / sampleRate * n;
        // Keeps only the fraction of a cycle: at 44100 Hz a block of 256 moves the 220 Hz saw by
        // about 1.277 cycles, stored as 0.277 from a start of 0.
        phases[k] = advanced - std::floor (advanced);
    }
}

void warmUpEffectForShot (ShotTarget& target, int milliseconds)
{
    auto* processor = target.processor.get();
    if (processor == nullptr)
    {
        pumpTimersFor (milliseconds);
        return;
    }
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;
    processor->prepareToPlay (sampleRate, blockSize);
    processor->reset();
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    // The fixed seed gives the same noise sequence on each run.
    juce::Random random (23069);
    std::array<double, 3> phases{};
    // Only the two EQ pictures show the analyser; other panels keep their idle look.
    auto* editor = dynamic_cast<InternalEffectComponent*> (target.panel.get());
    if (editor != nullptr && editor->getEffectTypeId() != "eqcurve" && editor->getEffectTypeId() != "eqcurve3")
        editor = nullptr;

    // 3000 ms makes 120 passes. Each feeds 4 x 256 samples, about 23 ms of sound, against a 25 ms
    // timer slice, so signal and timers advance at nearly the same pace.
    const int passes = juce::jmax (1, milliseconds / 25);
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int block = 0; block < 4; ++block)
        {
            renderShotTestSignal (buffer, phases, random, sampleRate);
            // Comes before the block so that the state given to the processor when the target was
            // made is in effect for the sound.
            processor->applyPendingState();
            processor->processBlock (buffer);
        }
        // A pass without a fresh frame keeps the last one on show.
        std::array<float, 96> bins{};
        if (editor != nullptr && processor->hasSpectrum() && processor->copySpectrum (bins.data()))
        {
            editor->setSpectrumSampleRate (processor->getSampleRate());
            editor->updateSpectrum (bins.data(), true);
        }
        if (hasMessageLoop())
            runMessagesFor (25);
    }
}
} // namespace Virodad
