#pragma once

#include "engine/pitch/PitchContour.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

// Finds the pitch track of a clip: an NSDF period detector over FFT
// autocorrelations with several candidates per frame, and a Viterbi path
// through the candidates and an unvoiced state. Pure and re-entrant; any
// thread but the audio thread.
class PitchContourAnalyzer
{
public:
    struct Params
    {
        double minFrequencyHz = 55.0;
        double maxFrequencyHz = 1500.0;
        int hopSize = 256;
        float minClarity = 0.5f;
        float absoluteRmsFloor = 0.0001f;
        float relativeGateDb = -40.0f;
        double highPassHz = 40.0;
        int maxCandidates = 8;
        float transitionCents = 60.0f;
        float voicingSwitchProbability = 0.02f;
        float tailTrimDb = 24.0f;
        std::function<void (float)> progress;
        std::function<bool()> shouldCancel;
    };

    static Virodad::PitchContour analyze (const juce::AudioBuffer<float>& audio, double sampleRate,
                                          const Params& params);
};

struct PitchContourSummary
{
    int loudFrames = 0;
    int voicedFrames = 0;
    double voicedFraction = 0.0;
    double meanClarity = 0.0;
    bool looksPitched = true;
};

PitchContourSummary summarizePitchContour (const Virodad::PitchContour& contour);
