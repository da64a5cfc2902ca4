/*
 * Draws laid-out lines by filling glyph edge tables straight into the software renderer's state. A
 * line first goes through prepare, which stores its typeface and glyph numbers; draw then finds
 * each glyph's table in the map, or makes it, and places it. A line that prepare turned down is
 * recognised in draw by its missing numbers. Use publishes one instance through a thread-local
 * pointer for the length of a scope.
 */
#include "widgets/GlyphEdgeTables.h"

#include <cmath>
#include <mutex>

namespace Virodad
{
namespace
{
// The software renderer's current state, which JUCE keeps protected.
struct SoftwareStateAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::RenderingHelpers::SoftwareRendererSavedState* of (juce::LowLevelGraphicsContext& context)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
        // Naming the member through the derived struct satisfies the access rule, yet the result
        // is a pointer to a member of the base, so it applies to any software renderer. No object
        // is ever cast to this struct.
        return renderer == nullptr ? nullptr : (renderer->*(&SoftwareStateAccess::stack)).operator->();
    }
};

thread_local GlyphEdgeTables* currentTables = nullptr;
// Held while any band's tables read the typefaces.
std::mutex typefaceReading;
// Distinct glyphs at distinct heights (each zoom level brings its own): dropped past this.
constexpr size_t tableLimit = 4096;
} // namespace

GlyphEdgeTables* GlyphEdgeTables::current() noexcept { return currentTables; }

// Remembers the pointer it replaces, so nested uses on a thread unwind correctly if destroyed in
// reverse order.
GlyphEdgeTables::Use::Use (GlyphEdgeTables& tables) noexcept : previous (currentTables) { currentTables = &tables; }

GlyphEdgeTables::Use::~Use() { currentTables = previous; }

void GlyphEdgeTables::prepare (Line& line)
{
    line.typeface = line.font.getTypefacePtr();
    // Cleared before the early return, so a line prepared again cannot keep numbers from its
    // former text.
    line.glyphNumbers.clear();
    if (dynamic_cast<juce::CustomTypeface*> (line.typeface.get()) == nullptr || line.font.isUnderlined())
        return;
    // A custom typeface numbers each glyph from its character alone (found in it, in the
    // fallback, or 0): the number the arrangement holds, asked for again.
    std::vector<int> numbers;
    // One number per glyph, whitespace included, because draw indexes both lists with the same i.
    for (int i = 0; i < line.glyphs.getNumGlyphs(); ++i)
    {
        juce::Array<int> found;
        juce::Array<float> offsets;
        line.typeface->getGlyphPositions (juce::String::charToString (line.glyphs.begin()[i].getCharacter()), found, offsets);
        numbers.push_back (found.isEmpty() ? 0 : found.getFirst());
    }
    line.glyphNumbers = std::move (numbers);
}

bool GlyphEdgeTables::draw (juce::Graphics& g, const Line& line, juce::AffineTransform translation)
{
    const auto& glyphs = line.glyphs;
    auto* state = SoftwareStateAccess::of (g.getInternalContext());
    if (state == nullptr || line.typeface == nullptr || (int) line.glyphNumbers.size() != glyphs.getNumGlyphs()
        || state->transform.isRotated || !translation.isOnlyTranslation())
        return false;
    // Without a clip region nothing is visible, so the line counts as drawn and the caller does
    // not try again.
    if (state->clip == nullptr)
        return true;
    const auto& typeface = line.typeface;
    const auto& font = line.font;
    // Checked once per line, before any lookup: a single line may take the map past the limit, and
    // the next call empties it.
    if (tables.size() > tableLimit)
        tables.clear();
    const bool hinted = typeface->isHinted();
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.begin()[i];
        if (glyph.isWhitespace())
            continue;
        // As the software renderer places a glyph: its font scaled with the context's transform.
        juce::Point<float> pos (glyph.getLeft() + translation.getTranslationX(), glyph.getBaselineY() + translation.getTranslationY());
        float height = font.getHeight(), horizontalScale = font.getHorizontalScale();
        if (state->transform.isOnlyTranslated)
            pos += state->transform.offset.toFloat();
        else
        {
            pos = state->transform.transformed (pos);
            const auto& m = state->transform.complexTransform;
            // The vertical scale goes into the height and only the ratio of the two into the
            // horizontal scale. A 12 high font at 2 x 2 becomes 24 high with its own horizontal
            // scale kept, since the ratio is within 1% of 1.
            height = juce::jlimit (0.1f, 10000.0f, font.getHeight() * m.mat11);
            if (const float xScale = m.mat00 / m.mat11; std::abs (xScale - 1.0f) > 0.01f)
                horizontalScale = xScale;
        }
        const int number = line.glyphNumbers[(size_t) i];
        const Key key{typeface.get(), height, horizontalScale, number};
        auto it = tables.find (key);
        if (it == tables.end())
        {
            // Taken only on a miss; a glyph already in this band's map is drawn without any lock.
            const std::scoped_lock reading (typefaceReading);
            it = tables
                     .emplace (key, std::unique_ptr<juce::EdgeTable> (typeface->getEdgeTableForGlyph (
                                        number, juce::AffineTransform::scale (height * horizontalScale, height), height)))
                     .first;
        }
        // Hinted outlines are fitted to the pixel grid, so x goes to a whole pixel; otherwise the
        // fraction is kept.
        if (hinted)
            pos.x = std::floor (pos.x + 0.5f);
        // A null table stays in the map, so the typeface is not asked again for that glyph.
        if (it->second != nullptr)
            state->fillEdgeTable (*it->second, pos.x, juce::roundToInt (pos.y));
    }
    return true;
}
} // namespace Virodad
