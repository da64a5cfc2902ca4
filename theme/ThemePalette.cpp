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
    std::shared_ptr<ThemePalette> current = std::make_shared<ThemePalette>();
    juce::Time lastLoadedFileTime{0};
};

PaletteState& state()
{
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
    int value = 0;
    for (int i = start; i < start + 2; ++i)
    {
        const int d = hexDigitValue (text[i]);
        if (d >= 0)
            value = value * 16 + d;
    }
    return static_cast<juce::uint8> (value);
}

// What a theme file's loader noticed, logged as one line per load.
struct LoadProblems
{
    juce::StringArray unreadable;
    juce::StringArray unknown;

    void log (const juce::File& file) const
    {
        if (unreadable.isEmpty() && unknown.isEmpty())
            return;
        juce::String line = "[Theme] " + file.getFileName() + ":";
        if (!unreadable.isEmpty())
            line << " " << unreadable.size() << " unreadable entr" << (unreadable.size() == 1 ? "y" : "ies")
                 << " kept their previous colour (" << summary (unreadable) << ")";
        if (!unknown.isEmpty())
            line << (unreadable.isEmpty() ? " " : "; ") << unknown.size() << " unknown key"
                 << (unknown.size() == 1 ? "" : "s") << " ignored (" << summary (unknown) << ")";
        juce::Logger::writeToLog (line);
    }

    static juce::String summary (const juce::StringArray& names)
    {
        constexpr int shown = 5;
        juce::StringArray first;
        for (int i = 0; i < juce::jmin (shown, names.size()); ++i)
            first.add (names[i]);
        return first.joinIntoString (", ") + (names.size() > shown ? ", ..." : "");
    }
};

// A colour object {"rgb": "#RRGGBB", "alpha": "#AA"}; nothing when unusable.
std::optional<juce::Colour> readColour (const juce::var& value)
{
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;

    const juce::String rgb = object->hasProperty ("rgb") ? object->getProperty ("rgb").toString() : "#000000";
    if (!rgb.startsWithChar ('#') || rgb.length() < 7)
        return std::nullopt;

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
    const juce::var& colors;
    LoadProblems& problems;

    juce::var group (const char* name) const
    {
        if (juce::StringRef (name) == juce::StringRef ("app") && !colors["app"].isObject())
            return colors["harbinet"];
        return colors[name];
    }

    // The value of group[/sub]/key, or void when the path is missing or a
    // container on the way is not an object (noted once per container).
    juce::var find (const char* groupName, const char* sub, const char* key) const
    {
        auto g = group (groupName);
        if (g.isVoid())
            return {};
        if (!isPlainObject (g))
            return noteContainer (groupName);
        if (*sub != 0)
        {
            g = g[sub];
            if (g.isVoid())
                return {};
            if (!isPlainObject (g))
                return noteContainer (juce::String (groupName) + "." + sub);
        }
        return g[key];
    }

    juce::var noteContainer (const juce::String& path) const
    {
        problems.unreadable.addIfNotAlreadyThere (path);
        return {};
    }

    static bool isPlainObject (const juce::var& v) { return v.isObject() && v.getDynamicObject() != nullptr; }

    void read (const char* groupName, const char* sub, const char* key, juce::Colour& field) const
    {
        const auto value = find (groupName, sub, key);
        if (value.isVoid())
            return;
        if (auto c = readColour (value))
            field = *c;
        else
            problems.unreadable.add (juce::String (groupName) + (*sub != 0 ? juce::String (".") + sub : "") + "." +
                                     key);
    }
};

// Keys that no field reads: typing mistakes in a hand-edited theme file.
void collectUnknownKeys (const juce::var& colors, LoadProblems& problems)
{
    juce::StringArray containers, keys;
#define VIRODAD_THEME_FIELD(group, sub, key, member)                                                                   \
    containers.addIfNotAlreadyThere (group);                                                                           \
    if (*sub != 0)                                                                                                     \
        containers.addIfNotAlreadyThere (juce::String (group) + "." + sub);                                            \
    keys.add (juce::String (group) + (*sub != 0 ? juce::String (".") + sub : juce::String()) + "." + key);
#include "theme/ThemePaletteFields.h"
#undef VIRODAD_THEME_FIELD

    const bool appFromLegacyGroup = !colors["app"].isObject();
    std::function<void (const juce::var&, const juce::String&)> walk =
        [&] (const juce::var& v, const juce::String& path)
    {
        auto* object = v.getDynamicObject();
        if (object == nullptr)
            return;
        for (const auto& p : object->getProperties())
        {
            auto name = p.name.toString();
            if (path.isEmpty() && (name == "app" || name == "harbinet"))
            {
                // Only one of the two is read; the other is not a mistake.
                if ((name == "harbinet") != appFromLegacyGroup)
                    continue;
                name = "app";
            }
            const auto full = path.isEmpty() ? name : path + "." + name;
            if (containers.contains (full))
                walk (p.value, full);
            else if (!keys.contains (full))
                problems.unknown.add (full);
        }
    };
    walk (colors, {});
}
} // namespace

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
    LoadProblems problems;
    const ThemeFileReader reader{colors, problems};
    publish (
        [&] (ThemePalette& p)
        {
#define VIRODAD_THEME_FIELD(group, sub, key, member) reader.read (group, sub, key, p.member);
#include "theme/ThemePaletteFields.h"
#undef VIRODAD_THEME_FIELD
            // The title bar never carries over: without a usable one of its
            // own it follows the top and bottom just read.
            const auto titleBar = readColour (reader.find ("rack", "", "titleBar"));
            p.rack.titleBar = titleBar.value_or (defaultTitleBar (p));
        });

    collectUnknownKeys (colors, problems);
    problems.log (file);
    state().lastLoadedFileTime = file.getLastModificationTime();
    return true;
}

bool ThemePalette::hasThemeFileChanged (const juce::File& file)
{
    return file.existsAsFile() && file.getLastModificationTime() > state().lastLoadedFileTime;
}

void ThemePalette::setAccentColours (juce::Colour primary, juce::Colour secondary, juce::Colour tertiary)
{
    publish (
        [&] (ThemePalette& p)
        {
            p.accent.primary = primary;
            p.accent.secondary = secondary;
            p.accent.secondaryLight = secondary.interpolatedWith (juce::Colour (0xffffffff), 0.35f);
            p.accent.tertiary = tertiary;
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
            p.rack.titleBar = titleBar.getAlpha() == 0 ? defaultTitleBar (p) : titleBar;
        });
}

void ThemePalette::setPlayheadColour (juce::int32 source, juce::Colour colour)
{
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
    return juce::Colour (0xff1c1c1e).darker (0.8f);
}

void ThemePalette::resetToDefaultsForTesting()
{
    publish ([] (ThemePalette& p) { p = ThemePalette{}; });
    state().lastLoadedFileTime = juce::Time (0);
}
