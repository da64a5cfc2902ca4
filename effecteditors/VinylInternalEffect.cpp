#include "effecteditors/VinylInternalEffect.h"

#include "effecteditors/RecordKnobs.h"

VinylInternalEffect::VinylInternalEffect() : AudioRecordEditor ("vinyl")
{
    rowColumns = 2;
    auto& c = parts.controls;
    using S = VinylState;
    c.addChoice ("Type", {"33 RPM LP", "45 RPM Single", "78 RPM"}, [this] { return record.type; },
                 [this] (double v) { record.type = juce::jlimit (0, 2, (int) v); });
    // "New copy" draws another record: a fresh seed, never the current one.
    c.addButtons ("New copy", {"New copy"}, [] { return -1.0; },
                  [this] (double) {
                      juce::Random r;
                      int seed = record.seed;
                      while (seed == record.seed)
                          seed = 1 + r.nextInt (999999);
                      record.seed = seed;
                  });
    addPercentKnob (c, record, "Wow", &S::wow, 10);
    addPercentKnob (c, record, "Drive", &S::drive, 20);
    addPercentKnob (c, record, "Age", &S::age, 20);
    addPercentKnob (c, record, "Wear", &S::wear, 20);
    addPercentKnob (c, record, "Dust", &S::dust, 30);
    addPercentKnob (c, record, "Noise", &S::noise, 15);
    setState (getDefaultState());
}
