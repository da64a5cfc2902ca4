/*
 * Turns font keys into typefaces, face names and ready fonts. Interface fonts are chosen in a
 * fixed order: an installed face preferred by the language, then the embedded face for its script,
 * then the bundled face for a machine without fonts, and only then the family the key names.
 * Setting the language faces fills a shared cache that the later name and font lookups read, so it
 * has to run before fonts are made for that language. Display fonts skip that order and follow
 * their own key.
 */
#include "theme/Typefaces.h"

#include "resources/BinaryData.h"
#include "theme/Typography.h"

namespace Virodad
{
namespace
{
juce::Typeface::Ptr loadEmbedded (const char* identifier)
{
    int size = 0;
    const auto* data = BinaryData::getBinaryResource (identifier, size);
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// The one mutable state here. Only setScriptFallbackFonts writes to it; other code gets a const
// reference.
TypographyFontCache& cache()
{
    static TypographyFontCache c;
    return c;
}

juce::StringArray installedFaces()
{
    return juce::Font::findAllTypefaceNames();
}

// Compares without case but returns the system's own spelling. An empty result means not
// installed, which callers test with isNotEmpty.
juce::String installedSpelling (const juce::StringArray& installed, const juce::String& name)
{
    for (const auto& face : installed)
        if (face.equalsIgnoreCase (name))
            return face;
    return {};
}

// In these lists order is preference: with only Ubuntu and Arial installed, the first list gives
// Ubuntu. Adding a name near the front can change the face on existing machines.
const juce::StringArray defaultSansCandidates{"DejaVu Sans", "Liberation Sans", "Noto Sans", "Bitstream Vera Sans",
                                              "FreeSans",    "Cantarell",       "Ubuntu",    "Verdana",
                                              "Arial"};
const juce::StringArray humanistCandidates{"Segoe UI", "Inter", "Roboto", "Noto Sans", "Liberation Sans", "Arial"};
const juce::StringArray geometricCandidates{"Avenir Next", "Montserrat", "Century Gothic",
                                            "Futura",      "Gill Sans",  "Trebuchet MS"};
const juce::StringArray serifCandidates{"Georgia",    "Times New Roman",  "Merriweather",
                                        "Noto Serif", "Liberation Serif", "DejaVu Serif"};
const juce::StringArray condensedCandidates{"Bahnschrift SemiCondensed", "Arial Narrow",       "Roboto Condensed",
                                            "Liberation Sans Narrow",    "Nimbus Sans Narrow", "DejaVu Sans Condensed"};
const juce::StringArray monospaceCandidates{"Cascadia Mono",    "Consolas",        "JetBrains Mono", "Menlo",
                                            "DejaVu Sans Mono", "Liberation Mono", "Courier New"};

// The second argument is worked out before the call, so the default face is looked up even when
// the typeface exists.
juce::String nameOr (const juce::Typeface::Ptr& typeface, const juce::String& otherwise)
{
    return typeface != nullptr ? typeface->getName() : otherwise;
}
} // namespace

// One-time loads: function-local statics are thread-safe.
juce::Typeface::Ptr firaSansTypeface()
{
    static const auto t = loadEmbedded ("FiraSansRegular_ttf");
    return t;
}

juce::Typeface::Ptr interTypeface()
{
    static const auto t = loadEmbedded ("InterVariableFont_opsz_wght_ttf");
    return t;
}

juce::Typeface::Ptr orbitronTypeface()
{
    static const auto t = loadEmbedded ("OrbitronVariableFont_wght_ttf");
    return t;
}

juce::Typeface::Ptr sixtyfourTypeface()
{
    static const auto t = loadEmbedded ("SixtyfourConvergence_Regular_ttf");
    return t;
}

juce::Typeface::Ptr silkscreenTypeface()
{
    static const auto t = loadEmbedded ("Silkscreen_Regular_ttf");
    return t;
}

juce::Typeface::Ptr cjkFallbackTypeface (const juce::String& script)
{
    // Each subset has its own static inside its branch, so its data is loaded only when that
    // script is first asked for.
    if (script.equalsIgnoreCase ("korean"))
    {
        static const auto t = loadEmbedded ("NotoSansKR_Subset_Regular_otf");
        return t;
    }
    if (script.equalsIgnoreCase ("chinese"))
    {
        static const auto t = loadEmbedded ("NotoSansSC_Subset_Regular_otf");
        return t;
    }
    return nullptr;
}

juce::Typeface::Ptr fallbackUiTypeface()
{
    // The lambda runs once and its answer holds until exit, null included. Fonts installed while
    // the program runs do not change it.
    static const auto t = []() -> juce::Typeface::Ptr
    {
        if (!installedFaces().isEmpty())
            return nullptr;
        auto face = firaSansTypeface();
        if (face == nullptr)
            face = interTypeface();
        if (face != nullptr)
            juce::Logger::writeToLog (
                "[Fonts] No usable system font on this machine - drawing the UI with the bundled face (" +
                face->getName() + ")");
        else
            juce::Logger::writeToLog (
                "[Fonts] No usable system font AND no bundled face in this build - the UI will draw no text.");
        return face;
    }();
    return t;
}

juce::Typeface::Ptr systemUiTypeface()
{
    // Here the desktop's default sans-serif face (fontconfig) stands in for
    // the system message font.
    auto typeface = juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain).getTypefacePtr();
    // A typeface without a name counts as missing, because callers use the name to choose the face
    // and would otherwise get an empty one.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
}

juce::String firstInstalledFace (const juce::StringArray& candidates, const juce::String& fallback)
{
    const auto installed = installedFaces();
    for (const auto& candidate : candidates)
        if (auto spelled = installedSpelling (installed, candidate); spelled.isNotEmpty())
            return spelled;
    return fallback;
}

// The font system may answer a request with another face. Asking the typeface for its name gives
// the face really used; the requested name comes back only when no named typeface is found.
juce::String resolvedFaceName (const juce::String& name)
{
    auto typeface = juce::Font (name, 14.0f, juce::Font::plain).getTypefacePtr();
    return typeface != nullptr && typeface->getName().isNotEmpty() ? typeface->getName() : name;
}

// Tries the typeface behind JUCE's default sans name first, then the candidate list, then the
// first installed face. JUCE's default name itself is the answer only when nothing is installed.
juce::String defaultSansFaceName()
{
    auto typeface = juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain).getTypefacePtr();
    if (typeface != nullptr && typeface->getName().isNotEmpty())
        return typeface->getName();
    const auto installed = installedFaces();
    if (installed.isEmpty())
        return juce::Font::getDefaultSansSerifFontName();
    // The list is not empty here, so its first entry is a real face name to fall back on.
    return firstInstalledFace (defaultSansCandidates, installed[0]);
}

