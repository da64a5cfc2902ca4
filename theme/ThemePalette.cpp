/*
 * Holds the current theme colours and replaces them whole. Each change, from a theme file or a
 * setter, goes through publish, which edits a copy, raises the generation, swaps the copy in and
 * passes the effect and accent colours on to SlotColours. Readers get the current palette through
 * instance().
 */
#include "theme/ThemePalette.h"

#include "Common/OutsideText.h"
#include "Common/RackTitleBarBlend.h"
#include "Common/SafeJson.h"
#include "Common/SlotColours.h"

#include <optional>

namespace
{
struct PaletteState
{
    // Replaced, never edited in place. The swap can free the old palette, so a reference from
    // instance() must not be kept across a change.
    std::shared_ptr<ThemePalette> current = std::make_shared<ThemePalette>();
    // Zero makes a theme file with any later modification time count as changed before the first
    // load.
    juce::Time lastLoadedFileTime{0};
};

PaletteState& state()
{
    // Built on first use, so static initialisers in other files can already read the palette.
    static PaletteState s;
    return s;
}

juce::Colour defaultTitleBar (const ThemePalette& p)
{
    return Virodad::blendRackTitleBarColour (p.rack.top, p.rack.bottom);
}

// The store seeds new effect slots with theme colours but cannot see the
// theme; it reads them from SlotColours, which follows every publication.
void mirrorSlotColours (const ThemePalette& p)
{
    // Pairs each effect's type id with the palette field that colours it. An effect whose theme
    // colour should reach SlotColours needs a row here.
    static const std::pair<const char*, juce::Colour ThemePalette::InternalEffects::*> effectColours[] = {
        {"eq3", &ThemePalette::InternalEffects::eq3},
        {"eqcurve3", &ThemePalette::InternalEffects::eqCurve3},
        {"limiter", &ThemePalette::InternalEffects::limiter},
        {"compressor", &ThemePalette::InternalEffects::compressor},
        {"maximize", &ThemePalette::InternalEffects::maximize},
        {"exciter", &ThemePalette::InternalEffects::exciter},
        {"filter", &ThemePalette::InternalEffects::filter},
        {"jchorus", &ThemePalette::InternalEffects::jchorus},
        {"chorus", &ThemePalette::InternalEffects::chorus},
        {"phaser", &ThemePalette::InternalEffects::phaser},
        {"viber", &ThemePalette::InternalEffects::viber},
        {"pan2d", &ThemePalette::InternalEffects::pan2d},
        {"reverb", &ThemePalette::InternalEffects::reverb},
        {"overdrive", &ThemePalette::InternalEffects::overdrive},
        {"tube", &ThemePalette::InternalEffects::tube},
        {"bitcrusher", &ThemePalette::InternalEffects::bitcrusher},
        {"ir", &ThemePalette::InternalEffects::ir},
        {"tape", &ThemePalette::InternalEffects::tape},
        {"vinyl", &ThemePalette::InternalEffects::vinyl},
        {"tapeecho", &ThemePalette::InternalEffects::tapeecho},
        {"visualizer", &ThemePalette::InternalEffects::visualizer},
        {"tuner", &ThemePalette::InternalEffects::tuner},
        {"feedbacker", &ThemePalette::InternalEffects::feedbacker},
        {"pitcher", &ThemePalette::InternalEffects::pitcher},
    };
    namespace Slots = Virodad::SlotColours;
    Slots::setAccentColours (p.accent.primary, p.accent.secondary);
    Slots::setDefaultEffectColour (p.internalEffects.default_);
    for (const auto& [typeId, member] : effectColours)
        Slots::setEffectColour (typeId, p.internalEffects.*member);
}

// The change sees a full copy of the current values and needs to set only what differs. The
// generation is written after it, so it goes up by one even when the change overwrites the whole
// palette, as the reset does.
template <typename Change> void publish (Change change)
{
    auto& s = state();
    auto copy = std::make_shared<ThemePalette> (*s.current);
    change (*copy);
    copy->generation = s.current->generation + 1;
    s.current = std::move (copy);
    mirrorSlotColours (*s.current);
}

int hexDigitValue (juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue (c);
}

// One byte from two characters; a character that is not a hex digit is skipped.
juce::uint8 hexPair (const juce::String& text, int start)
{
    // "4F" gives 4 * 16 + 15 = 79, and "G7" gives 7. Callers check the text's length first, so
    // both positions exist.
    int value = 0;
    for (int i = start; i < start + 2; ++i)
    {
        const int d = hexDigitValue (text[i]);
        if (d >= 0)
            value = value * 16 + d;
    }
    return static_cast<juce::uint8> (value);
}

// A colour object {"rgb": "#RRGGBB", "alpha": "#AA"}; nothing when unusable.
std::optional<juce::Colour> readColour (const juce::var& value)
{
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;

    // An object without "rgb" counts as black, so {"alpha": "#80"} is black at alpha 128. Text
    // shorter than "#RRGGBB" is refused, and characters after the seventh are ignored.
    const juce::String rgb = object->hasProperty ("rgb") ? object->getProperty ("rgb").toString() : "#000000";
    if (!rgb.startsWithChar ('#') || rgb.length() < 7)
        return std::nullopt;

    // A missing or malformed alpha means opaque; it does not make the colour unusable.
    juce::uint8 alpha = 0xff;
    if (object->hasProperty ("alpha"))
    {
        const auto a = object->getProperty ("alpha").toString();
        if (a.startsWithChar ('#') && a.length() >= 3)
            alpha = hexPair (a, 1);
    }
    return juce::Colour (hexPair (rgb, 1), hexPair (rgb, 3), hexPair (rgb, 5), alpha);
}

struct ThemeFileReader
{
    // A reference, so the parsed value must outlive the reader. loadThemeFile keeps both in one
    // scope.
    const juce::var& colors;

