#include "widgets/ScratchInternalEffect.h"

#include "effects/processors/ScratchEffectProcessor.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> tone (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.5f * std::sin (0.05f * (float)(i + c * 7)));
    return b;
}

// Output of a few blocks of the same input.
std::vector<float> render (ScratchEffectProcessor& p)
{
    std::vector<float> out;
    for (int block = 0; block < 4; ++block)
    {
        auto b = tone (256);
        p.processBlock (b);
        for (int i = 0; i < 256; ++i)
            out.push_back (b.getSample (0, i));
    }
    return out;
}

TEST (ScratchEditor, ClosingItMidScratchReturnsTheProcessorToNormalPlayback)
{
    ScratchEffectProcessor untouched, scratched;
    untouched.prepareToPlay (48000.0, 256);
    scratched.prepareToPlay (48000.0, 256);
    {
        ScratchInternalEffect editor (&scratched);
        ASSERT_EQ (editor.getProcessor(), &scratched);
        // Mid-scratch: the record dragged backwards with the hand on it.
        scratched.playbackRate.store (-3.0f);
        scratched.setHandInput (0.9f, 0.8f, false);
    }
    EXPECT_EQ (scratched.playbackRate.load(), 1.0f);
    // The hand is off the record too: played backwards by the motor alone,
    // both processors sound the same (a hand left on would add its grit).
    untouched.playbackRate.store (-1.0f);
    scratched.playbackRate.store (-1.0f);
    const auto expected = render (untouched), actual = render (scratched);
    ASSERT_EQ (expected.size(), actual.size());
    int differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differing += std::abs (expected[i] - actual[i]) > 1e-6f ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST (ScratchEditor, AProcessorThatWentFirstIsNotTouched)
{
    auto processor = std::make_unique<ScratchEffectProcessor>();
    auto editor = std::make_unique<ScratchInternalEffect> (processor.get());
    EXPECT_TRUE (editor->processorAlive());
    processor.reset();
    EXPECT_FALSE (editor->processorAlive());
    EXPECT_EQ (editor->getProcessor(), nullptr);
    editor.reset(); // must not write into the freed processor (caught under the address sanitizer)

    ScratchInternalEffect unattached;
    EXPECT_EQ (unattached.getProcessor(), nullptr);
    EXPECT_EQ (unattached.getEffectTypeId(), "scratch");
}

TEST (ScratchEditor, TheTurntableCanvasDrivesThePlatter)
{
    ScratchInternalEffect editor;
    editor.setBounds (0, 0, 300, 200);
    editor.turntable.setBounds (0, 0, 200, 200);
    auto event = [&] (juce::Point<float> p, juce::ModifierKeys mods)
    { return VirodadTest::mouseEventOn (editor.turntable, p, mods); };
    editor.turntable.mouseDown (event ({150, 100}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (editor.platter.grabbed);
    EXPECT_FALSE (editor.platter.leftButtonMode);
    editor.turntable.mouseDrag (event ({140, 140}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_GT (editor.platter.platterSpeed, 0.0f); // clockwise on screen: a positive angle step
    editor.turntable.mouseUp (event ({140, 140}, {}));
    EXPECT_FALSE (editor.platter.grabbed);
    EXPECT_TRUE (editor.platter.leftButtonMode);
}
} // namespace