juce::String monospaceFaceName()
{
    return resolvedFaceName (firstInstalledFace (monospaceCandidates, juce::Font::getDefaultMonospacedFontName()));
}

// Gives the name of the face that makeUiFont would draw with for this key. Both test override,
// script face and bundled fallback in the same order; change them together, or menus will name a
// face other than the one drawn.
juce::String faceNameForFamilyKey (const juce::String& key)
{
    const auto& c = cache();
    if (c.overrideFaceName.isNotEmpty())
        return c.overrideFaceName;
    if (c.scriptTypeface != nullptr)
        return c.scriptTypeface->getName();
    if (auto fallback = fallbackUiTypeface())
        return fallback->getName();

    // Unknown keys become "defaultSans", which matches none of the tests below and reaches the
    // last return.
    const auto k = normaliseFontFamilyKey (key);
    if (k == "firaSans")
        return nameOr (firaSansTypeface(), defaultSansFaceName());
    if (k == "interSans")
        return nameOr (interTypeface(), defaultSansFaceName());
    if (k == "systemUi")
        return nameOr (systemUiTypeface(), defaultSansFaceName());
    if (k == "humanistSans")
        return resolvedFaceName (firstInstalledFace (humanistCandidates, defaultSansFaceName()));
    if (k == "geometricSans")
        return resolvedFaceName (firstInstalledFace (geometricCandidates, defaultSansFaceName()));
    if (k == "editorialSerif")
        return resolvedFaceName (firstInstalledFace (serifCandidates, juce::Font::getDefaultSerifFontName()));
    if (k == "condensedSans")
        return resolvedFaceName (firstInstalledFace (condensedCandidates, defaultSansFaceName()));
    if (k == "monospaceUi")
        return monospaceFaceName();
    return defaultSansFaceName();
}

const TypographyFontCache& typographyFontCache()
{
    return cache();
}

