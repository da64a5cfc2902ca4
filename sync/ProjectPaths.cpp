/*
 * Converts the path fields of a project document between full paths and the "project:" form.
 * Rewriter walks the known places in the JSON tree and passes each value through
 * rewriteProjectPath, which saves by way of makeProjectRelativePath and loads by way of
 * resolveBelow. A juce::var shares its object by reference, so edits made through const vars reach
 * the caller's document. Web addresses, internal names and plain names come back without a change
 * of place, though outer spaces are trimmed.
 */
#include "sync/ProjectPaths.h"

namespace
{
const juce::String projectPrefix ("project:");

// A relative path that names the folder above, or climbs out of it.
bool climbsOut (const juce::String& relative)
{
    // Counts folder levels from left to right. "a/../b" goes 1, 0, 1 and stays inside; "a/../../b"
    // goes 1, 0, -1 and is reported at once, even if later parts would lead back in.
    int depth = 0;
    for (const auto& part : juce::StringArray::fromTokens (relative.replaceCharacter ('\\', '/'), "/", ""))
    {
        if (part.isEmpty() || part == ".")
            continue;
        depth += part == ".." ? -1 : 1;
        if (depth < 0)
            return true;
    }
    return false;
}

// The full path of `relative` below the base folder, or empty when it leaves it.
juce::String resolveBelow (const juce::File& base, const juce::String& relative)
{
    const auto normalised = relative.replaceCharacter ('\\', '/');
    // An absolute path must be refused before getChildFile, which would return it as it is and
    // ignore the base folder.
    if (climbsOut (normalised) || juce::File::isAbsolutePath (normalised))
        return {};
    const auto resolved = base.getChildFile (normalised);
    // Checks the resolved path as well as the text. The base folder itself is accepted, as for the
    // relative path ".".
    if (resolved != base && !resolved.isAChildOf (base))
        return {};
    return resolved.getFullPathName();
}

// Holds the settings of one rewrite. The project file is a reference, so a Rewriter must not
// outlive the call that made it.
struct Rewriter
{
    const juce::File& projectFile;
    bool makeRelative;
    ProjectPersistence::LoadIssueList* issues;

    // Rewrites one property in place. An absent property is not created, and a var that is no
    // object is skipped, so callers can pass whatever the document holds.
    void field (const juce::var& object, const char* name) const
    {
        auto* obj = object.getDynamicObject();
        if (obj == nullptr || !obj->hasProperty (name))
            return;

        const auto value = obj->getProperty (name).toString();
        bool escaped = false;
        const auto result = rewriteProjectPath (value, projectFile, makeRelative, &escaped);
        if (escaped && issues != nullptr)
            issues->push_back ({"Path outside the project folder: " + value.trim(),
                                "The project names a file outside its own folder through \"..\".\n"
                                "Field: " +
                                    juce::String (name) + "\nProject: " + projectFile.getFullPathName() +
                                    "\nThe path was not opened."});
        // Writes back only a changed value; dropping outer spaces counts as a change.
        if (result != value)
            obj->setProperty (name, result);
    }

    // Goes one object deeper than field(). If `name` is absent, getProperty gives a void var and
    // field() returns without doing anything.
    void child (const juce::var& object, const char* name, const char* fieldName) const
    {
        if (auto* obj = object.getDynamicObject())
            field (obj->getProperty (name), fieldName);
    }

    // Calls `fn` for the elements of an array property; a property that is absent or no array
    // counts as an empty list.
    template <typename Fn> static void eachElement (const juce::var& object, const char* name, Fn&& fn)
    {
        auto* obj = object.getDynamicObject();
        if (obj == nullptr)
            return;
        if (auto* list = obj->getProperty (name).getArray())
            for (auto& element : *list)
                fn (element);
    }

    void effectEntry (const juce::var& effect) const
    {
        field (effect, "pluginPath");
        child (effect, "desc", "identifier");
        child (effect, "internalState", "sampleFilePath");
    }

    // Handles the saved plug-in entries of one track, where the path is stored as "identifier".
    void pluginGroup (const juce::var& group) const
    {
        child (group, "instrument", "identifier");
        child (group, "effect", "identifier");
        eachElement (group, "effects", [this] (const juce::var& e) { field (e, "identifier"); });
    }

