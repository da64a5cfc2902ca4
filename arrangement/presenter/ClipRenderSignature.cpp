/*
 * Joins what a sample clip's render depends on into one text, which the stretch jobs compare
 * before and after rendering.
 */
#include "arrangement/presenter/ClipRenderSignature.h"

#include "engine/TrackContent.h"

namespace Virodad::Arrangement
{
namespace
{
// Up to 15 decimals, so that small changes in a value still show.
juce::String oneLineJson (const juce::var& v)
{
    return juce::JSON::toString (v, true, 15);
}
} // namespace

juce::String clipRenderSignature (const TrackContent& clip)
{
    juce::String s;
    // The gain counts only when normalising; otherwise a dash stands in its place.
    s << oneLineJson (clip.sampleEditOpsToVar()) << "|" << clip.sampleFilePath << "|"
      << clip.sourceAudio->getNumChannels() << "x" << clip.sourceAudio->getNumSamples() << "@"
      << juce::String (clip.sourceSampleRate) << "|" << (clip.sampleReverse ? "1" : "0")
      << (clip.sampleRemoveDc ? "1" : "0") << (clip.sampleReversePolarity ? "1" : "0")
      << (clip.sampleNormalize ? "1" : "0") << "|"
      << (clip.sampleNormalize ? juce::String (clip.sampleGain, 6) : juce::String ("-")) << "|"
      << oneLineJson (clip.pitchEdits);
    return s;
}
} // namespace Virodad::Arrangement
