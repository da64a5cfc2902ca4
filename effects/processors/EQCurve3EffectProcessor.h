#pragma once

#include "effects/eq/SpectrumAnalyser.h"
#include "effects/processors/ThreeBandEQProcessorBase.h"

// The "eqcurve3" effect: the three-band equaliser with a 96-band spectrum of
// its output for the editor, analysed only while the editor polls.
class EQCurve3EffectProcessor final : public eq3_detail::ThreeBandEQProcessorBase
{
public:
    void prepareAnalysis (double sampleRate) override { analyser.prepare (sampleRate); }
    void analyseBlock (const juce::AudioBuffer<float>& processed) override { analyser.pushBlock (processed); }
    void resetAnalysis() override { analyser.reset(); }
    bool hasSpectrum() const override { return true; }
    bool copySpectrum (float* bins96) override { return analyser.copyBins (bins96); }

private:
    SpectrumAnalyser analyser;
};
