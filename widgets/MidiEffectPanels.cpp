#include "widgets/MidiEffectPanels.h"

#include "theme/ThemePalette.h"

namespace
{
constexpr bool blackPitchClass[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
constexpr int whiteIndexOf[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6}; // for black keys: the white key on their left
} // namespace

HumanizerMidiEffect::HumanizerMidiEffect() : InternalMidiEffectComponent ("Humanizer") {}

std::array<int, 2> HumanizerMidiEffect::dividerXs() const
{
    const auto content = getContentArea();
    return {content.getX() + content.getWidth() / 3, content.getX() + 2 * (content.getWidth() / 3)};
}

void HumanizerMidiEffect::paint (juce::Graphics& g)
{
    paintBasePanel (g);
    if (collapsed)
        return;
    const auto content = getContentArea();
    g.setColour (juce::Colour (0xff373737).withAlpha (0.7f));
    for (const int x : dividerXs())
        g.drawVerticalLine (x, (float)(content.getY() + 4), (float)(content.getBottom() - 4));
}

ScaleChordMidiEffect::ScaleChordMidiEffect() : InternalMidiEffectComponent ("Scale & Chord")
{
    const int major[] = {0, 2, 4, 5, 7, 9, 11};
    setScale (0, major, 7);
}

void ScaleChordMidiEffect::setScale (int newRoot, const int* semitones, int count)
{
    rootKey = ((newRoot % 12) + 12) % 12;
    inScale.fill (false);
    for (int i = 0; semitones != nullptr && i < count; ++i)
        inScale[(size_t)(((rootKey + semitones[i]) % 12 + 12) % 12)] = true;
    inScale[(size_t)rootKey] = true; // the root is always a tone of its key
    repaint();
}

bool ScaleChordMidiEffect::isInScale (int pitchClass) const noexcept
{
    return pitchClass >= 0 && pitchClass < 12 && inScale[(size_t)pitchClass];
}

juce::Rectangle<int> ScaleChordMidiEffect::keyboardArea() const
{
    auto content = getContentArea();
    return content.removeFromBottom (juce::jmin (content.getHeight(), 40));
}

juce::Rectangle<int> ScaleChordMidiEffect::keyBounds (int pitchClass) const
{
    const auto area = keyboardArea();
    if (pitchClass < 0 || pitchClass >= 12 || area.getWidth() < 7)
        return {};
    auto whiteX = [&area] (int i) { return area.getX() + area.getWidth() * i / 7; };
    const int w = whiteIndexOf[pitchClass];
    if (!blackPitchClass[pitchClass])
        return {whiteX (w), area.getY(), whiteX (w + 1) - whiteX (w), area.getHeight()};
    const int blackWidth = juce::jmax (2, area.getWidth() / 12);
    return {whiteX (w + 1) - blackWidth / 2, area.getY(), blackWidth, area.getHeight() * 3 / 5};
}

void ScaleChordMidiEffect::paint (juce::Graphics& g)
{
    paintBasePanel (g);
    if (!collapsed)
        paintKeyboard (g);
}

void ScaleChordMidiEffect::paintKeyboard (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    auto keyColour = [&] (int pc)
    {
        auto base = blackPitchClass[pc] ? juce::Colour (0xff1c1c1c) : juce::Colour (0xffd8d8d8);
        if (pc == rootKey)
            base = palette.accent.primary;
        else if (inScale[(size_t)pc])
            base = base.interpolatedWith (palette.accent.primary, 0.45f);
        return base;
    };
    for (const bool black : {false, true}) // black keys over the white ones
        for (int pc = 0; pc < 12; ++pc)
        {
            if (blackPitchClass[pc] != black)
                continue;
            const auto key = keyBounds (pc);
            if (key.isEmpty())
                continue;
            g.setColour (keyColour (pc));
            g.fillRect (key);
            g.setColour (juce::Colour (0xff0a0a0a));
            g.drawRect (key, 1);
        }
}
