#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces the interface draws with: the embedded faces, installed faces
// found by name with fallback lists, and the face the interface language asks
// for. Message thread; the embedded faces load once, on first use.
namespace Virodad
{
// Embedded faces; null when this build lacks the resource.
juce::Typeface::Ptr firaSansTypeface();
juce::Typeface::Ptr interTypeface();
juce::Typeface::Ptr orbitronTypeface();
juce::Typeface::Ptr sixtyfourTypeface();
juce::Typeface::Ptr silkscreenTypeface();

// The embedded Korean subset for "korean", the simplified-Chinese subset for
// "chinese" (any case); null otherwise.
juce::Typeface::Ptr cjkFallbackTypeface (const juce::String& script);

// A bundled face when the machine has no installed fonts at all (decided and
// logged once per run); null on every normal machine.
juce::Typeface::Ptr fallbackUiTypeface();

// The operating system's interface typeface; null when there is none.
juce::Typeface::Ptr systemUiTypeface();

// The first candidate that is installed (case-insensitive), spelled as the
// system spells it; the fallback when none is.
juce::String firstInstalledFace (const juce::StringArray& candidates, const juce::String& fallback);
juce::String resolvedFaceName (const juce::String& name);
juce::String defaultSansFaceName();
juce::String monospaceFaceName();
juce::String faceNameForFamilyKey (const juce::String& key);

// The face choice of the current interface language.
struct TypographyFontCache
{
    juce::StringArray preferredFaces;
    juce::String script;
    juce::String overrideFaceName;
    juce::Typeface::Ptr scriptTypeface;
};
const TypographyFontCache& typographyFontCache();

// Called after the interface language changed, before the look-and-feel
// applies the interface typography again.
void setScriptFallbackFonts (const juce::StringArray& preferredFaces, const juce::String& script);

juce::Font makeUiFont (const juce::String& key, float height, int styleFlags = juce::Font::plain);
juce::Font makeDisplayFont (const juce::String& key, float height);
bool isInterfaceTypography (const juce::String& value);

// The default typeface at 12 px.
juce::Font smallUiFont();

// The default typeface at 10 px: figures of the level scales beside meters,
// the smallest text read at a glance on a dark meter section.
juce::Font scaleFigureFont();

// 13 px: the default typeface while the dialog combo preset is "inherit", else
// the preset's face.
juce::Font comboBoxFont();

// The preferences' font choices: keys and the names shown (translated).
juce::StringArray uiFontFamilyKeys();
juce::StringArray uiFontFamilyChoices();
juce::StringArray displayTypographyKeys();
juce::StringArray displayTypographyNames();
} // namespace Virodad
