/*
 * Finds the translation file for an interface language, checks its contents and installs them as
 * JUCE's current mappings. The language table gives the file's base name, the caller's function
 * gives the resources folder, and the bytes pass a size and UTF-8 check before they become text.
 * Lines that JUCE's parser would read past are then dropped. Whenever a step yields nothing, null
 * mappings are installed and the interface stays untranslated.
 */
#include "shell/TranslationFiles.h"

#include "Common/AppLog.h"
#include "Common/InterfaceLanguages.h"
#include "Common/StrictUtf8.h"

namespace Virodad
{
juce::String translationFileBase (const juce::String& languageName)
{
    const auto* row = findInterfaceLanguage (languageName);
    return row != nullptr ? juce::String (row->fileBase) : juce::String();
}

LanguageFaces languageFacesFor (const juce::String& languageName)
{
    const auto* row = findInterfaceLanguage (languageName);
    if (row == nullptr)
        return {};
    // Only ";" separates and no quote characters apply, so face names containing blanks stay
    // whole.
    return {juce::StringArray::fromTokens (row->faces, ";", ""), juce::String (row->script)};
}

juce::File translationsResourcesFolder (const juce::String& fileName, const juce::File& programFolder,
                                        const juce::File& workingFolder, const juce::File& installFolder)
{
    const juce::File candidates[] = {programFolder.getParentDirectory()
                                         .getParentDirectory()
                                         .getParentDirectory()
                                         .getParentDirectory()
                                         .getChildFile ("Resources"),
                                     installFolder == juce::File() ? juce::File() : installFolder.getChildFile ("Resources"),
                                     workingFolder.getChildFile ("Resources"), programFolder.getChildFile ("resources"),
                                     programFolder.getChildFile ("Resources")};
    // An unknown install folder is an empty File and is skipped. The file itself must exist, so a
    // Resources folder without this language does not end the search.
    for (const auto& folder : candidates)
        if (folder != juce::File() && folder.isDirectory()
            && folder.getChildFile ("translations").getChildFile (fileName).existsAsFile())
            return folder;
    // Returned without a check, so the caller still has to test that the file exists.
    return candidates[4];
}

namespace
{
// Where JUCE's reader finds the quote that closes a text begun before start:
// the next '"' not after a backslash, or the line's end.
int closingQuote (const juce::String& line, int start)
{
    juce::juce_wchar last = 0;
    for (int i = start; i < line.length(); ++i)
    {
        const auto c = line[i];
        if (c == '"' && last != '\\')
            return i;
        // Only the one character before a quote is looked at, so a quote after two backslashes
        // does not close the text either.
        last = c;
    }
    return line.length();
}

// JUCE's reader starts each search one past the last quote it found, and past the
// line's end when a quote is missing: such a line is left out before it gets there.
bool mappingLineIsWhole (const juce::String& line)
{
    // Index 0 is the opening quote, so the search starts at 1. In "Save" = "Sichern" the quotes
    // are found at 5 and 9, and the line is kept. "Save" alone has length 6: the second search
    // ends at 6, and 7 lies past the end, so it is dropped.
    const int original = closingQuote (line, 1);
    if (original == 1)
        return true; // an empty original text: nothing more is read
    if (original + 1 > line.length())
        return false;
    const int opening = closingQuote (line, original + 1);
    return opening + 1 <= line.length();
}
} // namespace

std::unique_ptr<juce::LocalisedStrings> readTranslationFile (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    juce::StringArray kept;
    for (const auto& l : lines)
    {
        // Trimmed first, so an indented mapping is recognised by its quote and checked too. Lines
        // that do not begin with a quote, such as the language and countries headers, pass
        // unchecked.
        const auto line = l.trim();
        if (! line.startsWithChar ('"') || mappingLineIsWhole (line))
            kept.add (line);
    }
    return std::make_unique<juce::LocalisedStrings> (kept.joinIntoString ("\n"), false);
}

std::unique_ptr<juce::LocalisedStrings> readTranslationBytes (const void* data, size_t size)
{
    constexpr size_t largest = 16 * 1024 * 1024;
    // The limit also keeps the size within int for the cast below. Empty data passes and gives
    // mappings without entries, not null.
    if (size > largest || (size > 0 && ! isStrictUtf8 (data, size)))
        return nullptr;
    return readTranslationFile (juce::String::fromUTF8 (static_cast<const char*> (data), static_cast<int> (size)));
}

void installTranslationsFor (const juce::String& languageName,
                             const std::function<juce::File (const juce::String& fileName)>& findFolder)
{
    const auto base = translationFileBase (languageName);
    // No base name means no file to look for, so findFolder is not called.
    if (base.isEmpty())
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }
    const auto fileName = base + ".txt";
    const auto file = findFolder (fileName).getChildFile ("translations").getChildFile (fileName);
    if (! file.existsAsFile())
    {
        AppLog::write ("[Language] Translation file not found: " + file.getFullPathName());
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }
    juce::MemoryBlock bytes;
    // A failed load and rejected bytes both end as null; both are logged with the same message and
    // clear the mappings.
    auto strings = file.loadFileAsData (bytes) ? readTranslationBytes (bytes.getData(), bytes.getSize()) : nullptr;
    if (strings == nullptr)
        AppLog::write ("[Language] Translation file is not readable UTF-8 text: " + file.getFullPathName());
    // JUCE takes ownership of the mappings and deletes the previous ones, hence release().
    juce::LocalisedStrings::setCurrentMappings (strings.release());
}
} // namespace Virodad