void setScriptFallbackFonts (const juce::StringArray& preferredFaces, const juce::String& script)
{
    auto& c = cache();
    // An unchanged choice returns before the installed fonts are listed. A preferred face
    // installed later is therefore noticed only after the faces or the script change.
    if (c.preferredFaces == preferredFaces && c.script == script)
        return;
    c.preferredFaces = preferredFaces;
    c.script = script;
    // Both results are cleared before the search, so a language without a match does not keep the
    // previous language's face.
    c.overrideFaceName = {};
    c.scriptTypeface = nullptr;

    const auto installed = installedFaces();
    // The first installed name in the caller's order wins; spaces around a name are ignored.
    for (const auto& face : preferredFaces)
        if (auto spelled = installedSpelling (installed, face.trim()); spelled.isNotEmpty())
        {
            c.overrideFaceName = spelled;
            break;
        }
    // The embedded subset is used only when no preferred face is installed, so at most one of the
    // two results is set.
    if (c.overrideFaceName.isEmpty() && script.isNotEmpty())
        c.scriptTypeface = cjkFallbackTypeface (script);
}

// The style flags take effect only where the font is made from a face name. Fonts made from a
// typeface object take just the height.
juce::Font makeUiFont (const juce::String& key, float height, int styleFlags)
{
    const auto& c = cache();
    if (c.overrideFaceName.isNotEmpty())
        return juce::Font (c.overrideFaceName, height, styleFlags);
    if (c.scriptTypeface != nullptr)
        return juce::Font (c.scriptTypeface).withHeight (height);
    if (auto fallback = fallbackUiTypeface())
        return juce::Font (fallback).withHeight (height);

    const auto k = normaliseFontFamilyKey (key);
    juce::Typeface::Ptr embedded;
    if (k == "firaSans")
        embedded = firaSansTypeface();
    else if (k == "interSans")
        embedded = interTypeface();
    else if (k == "systemUi")
        embedded = systemUiTypeface();
    // An embedded or system face that could not be loaded stays null and is then looked up by name
    // below.
    if (embedded != nullptr)
        return juce::Font (embedded).withHeight (height);
    // Passing the normalised key on is harmless: normalising "firaSans" again gives "firaSans",
    // and "defaultSans" stays "defaultSans".
    return juce::Font (faceNameForFamilyKey (k), height, styleFlags);
}

// Display fonts ignore the language's override and script faces. The key "interface" matches no
// branch, so it gives JUCE's default typeface at this height, as does a face that failed to load.
juce::Font makeDisplayFont (const juce::String& key, float height)
{
    const auto k = resolveFontFamilyKey (key);
    if (k == "monospaceUi")
        return juce::Font (monospaceFaceName(), height, juce::Font::plain);

    juce::Typeface::Ptr face;
    if (k == "orbitron")
        face = orbitronTypeface();
    else if (k == "sixtyfour")
        face = sixtyfourTypeface();
    else if (k == "silkscreen")
        face = silkscreenTypeface();
    else if (k == "firaSans")
        face = firaSansTypeface();
    else if (k == "interSans")
        face = interTypeface();
    return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
}

bool isInterfaceTypography (const juce::String& value)
{
    return resolveFontFamilyKey (value) == "interface";
}

juce::Font smallUiFont()
{
    return juce::Font (12.0f);
}

juce::Font scaleFigureFont()
{
    return juce::Font (10.0f);
}

juce::Font comboBoxFont()
{
    const auto& preset = getGlobalTypographyPreset();
    return preset == "inherit" ? juce::Font (13.0f) : makeUiFont (preset, 13.0f, juce::Font::plain);
}

// Must stay in the same order as uiFontFamilyChoices, entry for entry, so that a position in one
// list means the same family in the other.
juce::StringArray uiFontFamilyKeys()
{
    return {"defaultSans",   "firaSans",       "interSans",   "systemUi",     "humanistSans",
            "geometricSans", "editorialSerif", "monospaceUi", "condensedSans"};
}

juce::StringArray uiFontFamilyChoices()
{
    // The first entry shows the face that really results, for example "Default (DejaVu Sans)".
    // While a language override is active it shows that face instead.
    return {TRANS ("Default") + " (" + faceNameForFamilyKey ("defaultSans") + ")",
            TRANS ("Fira Sans (Embedded)"),
            TRANS ("Inter (Embedded)"),
            TRANS ("System UI"),
            TRANS ("Humanist Sans"),
            TRANS ("Geometric Sans"),
            TRANS ("Editorial Serif"),
            TRANS ("Monospace"),
            TRANS ("Condensed Sans")};
}
} // namespace Virodad
