/*
 * Draws piano keys as overlapping solid fills and builds a vertical keyboard from them. keyBands()
 * turns a key length and a colour set into start positions with colours; paintKey() fills from
 * each start to the far end, so later bands cover earlier ones and their order matters. The
 * keyboard lays down its white keys in a first pass and its black keys in a second, because the
 * black ones lie on top. The row height chooses how much detail the black keys get, from one flat
 * fill to a shaded body with edge lines.
 */
#include "widgets/PianoKeyboardPainter.h"

#include "widgets/NoteNaming.h"

#include <cmath>

namespace Virodad
{
namespace
{
bool isBlack (int note)
{
    // The second modulo keeps negative notes in range: -2 becomes 10, a black key.
    switch (((note % 12) + 12) % 12)
    {
    case 1: case 3: case 6: case 8: case 10: return true;
    default: return false;
    }
}

juce::Colour towards (juce::Colour c, juce::Colour target, float p)
{
    return c.interpolatedWith (target, p);
}

void paintKey (juce::Graphics& g, juce::Rectangle<int> key, int orientation, const PianoKeyColours& colours,
               int detail, bool withLines)
{
    if (key.isEmpty())
        return;
    const bool vertical = orientation == 1;
    const int length = vertical ? key.getHeight() : key.getWidth();
    int body = 0;
    // Each fill runs to the end of the key rather than to the next band, so rounding can leave no
    // gap. The call also sets body, which the edge and highlight lines below need.
    for (const auto& band : keyBands (length, colours, detail, body))
    {
        g.setColour (band.colour);
        if (vertical)
            g.fillRect (key.getX(), key.getY() + band.start, key.getWidth(), length - band.start);
        else
            g.fillRect (key.getX() + band.start, key.getY(), length - band.start, key.getHeight());
    }
    if (detail == 0)
        return;
    g.setColour (colours.bodyEdge);
    if (vertical)
        g.fillRect (key.getX(), key.getY() + body - 1, key.getWidth(), 1);
    else
        g.fillRect (key.getX() + body - 1, key.getY(), 1, key.getHeight());
    if (!withLines)
        return;
    const int across = vertical ? key.getWidth() : key.getHeight();
    // The highlights sit one pixel inside each side. At 4 pixels across they take columns 1 and 2;
    // at 3 they would fall on the same one.
    if (detail == 2 && across > 3)
    {
        g.setColour (colours.sideHighlight);
        if (vertical)
        {
            g.fillRect (key.getX() + 1, key.getY(), 1, body);
            g.fillRect (key.getRight() - 2, key.getY(), 1, body);
        }
        else
        {
            g.fillRect (key.getX(), key.getY() + 1, body, 1);
            g.fillRect (key.getX(), key.getBottom() - 2, body, 1);
        }
    }
    // The outline covers the two long sides only and comes last, so it also covers the ends of the
    // body edge.
    g.setColour (colours.outline);
    if (vertical)
    {
        g.fillRect (key.getX(), key.getY(), 1, length);
        g.fillRect (key.getRight() - 1, key.getY(), 1, length);
    }
    else
    {
        g.fillRect (key.getX(), key.getY(), length, 1);
        g.fillRect (key.getX(), key.getBottom() - 1, length, 1);
    }
}

void drawState (juce::Graphics& g, juce::Rectangle<int> key, const KeyHighlight& state, juce::Colour highlight)
{
    if (state.level > 0.01f)
    {
        // Level 1 gives an opacity of 0.75 and level 0.5 gives 0.445; weak levels are lifted to
        // 0.2 so that they remain visible.
        g.setColour (highlight.withAlpha (juce::jlimit (0.2f, 0.75f, state.level * 0.61f + 0.14f)));
        g.fillRect (key);
    }
    if (state.outlined)
    {
        g.setColour (highlight.withAlpha (0.85f));
        g.drawRect (key, 1);
    }
}
} // namespace

PianoKeyColours PianoKeyColours::defaults()
{
    // The values follow the declaration order of the struct's fields, here and in the two
    // functions below, so reordering the fields would silently swap colours.
    return {juce::Colour (0xff46464e), juce::Colour (0xff2e2e35), juce::Colour (0xff4a4a53), juce::Colour (0xff050508),
            juce::Colour (0xff2c2c33), juce::Colour (0xff54545e), juce::Colour (0xff000000), juce::Colour (0xff2a2a31),
            0.22f};
}

PianoKeyColours PianoKeyColours::fromBase (juce::Colour base)
{
    const auto white = juce::Colours::white, black = juce::Colours::black;
    return {towards (base, white, 0.1f),  towards (base, black, 0.22f), towards (base, white, 0.16f),
            towards (base, black, 0.8f),  towards (base, black, 0.28f), towards (base, white, 0.24f),
            towards (base, black, 0.9f),  base,                        0.22f};
}

PianoKeyColours PianoKeyColours::fromAccent (juce::Colour accent)
{
    const auto white = juce::Colours::white, black = juce::Colours::black;
    // Top and bottom of the body are the same colour, so the body shows no gradient. The shadow
    // takes a tenth of the length: 4 pixels of 40, against 9 with the default proportion.
    return {accent, accent, towards (accent, black, 0.06f), towards (accent, black, 0.3f), towards (accent, black, 0.14f),
            towards (accent, white, 0.35f), towards (accent, black, 0.55f), accent, 0.1f};
}

juce::Colour whiteKeyColour (bool isC)
{
    return juce::Colour (isC ? 0xffb8bcc4 : 0xffd5d9e0);
}

int keyLabelDetailLevel (float size)
{
    return size >= 9.0f ? 2 : size >= 5.0f ? 1 : 0;
}

// Splits the key into a body and a shadow at its far end, each cut into equal steps by integer
// division. Length 40 at detail 2 with the default colours gives a shadow of 9 and a body of 31:
// body bands start at 0, 3, 7, 11, 15, 19, 23 and 27, shadow bands at 31, 33, 35 and 37.
std::vector<KeyBand> keyBands (int length, const PianoKeyColours& c, int detail, int& bodyLength)
{
    std::vector<KeyBand> bands;
    if (detail == 0 || length <= 1)
    {
        bodyLength = length;
        bands.push_back ({0, c.flat});
        return bands;
    }
    // The shadow gets at least one pixel and leaves at least one for the body: length 2 rounds to
    // a shadow of 0, which becomes 1.
    const int s = juce::jlimit (1, juce::jmax (length - 1, 1), (int) std::round (length * c.shadowProportion));
    int body = length - s;
    if (body < 2)
        body = 1;
    bodyLength = body;
    // No more bands than pixels, or several would share a start. A single band takes the top
    // colour, which also avoids dividing by zero.
    const int k = juce::jmin (detail == 2 ? 8 : 3, body);
    for (int i = 0; i < k; ++i)
        bands.push_back ({i * body / k, c.bodyTop.interpolatedWith (c.bodyBottom, k == 1 ? 0.0f : (float) i / (float) (k - 1))});
    const int n = juce::jmin (detail == 2 ? 4 : 1, s);
    // A single shadow band takes the colour halfway between start and end.
    for (int j = 0; j < n; ++j)
        bands.push_back ({body + j * s / n, c.shadowStart.interpolatedWith (c.shadowEnd, n == 1 ? 0.5f : (float) j / (float) (n - 1))});
    return bands;
}

// Adds the outline, and at detail 2 the side highlights, that variant 0 omits; at detail 0 both
// draw the same flat key.
void paintPianoKeyVariant1 (juce::Graphics& g, juce::Rectangle<int> key, int orientation, const PianoKeyColours& colours,
                            int detail)
{
    paintKey (g, key, orientation, colours, detail, true);
}

void paintPianoKeyVariant0 (juce::Graphics& g, juce::Rectangle<int> key, int orientation, const PianoKeyColours& colours,
                            int detail)
{
    paintKey (g, key, orientation, colours, detail, false);
}

void drawVerticalPianoKeyboard (juce::Graphics& g, juce::Rectangle<int> area, int lowestNote, int noteCount,
                                const std::function<KeyHighlight (int)>& keyState, juce::Colour highlight,
                                bool octaveLabels)
{
    const auto clip = g.getClipBounds();
    if (noteCount <= 0 || area.getWidth() <= 0 || area.getHeight() <= 0 || !area.intersects (clip))
        return;
    // The row height stays fractional and each row is computed from the bottom edge, so rounding
    // errors do not add up over many notes.
    const double k = (double) area.getHeight() / noteCount;
    const double bottom = area.getBottom();
    const int highest = lowestNote + noteCount - 1;
    auto rowTop = [&] (int note) { return bottom - (note - lowestNote + 1) * k; };
    // One extra pixel above and below keeps keys whose rounded edges just touch the clip.
    const auto visible = clip.expanded (0, 1);

    for (int note = lowestNote; note <= highest; ++note)
    {
        if (isBlack (note))
            continue;
        double top = rowTop (note), end = top + k;
        // A white key reaches halfway under each black neighbour in the range. With rows of 10 and
        // note 60 at the bottom of an area ending at 120, C covers 105 to 120 and D covers 85 to
        // 105, so they meet in the middle of C sharp.
        if (note + 1 <= highest && isBlack (note + 1))
            top -= k / 2.0;
        if (note - 1 >= lowestNote && isBlack (note - 1))
            end += k / 2.0;
        int y = (int) std::round (top);
        const int yEnd = (int) std::round (end);
        if (yEnd < visible.getY() || y > visible.getBottom())
            continue;
        // Leaves a one-pixel gap above the key as the dividing line; smaller rows have no room for
        // it.
        if (k >= 4.0)
            ++y;
        const juce::Rectangle<int> key (area.getX(), y, area.getWidth(), juce::jmax (1, yEnd - y));
        const bool isC = note % 12 == 0;
        g.setColour (whiteKeyColour (isC && k >= 5.0));
        g.fillRect (key);
        if (octaveLabels && isC && key.getHeight() >= 8)
        {
            g.setColour (juce::Colour (0xff555560));
            g.setFont (juce::jlimit (7.0f, 11.0f, key.getHeight() * 0.5f));
            g.drawText ("C" + juce::String (note / 12 + NoteNaming::getOctaveOffset()),
                        key.withX (area.getX() + 2).withWidth (area.getWidth() - 7), juce::Justification::centredRight,
                        false);
        }
        // Drawn before the black keys, which then cover the highlight where they overlap.
        if (keyState)
            drawState (g, key, keyState (note), highlight);
    }

    const auto colours = PianoKeyColours::defaults();
    const int detail = keyLabelDetailLevel ((float) k);
    const int width = (int) std::round (area.getWidth() * 0.6);
    for (int note = lowestNote; note <= highest; ++note)
    {
        if (!isBlack (note))
            continue;
        const int y = (int) std::round (rowTop (note));
        const int yEnd = (int) std::round (rowTop (note) + k);
        const juce::Rectangle<int> key (area.getX(), y, width, juce::jmax (1, yEnd - y));
        if (!key.intersects (visible))
            continue;
        paintPianoKeyVariant1 (g, key, 0, colours, detail);
        if (detail != 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            // Continues the border between the two white keys from the black key's end to the
            // right edge. In the example above C sharp covers 100 to 110, so the line falls at
            // 105.
            g.fillRect (key.getRight(), key.getCentreY(), area.getRight() - key.getRight(), 1);
        }
        if (keyState)
            drawState (g, key, keyState (note), highlight);
    }
}
} // namespace Virodad