    void document (const juce::var& doc) const
    {
        eachElement (doc, "contents", [this] (const juce::var& c) { field (c, "sampleFilePath"); });

        eachElement (doc, "tracks",
                     [this] (const juce::var& track)
                     {
                         field (track, "instrumentPluginPath");
                         field (track, "effectPluginPath");
                         child (track, "instrumentDesc", "identifier");
                         child (track, "effectDesc", "identifier");
                         eachElement (track, "contents", [this] (const juce::var& c) { field (c, "sampleFilePath"); });
                         eachElement (track, "effects", [this] (const juce::var& e) { effectEntry (e); });
                         if (auto* obj = track.getDynamicObject())
                             pluginGroup (obj->getProperty ("plugins"));
                     });

        if (auto* obj = doc.getDynamicObject())
        {
            eachElement (obj->getProperty ("global"), "masterEffects",
                         [this] (const juce::var& e) { effectEntry (e); });

            // The "plugins" object mixes two shapes: track groups under keys such as "3", and a
            // "masterEffects" array whose elements are entries themselves. The key and the value's
            // type decide which walk is used.
            if (auto* plugins = obj->getProperty ("plugins").getDynamicObject())
                for (const auto& property : plugins->getProperties())
                {
                    if (property.name.toString() == "masterEffects" && property.value.isArray())
                    {
                        for (auto& e : *property.value.getArray())
                            field (e, "identifier");
                    }
                    else if (property.value.isObject())
                    {
                        pluginGroup (property.value);
                    }
                }
        }
    }
};
} // namespace

// Tells which texts must not be treated as file paths. Empty text counts as one of them, so
// callers leave it alone.
bool isUrlOrVirtualPath (const juce::String& t)
{
    if (t.isEmpty() || t.startsWith (projectPrefix) || t.startsWith ("internal:") || t.contains ("://"))
        return true;

    // The colon's position separates schemes from drives: "C:/a.wav" has it at 1 and is a file
    // path, while text without a colon gives -1.
    const int colon = t.indexOfChar (':');
    if (colon < 2)
        return false; // none, or a drive letter
    // What stands before the colon must be made of characters a URL scheme may have. "abc:x"
    // passes, but "my take: 2.wav" fails at the space and stays a possible file name.
    for (int i = 0; i < colon; ++i)
    {
        const auto c = t[i];
        if (!(juce::CharacterFunctions::isLetterOrDigit (c) || c == '+' || c == '.' || c == '-'))
            return false;
    }
    return true;
}

// Guesses from the text alone, without looking at the disk. "kick.WAV" and "audio/kick" count as
// paths; "Reverb" does not.
bool looksLikeFilePath (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return false;
    if (t.containsChar ('/') || t.containsChar ('\\') || t.startsWithChar ('.'))
        return true;

    static const char* const extensions[] = {".wav",  ".aif",  ".aiff", ".flac", ".mp3",       ".ogg", ".sfz",
                                             ".vst3", ".clap", ".lv2",  ".dll",  ".component", ".so"};
    for (auto* e : extensions)
        if (t.endsWithIgnoreCase (e))
            return true;
    return false;
}

// For a project in /a/song, "/a/song/audio/k.wav" becomes "project:audio/k.wav", while
// "/a/other/k.wav" would need "../other/k.wav" and so stays a full path.
juce::String makeProjectRelativePath (const juce::String& text, const juce::File& projectFile)
{
    const auto t = text.trim();
    if (isUrlOrVirtualPath (t) || !juce::File::isAbsolutePath (t))
        return t;

    const auto r = juce::File (t).getRelativePathFrom (projectFile.getParentDirectory()).replaceCharacter ('\\', '/');
    // A file on another drive has no relative form and comes back absolute, so it is kept too. The
    // test is for "../" and not "..", because a folder name may begin with two dots.
    if (r.isNotEmpty() && !juce::File::isAbsolutePath (r) && r != ".." && !r.startsWith ("../"))
        return projectPrefix + r;
    return t;
}

juce::String rewriteProjectPath (const juce::String& text, const juce::File& projectFile, bool makeRelative,
                                 bool* escaped)
{
    if (escaped != nullptr)
        *escaped = false;
    if (makeRelative)
        return makeProjectRelativePath (text, projectFile);

    const auto t = text.trim();
    const auto base = projectFile.getParentDirectory();

    // Both load branches resolve through here. A refused path comes back as its trimmed stored
    // text with `escaped` set, which lets the caller report it.
    auto below = [&] (const juce::String& relative)
    {
        auto full = resolveBelow (base, relative);
        if (full.isEmpty())
        {
            if (escaped != nullptr)
                *escaped = true;
            return t;
        }
        return full;
    };

    // Must come before the next test: isUrlOrVirtualPath is also true for "project:" and would
    // leave the prefix unresolved.
    if (t.startsWith (projectPrefix))
        return below (t.substring (projectPrefix.length()));
    if (isUrlOrVirtualPath (t) || juce::File::isAbsolutePath (t))
        return t;
    // A bare relative path is taken as lying below the project folder. Text that looks like no
    // path, such as a plain plug-in name, is left as it is.
    if (looksLikeFilePath (t))
        return below (t);
    return t;
}

void rewriteProjectPaths (juce::var& document, const juce::File& projectFile, bool makeRelative,
                          ProjectPersistence::LoadIssueList* issues)
{
    Rewriter{projectFile, makeRelative, issues}.document (document);
}
