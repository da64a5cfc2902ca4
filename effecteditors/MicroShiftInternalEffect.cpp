#include "effecteditors/MicroShiftInternalEffect.h"

#include "effecteditors/RecordKnobs.h"

MicroShiftInternalEffect::MicroShiftInternalEffect() : AudioRecordEditor ("microshift")
{
    columns = 4;
    auto& c = parts.controls;
    using S = MicroShiftState;
    addPercentKnob (c, record, "Mix", &S::mix, 35);
    addValueKnob (c, record, "Detune", &S::detune, 0.0, 50.0, 9.0, " ct", 1);
    addValueKnob (c, record, "Delay", &S::delayMs, 1.0, 40.0, 16.0, " ms", 1);
    addPercentKnob (c, record, "Width", &S::width, 100, 150);
    addPercentKnob (c, record, "Mod", &S::mod, 15);
    addValueKnob (c, record, "Rate", &S::modRate, 0.05, 2.0, 0.18, " Hz", 2);
    addPercentKnob (c, record, "Feed", &S::feedback, 10, 60);
    addPercentKnob (c, record, "Tone", &S::tone, 65);
    c.nameParameters ({{"Mix", "mix"}, {"Detune", "detune"}, {"Delay", "delayMs"}, {"Width", "width"}, {"Mod", "mod"},
                       {"Rate", "modRate"}, {"Feed", "feedback"}, {"Tone", "tone"}});
    setState (getDefaultState());
}
