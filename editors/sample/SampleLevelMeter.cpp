/*
 * Measures the tenth of a second of audio that ends at a given position and draws it as an RMS bar
 * and a peak bar beside a dB scale. feed computes both levels and raises the peak at once, while
 * tick lets the peak rest for a while and then sink. Both change the same peak and hold counter,
 * which paint reads, and they ask for a repaint when the picture has to change. Without usable
 * audio, feed falls back to reset.
 */
#include "editors/sample/SampleLevelMeter.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad
{
namespace
{
// The limit of 1.0e-6, or -120 dB, keeps zero away from the logarithm; at or below it the level
// counts as rest.
float toDb (double linear)
{
    return linear > 1.0e-6 ? (float)(20.0 * std::log10 (linear)) : SampleEditorContainer::SampleLevelMeter::restDb;
}

// Maps -60..0 dB to 0..1, so -12 dB gives 0.8; levels outside stick to the ends.
float fraction (float db)
{
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}
} // namespace

SampleEditorContainer::SampleLevelMeter::SampleLevelMeter() : UiClockedTimer (this, UiClockedTimer::ownerBound)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (clockHz);
}

void SampleEditorContainer::SampleLevelMeter::reset()
{
    // Repeated calls without audio cost no repaint.
    if (isAtRest())
        return;
    rmsDb = peakDb = restDb;
    holdLeft = 0;
    repaint();
}

void SampleEditorContainer::SampleLevelMeter::feed (const juce::AudioBuffer<float>* audio, double rate, double seconds, float gain)
{
    if (audio == nullptr || !(rate > 0.0) || audio->getNumSamples() < 1 || audio->getNumChannels() < 1)
    {
        reset();
        return;
    }
    const int samples = audio->getNumSamples();
    // At 48000 Hz and 2 s the window is samples 91200 to 96000. Near the start it gets shorter, at
    // 0 s it is empty and the meter resets, and a position past the end measures the last tenth.
    const int end = (int)juce::jlimit<double> (0.0, samples, std::round (rate * seconds));
    const int length = juce::jmax ((int)(rate * 0.1), 1);
    const int start = juce::jmax (end - length, 0);
    if (end <= start)
    {
        reset();
        return;
    }
    double sum = 0.0, peak = 0.0;
    for (int ch = 0; ch < audio->getNumChannels(); ++ch)
    {
        const float* data = audio->getReadPointer (ch);
        for (int i = start; i < end; ++i)
        {
            const double v = (double)data[i] * gain;
            sum += v * v;
            peak = juce::jmax (peak, std::abs (v));
        }
    }
    // The squares of all channels share one mean, so a stereo clip with one silent side reads
    // about 3 dB below the other side alone. The peak is the largest single sample of any channel.
    const float rms = toDb (std::sqrt (sum / ((double)audio->getNumChannels() * (end - start))));
    bool changed = false;
    // Compared with the stored level, not the last measured one: tiny changes cause no repaint,
    // yet a slow drift shows once it adds up to more than 0.05 dB.
    if (std::abs (rms - rmsDb) > 0.05f)
    {
        rmsDb = rms;
        changed = true;
    }
    // An equal peak restarts the hold as well. A lower one changes nothing here and leaves the
    // fall to tick.
    if (const float p = toDb (peak); p >= peakDb)
    {
        changed = changed || p != peakDb;
        peakDb = p;
        holdLeft = holdTicks;
    }
    if (changed)
        repaint();
}

void SampleEditorContainer::SampleLevelMeter::tick()
{
    if (holdLeft > 0)
    {
        // One repaint as the hold runs out, because paint draws the white line only while holdLeft
        // is above 0. The fall begins with the next tick.
        if (--holdLeft == 0)
            repaint();
        return;
    }
    if (peakDb > restDb)
    {
        // Half a dB per tick, so a fall of 12 dB takes 24 ticks; it stops exactly at restDb, where
        // the repaints end too.
        peakDb = juce::jmax (restDb, peakDb - 0.5f);
        repaint();
    }
}

void SampleEditorContainer::SampleLevelMeter::paint (juce::Graphics& g)
{
    ++paints;
    if (getWidth() < 5 || getHeight() < 5)
        return;
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.app.tracks.laneBgDark);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.drawRect (getLocalBounds().reduced (2), 1);

    // The right 14 px hold the scale.
    const auto area = juce::Rectangle<int> (4, 4, getWidth() - 22, getHeight() - 8);
    if (area.getWidth() <= 5)
        return;
    // Two bars with a 2 px gap: a width of 20 gives 9 and 9, and with 21 the peak bar gets the odd
    // pixel.
    const int rmsWidth = juce::jmin (area.getWidth(), (area.getWidth() - 2) / 2);
    const auto rmsBar = area.withWidth (rmsWidth);
    const auto peakBar = area.withTrimmedLeft (rmsWidth + 2);
    const auto drawBar = [&] (juce::Rectangle<int> bar, float db, const char* label, bool held)
    {
        g.setColour (juce::Colour (0xff101010));
        g.fillRect (bar);
        if (db > restDb)
        {
            const int h = juce::roundToInt (bar.getHeight() * fraction (db));
            // The ramp spans the whole bar, not just the filled part, so a colour stands for the
            // same level at any reading. The stop at 0.75 lies at -15 dB.
            juce::ColourGradient ramp (juce::Colour (0xff2ea04a), 0.0f, (float)bar.getBottom(), juce::Colour (0xffdc5050),
                                       0.0f, (float)bar.getY(), false);
            ramp.addColour (0.75, juce::Colour (0xffd9b23a));
            g.setGradientFill (ramp);
            g.fillRect (bar.withTop (bar.getBottom() - h));
        }
        if (held)
        {
            const float y = bar.getBottom() - bar.getHeight() * fraction (peakDb);
            g.setColour (juce::Colours::white.withAlpha (0.85f));
            // The 2 px line is held below the bar's top edge, so a peak of 0 dB or more stays
            // visible.
            g.fillRect ((float)bar.getX(), juce::jmax ((float)bar.getY(), y - 1.0f), (float)bar.getWidth(), 2.0f);
        }
        if (bar.getWidth() >= 3 && bar.getHeight() >= 24)
        {
            // Turned a quarter anticlockwise, reading upwards, near the bar's top.
            const juce::Graphics::ScopedSaveState save (g);
            const float cx = (float)bar.getCentreX(), cy = (float)bar.getY() + 18.0f;
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, cx, cy));
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            g.setFont (8.0f);
            g.drawText (label, juce::Rectangle<float> (cx - 14.0f, cy - 5.0f, 28.0f, 10.0f), juce::Justification::centred,
                        false);
        }
    };
    drawBar (rmsBar, rmsDb, "RMS", false);
    drawBar (peakBar, peakDb, "PEAK", holdLeft > 0);

    g.setColour (juce::Colour (0xff8a8a8a));
    g.setFont (8.0f);
    const int span = getHeight() - 4;
    for (const int db : {0, -6, -12, -24, -48})
    {
        // For a height of 104 the span is 100, so -12 dB gives f = 80 and its text starts at y =
        // 18.
        const int f = juce::roundToInt (fraction ((float)db) * span);
        g.drawText (juce::String (db), getWidth() - 16, span - f - 2, 13, 9,
                    juce::Justification::centredRight, false);
    }
}
} // namespace Virodad
