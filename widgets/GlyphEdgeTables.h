#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace Virodad
{
// Laid-out text drawn from glyph edge tables of its own. JUCE's glyph cache is one for the
// program and takes its lock for every glyph, so bands of one picture drawing text at once
// queue on it. These tables are made and placed exactly as that cache makes and places its
// own (the same pixels), for one band at a time: a painter of banded pictures gives each band
// its own tables. Making a table reads the typeface, which may load a glyph: the tables of all
// bands make theirs one at a time, and nothing else may lay out text meanwhile.
class GlyphEdgeTables
{
public:
    // A line laid out in one font by JUCE's own typefaces (whose glyph numbers depend on the
    // character alone), with what drawing it from tables needs; empty glyph numbers when it
    // cannot be drawn so. Lays out through the typeface (call it where laying out is safe).
    struct Line
    {
        juce::Font font;
        juce::GlyphArrangement glyphs;
        juce::Typeface::Ptr typeface;
        std::vector<int> glyphNumbers;
    };
    static void prepare (Line&);

    // Draws the line as GlyphArrangement::draw does with this translation, in the context's
    // current colour. False (nothing drawn) when the line or the context does not allow it
    // (not JUCE's software renderer, or a turned drawing); the caller then draws through JUCE.
    bool draw (juce::Graphics&, const Line&, juce::AffineTransform translation);

    // The tables of the calling thread's band while a Use is alive on it (none elsewhere).
    static GlyphEdgeTables* current() noexcept;
    class Use
    {
    public:
        explicit Use (GlyphEdgeTables&) noexcept;
        ~Use();
        Use (const Use&) = delete;
        Use& operator= (const Use&) = delete;

    private:
        GlyphEdgeTables* previous;
    };

private:
    using Key = std::tuple<const juce::Typeface*, float, float, int>; // typeface, height, horizontal scale, glyph
    std::map<Key, std::unique_ptr<juce::EdgeTable>> tables; // null for a glyph without an outline
};
} // namespace Virodad
