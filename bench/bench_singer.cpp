// The singer's phoneme plan, made on every lyrics edit: a 500-note clip with
// a line of lyrics over it and a bank dictionary of its words (target: under
// 20 ms).

#include "ml/singer/SingerPhonemes.h"

#include <benchmark/benchmark.h>

namespace
{
struct Clip
{
    std::vector<Virodad::SingerNoteRef> notes;
    juce::String lyrics;
    Virodad::SharedSingerDictionary dictionary;
};

const Clip& clip()
{
    static const Clip c = [] {
        Clip made;
        const char* words[] = {"hello", "world", "singing", "softly", "under", "the", "evening", "light",
                               "we", "carry", "on", "together", "through", "winter", "and", "summer"};
        auto dictionary = std::make_shared<SingerDictionary>();
        (*dictionary)["hello"] = {"hh", "ax", "l", "ow"};
        (*dictionary)["world"] = {"w", "er", "l", "d"};
        (*dictionary)["light"] = {"l", "ay", "t"};
        made.dictionary = dictionary;
        juce::Random random (7);
        double beat = 0.0;
        for (int i = 0; i < 500; ++i)
        {
            const double length = 0.25 * (1 + random.nextInt (4));
            made.notes.push_back ({(int32_t) (499 - i), 55 + random.nextInt (20), beat, length});
            beat += length + (i % 16 == 15 ? 1.0 : 0.0); // a breath every sixteen notes
            made.lyrics << words[i % 16] << (i % 7 == 6 ? " _ " : " ");
        }
        return made;
    }();
    return c;
}
} // namespace

static void BM_SingerLyricsToPhonemes500Notes (benchmark::State& state)
{
    const auto& c = clip();
    cmuDictionary().ensureLoaded();
    for (auto _ : state)
    {
        auto plan = Virodad::singerLyricsToPhonemes (c.notes, c.lyrics, "", std::nullopt, c.dictionary);
        benchmark::DoNotOptimize (plan.phrases.data());
    }
}
BENCHMARK (BM_SingerLyricsToPhonemes500Notes)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
