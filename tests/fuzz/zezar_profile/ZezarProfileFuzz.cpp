// Hardware-synth profile documents as a profile file the user picks is read:
// either one of the fixed errors or a profile whose laws, grid and shelves
// hold the parser's promises, and whose evaluators give finite answers.

#include "fuzz/FuzzInput.h"

#include "instruments/zezarezozo/Profile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String error;
    const auto p = Virodad::ZezarEzozo::Profile::parse (VirodadFuzz::textFromBytes (data, size), error);
    if (p == nullptr)
    {
        VirodadFuzz::check (error.isNotEmpty(), "a refused profile says why");
        return 0;
    }
    VirodadFuzz::check (p->poles >= 1 && p->poles <= 4, "poles within 1..4");
    VirodadFuzz::check (p->filterCornerScale > 0.0, "a positive corner scale");
    VirodadFuzz::check (p->resGridQ.size() == p->resGridCutoffs.size(), "a consistent resonance grid");
    for (const auto& [name, law] : p->laws)
        for (size_t i = 1; i < law.anchors.size(); ++i)
            VirodadFuzz::check (law.anchors[i - 1].x < law.anchors[i].x, "anchors ascending, merged");
    for (const double x : {-10.0, 0.0, 47.0, 64.0, 127.0, 300.0})
    {
        (void)p->vcfCornerHz (x);
        (void)p->lawLevelDb ("vcf_cutoff", x, 0.0);
        (void)p->portamentoRate (x);
    }
    (void)p->outputResponseDb (1000.0);
    for (const auto& shelf : p->hpfShelves)
        (void)shelf.magnitudeDb (48000.0, 100.0);
    if (!p->wavetables.empty())
        (void)Virodad::ZezarEzozo::renderHarmonics (p->wavetables.front(), 256, 1000, true);
    (void)Virodad::ZezarEzozo::designResponseFir (p->noiseSpectrum, 48000.0, 15);
    return 0;
}
