#pragma once

#include <juce_core/juce_core.h>

struct TrackContent;

namespace Virodad::Arrangement
{
// Everything a sample clip's render depends on, as one text: edit operations,
// file, source shape and rate, the four flags, the gain when normalising, and
// the pitch edits. Fades and timing are not part of it.
juce::String clipRenderSignature (const TrackContent& clip);
} // namespace Virodad::Arrangement
