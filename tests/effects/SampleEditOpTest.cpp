/*
 * Checks how sample edit operations travel to and from JSON and how lists of them are kept short.
 * Reading and writing are tested first on single operations, then on a whole list sent through
 * text and back. The later tests add operations to a list one by one and watch its size, because
 * an added operation may cancel, replace or extend the one before it. The last test swaps the
 * operation that changes the rate of the whole clip.
 */
#include "effects/dsp/SampleEditOp.h"

#include "SampleEditTestOps.h"

#include <gtest/gtest.h>

namespace
{
// One JSON text and the fields it must read back as. A missing type is expected as cut and missing
// numbers as zero.
struct ReadCase
{
    const char* json;
    int type;
    double start, end;
    float value;
    int algorithm;
};

TEST (SampleEditOpJson, ReadDefaultsAndTypeNames)
{
    // An unknown type name falls back to cut instead of failing, so both "Trim" and "explode" give
    // cut. The scale row passes its value as the string "-6", which must still arrive as the
    // number -6.
    const ReadCase cases[] = {
        {"{}", SampleEditOp::cut, 0, 0, 0, 0},
        {"{\"type\": \"Trim\"}", SampleEditOp::cut, 0, 0, 0, 0}, // case matters
        {"{\"type\": \"trim\", \"startSec\": 1.5, \"endSec\": 2}", SampleEditOp::trim, 1.5, 2, 0, 0},
        {"{\"type\": \"fadeIn\"}", SampleEditOp::fadeIn, 0, 0, 0, 0},
        {"{\"type\": \"fadeOut\"}", SampleEditOp::fadeOut, 0, 0, 0, 0},
        {"{\"type\": \"maximize\", \"value\": 0.5}", SampleEditOp::maximize, 0, 0, 0.5f, 0},
        {"{\"type\": \"denoise\"}", SampleEditOp::denoise, 0, 0, 0, 0},
        {"{\"type\": \"scale\", \"value\": \"-6\"}", SampleEditOp::scale, 0, 0, -6.0f, 0},
        {"{\"type\": \"resample\", \"algorithm\": 1}", SampleEditOp::resample, 0, 0, 0, 1},
        {"{\"type\": \"timeStretch\"}", SampleEditOp::timeStretch, 0, 0, 0, 0},
        {"{\"type\": \"pitchShift\", \"value\": 3}", SampleEditOp::pitchShift, 0, 0, 3.0f, 0},
        {"{\"type\": \"reverse\"}", SampleEditOp::reverse, 0, 0, 0, 0},
        {"{\"type\": \"toMono\"}", SampleEditOp::toMono, 0, 0, 0, 0},
        {"{\"type\": \"toStereo\"}", SampleEditOp::toStereo, 0, 0, 0, 0},
        {"{\"type\": \"explode\"}", SampleEditOp::cut, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto o = sampleEditOpFromVar (juce::JSON::parse (c.json));
        EXPECT_EQ (o.type, c.type) << c.json;
        EXPECT_DOUBLE_EQ (o.startSec, c.start) << c.json;
        EXPECT_DOUBLE_EQ (o.endSec, c.end) << c.json;
        EXPECT_FLOAT_EQ (o.value, c.value) << c.json;
        EXPECT_EQ (o.algorithm, c.algorithm) << c.json;
    }
}

TEST (SampleEditOpJson, WriteKeysAndRoundTrip)
{
    // Comparing the exact text fixes the key names and their order. This operation has algorithm 0
    // and the text has no algorithm key, while the resample below, with algorithm 1, must carry
    // one.
    EXPECT_EQ (juce::JSON::toString (sampleEditOpToVar (op (SampleEditOp::scale, 0.5, 1.0, -3.0f)), true),
               "{\"type\": \"scale\", \"startSec\": 0.5, \"endSec\": 1.0, \"value\": -3.0}");
    EXPECT_EQ (sampleEditOpToVar (op (13))["type"].toString(), "cut");
    EXPECT_EQ ((int)sampleEditOpToVar (op (SampleEditOp::resample, 0, 0, 2.0f, 1))["algorithm"], 1);

    const SampleEditOpList ops{op (SampleEditOp::trim, 0.1, 0.9), op (SampleEditOp::pitchShift, 0, 0, -2.5f, 1),
                               op (SampleEditOp::toMono)};
    SampleEditOpList back;
    // Going through text with up to 15 decimals also tests number formatting: 0.1 and 0.9 must
    // return within the few last-place units that EXPECT_DOUBLE_EQ allows.
    sampleEditOpsFromVar (back, juce::JSON::parse (juce::JSON::toString (sampleEditOpsToVar (ops), true, 15)));
    // Fatal on purpose, since the loop indexes back by the size of ops.
    ASSERT_EQ (back.size(), ops.size());
    for (size_t i = 0; i < ops.size(); ++i)
    {
        EXPECT_EQ (back[i].type, ops[i].type);
        EXPECT_DOUBLE_EQ (back[i].startSec, ops[i].startSec);
        EXPECT_DOUBLE_EQ (back[i].endSec, ops[i].endSec);
        EXPECT_FLOAT_EQ (back[i].value, ops[i].value);
        EXPECT_EQ (back[i].algorithm, ops[i].algorithm);
    }

    // An empty list is written as a void var. Reading something that is no list must empty the
    // target, which still holds three operations here.
    EXPECT_TRUE (sampleEditOpsToVar ({}).isVoid());
    sampleEditOpsFromVar (back, "not a list");
    EXPECT_TRUE (back.empty());
}

TEST (SampleEditOpList, MergingRules)
{
    SampleEditOpList ops{op (SampleEditOp::trim, 0, 1)};
    // Sizes below are relative to this single trim, which must survive all the additions.
    const auto before = ops.size();

    // Gains of 3 and -3 over the same range sum to 0, so the second call also removes the first
    // operation.
    addSampleEditOp (ops, op (SampleEditOp::scale, 0.2, 0.4, 3.0f));
    addSampleEditOp (ops, op (SampleEditOp::scale, 0.2, 0.4, -3.0f));
    EXPECT_EQ (ops.size(), before);

    addSampleEditOp (ops, op (SampleEditOp::reverse, 0.2, 0.4));
    addSampleEditOp (ops, op (SampleEditOp::reverse, 0.2, 0.4));
    EXPECT_EQ (ops.size(), before);

    // A second pitch shift overwrites the first, giving 5 and not 2 + 5 = 7, and brings its own
    // algorithm. A shift of 0 then removes the operation.
    addSampleEditOp (ops, op (SampleEditOp::pitchShift, 0, 0, 2.0f));
    addSampleEditOp (ops, op (SampleEditOp::pitchShift, 0, 0, 5.0f, 1));
    ASSERT_EQ (ops.size(), before + 1);
    EXPECT_FLOAT_EQ (ops.back().value, 5.0f);
    EXPECT_EQ (ops.back().algorithm, 1);
    addSampleEditOp (ops, op (SampleEditOp::pitchShift, 0, 0, 0.0f));
    EXPECT_EQ (ops.size(), before);

    addSampleEditOp (ops, op (SampleEditOp::toMono));
    addSampleEditOp (ops, op (SampleEditOp::toMono));
    EXPECT_EQ (ops.size(), before + 1);

    // Fades are not merged, even when equal: both stay, which takes the count from before + 1 to
    // before + 3.
    addSampleEditOp (ops, op (SampleEditOp::fadeIn, 0, 0.1));
    addSampleEditOp (ops, op (SampleEditOp::fadeIn, 0, 0.1));
    EXPECT_EQ (ops.size(), before + 3);

    addSampleEditOp (ops, op (SampleEditOp::maximize, 0, 0, 0.5f));
    addSampleEditOp (ops, op (SampleEditOp::maximize, 0, 5.0e-7, 0.8f)); // same range within 1e-6
    EXPECT_EQ (ops.size(), before + 4);
    EXPECT_FLOAT_EQ (ops.back().value, 0.8f);
    addSampleEditOp (ops, op (SampleEditOp::maximize, 0, 0.1, 0.8f)); // another range
    EXPECT_EQ (ops.size(), before + 5);

    // Scale sums while the sum is audible.
    SampleEditOpList gains;
    addSampleEditOp (gains, op (SampleEditOp::scale, 0, 0, 2.0f));
    addSampleEditOp (gains, op (SampleEditOp::scale, 0, 0, 1.5f));
    ASSERT_EQ (gains.size(), 1u);
    EXPECT_FLOAT_EQ (gains[0].value, 3.5f);
}

TEST (SampleEditOpList, ReplaceWholeClipRate)
{
    // Equal start and end mark a whole-clip operation, here 0 to 0 and 1 to 1. Both go, whichever
    // rate type they have, while the stretch of 0.5 to 1.0 stays and the new one follows it with
    // algorithm 1.
    SampleEditOpList ops{op (SampleEditOp::resample, 0, 0, 3.0f), op (SampleEditOp::timeStretch, 0.5, 1.0, 2.0f),
                         op (SampleEditOp::timeStretch, 1.0, 1.0, 4.0f)};
    replaceWholeClipRateOp (ops, SampleEditOp::timeStretch, 12.5);
    ASSERT_EQ (ops.size(), 2u);
    EXPECT_EQ (ops[0].type, SampleEditOp::timeStretch);
    EXPECT_DOUBLE_EQ (ops[0].startSec, 0.5);
    EXPECT_EQ (ops[1].type, SampleEditOp::timeStretch);
    EXPECT_TRUE (ops[1].isWholeClip());
    EXPECT_FLOAT_EQ (ops[1].value, 12.5f);
    EXPECT_EQ (ops[1].algorithm, 1);
}
} // namespace
