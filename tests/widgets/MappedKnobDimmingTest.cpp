#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

// A see-through knob paints through a transparency layer the size of its
// clip: unclipped (for its glow) that was the whole parent panel per knob.
TEST (MappedKnobDimming, ADimmedKnobKeepsToItsBoundsAndAnOpaqueOneGlowsPastThem)
{
    MappedKnob knob;
    EXPECT_TRUE (knob.isPaintingUnclipped());
    knob.setAlpha (0.3f);
    EXPECT_FALSE (knob.isPaintingUnclipped());
    knob.setAlpha (1.0f);
    EXPECT_TRUE (knob.isPaintingUnclipped());
}