    juce::var group (const char* name) const
    {
        // When "app" is not an object, its keys are looked up in the "harbinet" group instead.
        if (juce::StringRef (name) == juce::StringRef ("app") && !colors["app"].isObject())
            return colors["harbinet"];
        return colors[name];
    }

    // The value of group[/sub]/key, or void when the path is missing or a
    // container on the way is not an object.
    juce::var find (const char* groupName, const char* sub, const char* key) const
    {
        auto g = group (groupName);
        if (g.isVoid())
            return {};
        if (!isPlainObject (g))
            return {};
        // An empty sub means the key sits directly in the group: "rack", "", "titleBar" reads
        // colors.rack.titleBar.
        if (*sub != 0)
        {
            g = g[sub];
            if (g.isVoid())
                return {};
            if (!isPlainObject (g))
                return {};
        }
        return g[key];
    }

    static bool isPlainObject (const juce::var& v) { return v.isObject() && v.getDynamicObject() != nullptr; }

    void read (const char* groupName, const char* sub, const char* key, juce::Colour& field) const
    {
        const auto value = find (groupName, sub, key);
        // A missing key keeps the field's present value, so a partial theme builds on the palette
        // before it and not on the built-in colours.
        if (value.isVoid())
            return;
        // An unreadable colour leaves the field as it was.
        if (auto c = readColour (value))
            field = *c;
    }
};

} // namespace

// The reference holds until the next change is published. Copy a colour that must last longer.
const ThemePalette& ThemePalette::instance()
{
    return *state().current;
}

bool ThemePalette::loadThemeFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return false;

    juce::String text;
    // A refused file leaves everything as it was and says nothing.
    if (!file.hasReadAccess() || (text = Virodad::readTextFile (file)).isEmpty())
        return false;

    juce::var root;
    if (Virodad::parseJsonSafely (text, root).failed() || !root.isObject() || root.getDynamicObject() == nullptr)
        return false;
    const auto colors = root["colors"];
    if (!colors.isObject() || colors.getDynamicObject() == nullptr)
        return false;

    // Everything is read into a copy first, so the palette is replaced whole
    // or not at all.
    const ThemeFileReader reader{colors};
    publish (
        [&] (ThemePalette& p)
        {
// Each entry of the included list expands to one read into the matching member of the copy, so the
// list alone decides which keys a theme can set.
#define VIRODAD_THEME_FIELD(group, sub, key, member) reader.read (group, sub, key, p.member);
#include "theme/ThemePaletteFields.h"
#undef VIRODAD_THEME_FIELD
            // The title bar never carries over: without a usable one of its
            // own it follows the top and bottom just read.
            const auto titleBar = readColour (reader.find ("rack", "", "titleBar"));
            p.rack.titleBar = titleBar.value_or (defaultTitleBar (p));
        });

    // Reached only after a successful load, so a file that failed still counts as changed.
    state().lastLoadedFileTime = file.getLastModificationTime();
    return true;
}

