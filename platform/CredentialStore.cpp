/*
 * Keeps named secrets as the string properties of one JSON object. Nothing is cached: read and
 * write both load the whole file first, and write then changes one entry and replaces the file.
 */
#include "platform/CredentialStore.h"

#include "Common/OutsideText.h"
#include "Common/SafeJson.h"

#include <sys/stat.h>

namespace Virodad
{
FileCredentialStore::FileCredentialStore (juce::File f) : file (std::move (f)) {}

bool FileCredentialStore::parseEntries (const juce::String& text, juce::StringPairArray& entries)
{
    juce::var document;
    if (parseJsonSafely (text, document).failed())
        return false;
    auto* object = document.getDynamicObject();
    if (object == nullptr)
        return false;
    // Values that are not strings are skipped without failing the parse. juce::StringPairArray
    // ignores case in its keys by default, so "Token" and "token" are one entry.
    for (const auto& property : object->getProperties())
        if (property.value.isString())
            entries.set (property.name.toString(), property.value.toString());
    return true;
}

bool FileCredentialStore::load (juce::StringPairArray& entries)
{
    entries.clear();
    // A missing file is an empty store, which lets the first write create it. A file over 1 MiB
    // counts as unreadable, and that stops write as well.
    if (!file.existsAsFile())
        return true;
    if (file.getSize() > 1024 * 1024)
        return false;
    return parseEntries (readTextFile (file), entries);
}

bool FileCredentialStore::read (const juce::String& name, juce::String& value)
{
    juce::StringPairArray entries;
    if (!load (entries))
        return false;
    value = entries[name];
    return true;
}

bool FileCredentialStore::write (const juce::String& name, const juce::String& value)
{
    juce::StringPairArray entries;
    if (!load (entries))
        return false; // a damaged store is not overwritten: it may still hold the other entries
    // Indexing gives an empty string for a missing name, so containsKey tells an absent entry,
    // with nothing to remove, from one stored empty.
    if (entries[name] == value && (value.isNotEmpty() || !entries.containsKey (name)))
        return true; // unchanged: the file is left alone
    if (value.isEmpty())
        entries.remove (juce::StringRef (name));
    else
        entries.set (name, value);

    const auto folder = file.getParentDirectory();
    if (!folder.createDirectory())
        return false;
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    auto* object = new juce::DynamicObject();
    for (const auto& key : entries.getAllKeys())
        object->setProperty (key, entries[key]);
    // The var takes a reference to the object and frees it with the last one.
    const auto text = juce::JSON::toString (juce::var (object));

    // The temporary file is made user-only before the secret goes into it.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    const auto path = temp.getFile().getFullPathName().toStdString();
    if (!temp.getFile().create().wasOk() || ::chmod (path.c_str(), 0600) != 0)
        return false;
    {
        // The inner scope closes the stream before the file is moved into place.
        juce::FileOutputStream out (temp.getFile());
        if (!out.openedOk() || !out.setPosition (0) || !out.truncate().wasOk() || !out.writeText (text, false, false, nullptr))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // On the earlier returns the temporary file is deleted by its destructor and the old store
    // stays as it was.
    return temp.overwriteTargetFileWithTemporary();
}

juce::File defaultCredentialFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("credentials.json");
}
} // namespace Virodad
