/*
 * Turns each item's beat into an x position and lets the distance to the next item decide whether
 * the word is written or a dot stands in for it. The setters only store the words and the scale;
 * paint works everything out from them on each call. Items should come in beat order, because an
 * item's room is measured to its successor in the list.
 */
#include "editors/pianoroll/LyricsBarComponent.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// The bar's own fixed colours: it sits on the roll's dark lane, in every theme.
const juce::Colour background{0xff121212}, topLine{0xff2a2a2a}, emptyText{0xff666666}, wordText{0xffd0d0d0},
    tick{0xff3a3a3a};
} // namespace

void LyricsBarComponent::setItems (std::vector<Item> newItems)
{
    // The size test must come first: this form of std::equal reads as many elements from newItems
    // as items holds.
    const auto same = newItems.size() == items.size()
                      && std::equal (items.begin(), items.end(), newItems.begin(),
                                     [] (const Item& a, const Item& b) { return a.beat == b.beat && a.text == b.text; });
    if (same)
        return;
    items = std::move (newItems);
    repaint();
}

void LyricsBarComponent::setPixelsPerBeat (double scale)
{
    if (scale == pixelsPerBeat)
        return;
    pixelsPerBeat = scale;
    repaint();
}

void LyricsBarComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (topLine);
    g.fillRect (0, 0, getWidth(), 1);
    g.setFont (juce::Font (10.0f));
    if (items.empty())
    {
        g.setColour (emptyText);
        g.drawText ("No lyrics", keyboardWidth + 6, 0, juce::jmax (0, getWidth() - keyboardWidth - 6), getHeight(),
                    juce::Justification::centredLeft, true);
        return;
    }
    const auto xOf = [this] (const Item& item) { return (float) (keyboardWidth + item.beat * pixelsPerBeat); };
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto x = xOf (items[i]);
        // At 50 pixels per beat, words at beats 0 and 1 start at x 60 and 110, which leaves 48 for
        // the first: it is written. With the second at beat 0.25 (x 72.5) only 10.5 is left, so
        // the first becomes a dot.
        const auto room = (i + 1 < items.size() ? xOf (items[i + 1]) - 2.0f : (float) (getWidth() - keyboardWidth)) - x;
        if (room > 15.0f)
        {
            g.setColour (wordText);
            g.drawText (items[i].text, juce::Rectangle<float> (x, 0.0f, room, (float) getHeight()),
                        juce::Justification::centredLeft, true);
            g.setColour (tick);
            g.fillRect (juce::Rectangle<float> (x, 0.0f, 1.0f, 4.0f));
        }
        else
        {
            g.setColour (wordText.withAlpha (0.55f));
            g.fillEllipse (x - 1.5f, getHeight() * 0.5f - 1.5f, 3.0f, 3.0f);
        }
    }
}
} // namespace Virodad