bool ThemePalette::hasThemeFileChanged (const juce::File& file)
{
    // Only a strictly later time counts; an equal or earlier one reads as unchanged.
    return file.existsAsFile() && file.getLastModificationTime() > state().lastLoadedFileTime;
}

void ThemePalette::setAccentColours (juce::Colour primary, juce::Colour secondary, juce::Colour tertiary)
{
    publish (
        [&] (ThemePalette& p)
        {
            p.accent.primary = primary;
            p.accent.secondary = secondary;
            // 35% of the way to white: an opaque colour's channel of 100 becomes about 154.
            p.accent.secondaryLight = secondary.interpolatedWith (juce::Colour (0xffffffff), 0.35f);
            p.accent.tertiary = tertiary;
            // The visualizer's colours follow the accent here, replacing what a theme file gave
            // them.
            p.app.visualizer.waveformLeft = primary;
            p.app.visualizer.waveformRight = secondary;
            p.app.visualizer.spectrumLow = primary;
            p.app.visualizer.spectrumHigh = secondary;
        });
}

void ThemePalette::setRackColours (juce::Colour top, juce::Colour bottom, juce::Colour titleBar)
{
    publish (
        [&] (ThemePalette& p)
        {
            p.rack.top = top;
            p.rack.bottom = bottom;
            // A fully transparent title bar asks for the blend, which reads the top and bottom
            // from the copy, so both must be set first.
            p.rack.titleBar = titleBar.getAlpha() == 0 ? defaultTitleBar (p) : titleBar;
        });
}

void ThemePalette::setPlayheadColour (juce::int32 source, juce::Colour colour)
{
    // Setting the same values again publishes nothing, so the generation stays as it is.
    const auto& p = instance();
    if (p.playheadColorSource == source && p.playheadCustomColor.getARGB() == colour.getARGB())
        return;
    publish (
        [&] (ThemePalette& copy)
        {
            copy.playheadColorSource = source;
            copy.playheadCustomColor = colour;
        });
}

juce::Colour ThemePalette::playheadColour() const
{
    // The cases are the values of PlayheadColorSource, kept as a plain integer, so an unknown
    // number falls to the theme's own colour.
    switch (playheadColorSource)
    {
    case 1:
        return accent.primary;
    case 2:
        return accent.secondary;
    case 3:
        return accent.tertiary;
    case 4:
        return playheadCustomColor.getAlpha() == 0 ? app.loopMarkers.playhead : playheadCustomColor;
    default:
        return app.loopMarkers.playhead;
    }
}

// The match is exact and case-sensitive: "Kick" gets the default colour.
juce::Colour ThemePalette::drumCategoryColour (const juce::String& category)
{
    const auto& t = instance().beatsTags;
    if (category == "kick")
        return t.kick;
    if (category == "snare")
        return t.snare;
    if (category == "hihat")
        return t.hihat;
    if (category == "tom")
        return t.tom;
    if (category == "cymbal")
        return t.cymbal;
    if (category == "clap")
        return t.clap;
    if (category == "percussion")
        return t.percussion;
    return t.default_;
}

juce::Colour ThemePalette::callOutOutlineColour()
{
    return juce::Colour (0xff2d2d2d);
}

juce::Colour ThemePalette::panelButtonBaseColour()
{
    // Fixed, whatever the theme. darker divides each channel by 1.8, so 28 becomes about 15.
    return juce::Colour (0xff1c1c1e).darker (0.8f);
}

void ThemePalette::resetToDefaultsForTesting()
{
    publish ([] (ThemePalette& p) { p = ThemePalette{}; });
    // With the time back at zero, a theme file loaded earlier counts as changed again.
    state().lastLoadedFileTime = juce::Time (0);
}
