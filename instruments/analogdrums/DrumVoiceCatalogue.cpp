/*
 * Maps a category and a model index to a display name, a loudness factor and a new voice object.
 * Names and gains come from one table per category, while the voice classes are chosen by a
 * separate nested switch, so the two have to be kept in the same order by hand. createVoice joins
 * both: it builds the voice and then hands it the gain of its row. The tables are constant, so
 * lookups share no changing state.
 */
#include "instruments/analogdrums/DrumVoiceCatalogue.h"

#include "instruments/analogdrums/ExperimentalDrumVoice.h"
#include "instruments/analogdrums/ExtendedDrumVoice.h"
#include "instruments/analogdrums/KickTomVoices.h"
#include "instruments/analogdrums/MetalVoices.h"
#include "instruments/analogdrums/SnareVoices.h"

#include <algorithm>

namespace AnalogDrums
{
namespace
{
// One catalogue row; its position in the array is the model index, so reordering rows also means
// reordering the cases in makeVoice.
struct Row
{
    const char* name;
    // Factor handed to setModelGain to level the models against each other; the first row of each
    // category is 1.
    float gain;
};

constexpr Row kicks[] = {{"Analog", 1.0f}, {"808", 1.079f}, {"FM", 0.85f}, {"Noise", 2.561f}, {"Punch", 1.578f},
                         {"Hard", 1.237f}, {"Membrane", 1.395f}, {"Feedback", 1.935f}, {"Sync Drum", 1.386f}};
constexpr Row snares[] = {{"Analog", 1.0f}, {"808", 2.399f}, {"Clap", 1.406f}, {"Rim", 1.128f}, {"FM", 1.46f},
                          {"Membrane", 0.98f}, {"Ensemble Clap", 3.915f}, {"Fold Drum", 1.553f}, {"Sputter", 1.779f},
                          {"Spring", 8.141f}};
constexpr Row toms[] = {{"Analog", 1.0f}, {"808", 0.941f}, {"FM", 0.942f}, {"Conga", 1.314f},
                        {"Bongo", 1.123f}, {"Laser", 1.192f}, {"Sync Drum", 1.303f}, {"Fold Drum", 1.611f}};
constexpr Row hats[] = {{"Metallic", 1.0f}, {"FM", 0.809f}, {"Noise", 0.856f}, {"Shaker", 1.207f},
                        {"Osc Bank", 1.901f}, {"Tambourine", 0.831f}, {"Cabasa", 1.844f}, {"Sputter", 1.399f}};
constexpr Row cymbals[] = {{"Standard", 1.0f}, {"Ride", 1.867f}, {"Crash", 0.719f}, {"Cowbell", 0.5f},
                           {"Bell", 1.147f}, {"Modal", 1.224f}, {"Gong", 1.747f}, {"Spring", 7.45f}};

// Returns a category's table and its length. The counts are written by hand and must follow the
// arrays: one that is too large would let the clamp in modelName read past the end.
const Row* rows (int category, int& count) noexcept
{
    switch (category)
    {
        case kick: count = 9; return kicks;
        case snare: count = 10; return snares;
        case tom: count = 8; return toms;
        case hiHat: count = 8; return hats;
        case cymbal: count = 8; return cymbals;
        // An unknown category counts one model and has no table, so the lookups test for null
        // before indexing.
        default: count = 1; return nullptr;
    }
}
} // namespace

int modelCount (int category) noexcept
{
    int count = 1;
    rows (category, count);
    return count;
}

const char* modelName (int category, int model) noexcept
{
    int count = 1;
    const auto* table = rows (category, count);
    // Clamps instead of failing: index 12 among the nine kicks reads row 8, a negative index row
    // 0.
    return table == nullptr ? "?" : table[std::clamp (model, 0, count - 1)].name;
}

float modelGain (int category, int model) noexcept
{
    int count = 1;
    const auto* table = rows (category, count);
    return table == nullptr ? 1.0f : table[std::clamp (model, 0, count - 1)].gain;
}

std::unique_ptr<DrumVoice> makeVoice (int category, int model)
{
    // Falls back to 0 for an index outside the table, so the inner switches see valid indices
    // only. For an unknown category modelCount is 1, which forces 0.
    if (model < 1 || model >= modelCount (category))
        model = 0;
    switch (category)
    {
        case snare:
            switch (model)
            {
                case 0: return std::make_unique<SnareVoice>();
                case 1: return std::make_unique<Snare808Voice>();
                case 2: return std::make_unique<ClapVoice>();
                case 3: return std::make_unique<RimShotVoice>();
                // The number is ExtendedDrumVoice's own model number, which selects its sound and
                // is not the catalogue index.
                case 4: return std::make_unique<ExtendedDrumVoice> (2);
                case 5: return std::make_unique<ExtendedDrumVoice> (3);
                case 6: return std::make_unique<ExtendedDrumVoice> (11);
                // The category goes along because the class serves several: its model 2 is built
                // here and for toms, with base frequencies of 250 Hz and 210 Hz at pitch 0.5.
                case 7: return std::make_unique<ExperimentalDrumVoice> (2, category);
                case 8: return std::make_unique<ExperimentalDrumVoice> (3, category);
                default: return std::make_unique<ExperimentalDrumVoice> (4, category);
            }
        case tom:
            switch (model)
            {
                case 0: return std::make_unique<TomVoice>();
                case 1: return std::make_unique<Tom808Voice>();
                case 2: return std::make_unique<TomFMVoice>();
                case 3: return std::make_unique<ExtendedDrumVoice> (4);
                case 4: return std::make_unique<ExtendedDrumVoice> (5);
                case 5: return std::make_unique<ExtendedDrumVoice> (12);
                case 6: return std::make_unique<ExperimentalDrumVoice> (1, category);
                // After the fallback above, 7 is the only index that reaches this default.
                default: return std::make_unique<ExperimentalDrumVoice> (2, category);
            }
        case hiHat:
            switch (model)
            {
                case 0: return std::make_unique<HiHatVoice>();
                case 1: return std::make_unique<HiHatFMVoice>();
                case 2: return std::make_unique<NoiseHatVoice>();
                case 3: return std::make_unique<ShakerVoice>();
                case 4: return std::make_unique<ExtendedDrumVoice> (6);
                case 5: return std::make_unique<ExtendedDrumVoice> (7);
                case 6: return std::make_unique<ExtendedDrumVoice> (13);
                default: return std::make_unique<ExperimentalDrumVoice> (3, category);
            }
        case cymbal:
            switch (model)
            {
                case 0: return std::make_unique<CymbalVoice>();
                case 1: return std::make_unique<RideVoice>();
                case 2: return std::make_unique<CrashVoice>();
                case 3: return std::make_unique<CowbellVoice>();
                case 4: return std::make_unique<ExtendedDrumVoice> (8);
                case 5: return std::make_unique<ExtendedDrumVoice> (9);
                case 6: return std::make_unique<ExtendedDrumVoice> (14);
                default: return std::make_unique<ExperimentalDrumVoice> (4, category);
            }
        case kick:
            switch (model)
            {
                case 1: return std::make_unique<Kick808Voice>();
                case 2: return std::make_unique<KickFMVoice>();
                case 3: return std::make_unique<KickNoiseVoice>();
                case 4: return std::make_unique<ExtendedDrumVoice> (0);
                case 5: return std::make_unique<ExtendedDrumVoice> (1);
                case 6: return std::make_unique<ExtendedDrumVoice> (10);
                case 7: return std::make_unique<ExperimentalDrumVoice> (0, category);
                case 8: return std::make_unique<ExperimentalDrumVoice> (1, category);
                // Index 0 lands here, since the cases cover 1 to 8.
                default: return std::make_unique<KickVoice>();
            }
        default: return std::make_unique<KickVoice>();
    }
}

std::unique_ptr<DrumVoice> createVoice (int category, int model)
{
    auto voice = makeVoice (category, model);
    // DrumVoiceBase only stores this gain and applies it at the next setGain, so for such voices
    // the gain has to be set after creation for the factor to be heard.
    if (voice != nullptr)
        voice->setModelGain (modelGain (category, model));
    return voice;
}
} // namespace AnalogDrums
