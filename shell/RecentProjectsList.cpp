/*
 * Keeps the recent projects in memory and mirrors them to a JSON file. A change builds the new
 * order in the entries first, then writes the whole list, then calls the change callback, so a
 * listener that reads the entries sees the finished state. Loading goes the other way and replaces
 * the entries with what the file holds. Both directions ask the same method for the file, so
 * reading and writing agree on its place.
 */
#include "shell/RecentProjectsList.h"

#include "Common/OutsideText.h"
#include "Common/SafeJson.h"

namespace
{
constexpr const char* fileName = "Virodad_RecentProjects.json";
}

// The comparison reads the member, not the moved-from parameter. That works because storage is
// declared before storageOverridden and is therefore initialised first; keep that order in the
// header.
RecentProjectsList::RecentProjectsList (juce::File file)
    : storage (std::move (file)), storageOverridden (storage != juce::File())
{
}

juce::File RecentProjectsList::getFile() const
{
    if (storageOverridden)
        return storage;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto current = documents.getChildFile ("Virodad").getChildFile (fileName);
    const auto older = documents.getChildFile (fileName);
    // The older file is moved only while no current one exists, so a list already in the folder is
    // not replaced by it.
    if (!current.existsAsFile() && older.existsAsFile())
    {
        current.getParentDirectory().createDirectory();
        older.moveFileTo (current);
    }
    return current;
}

void RecentProjectsList::load()
{
    const auto file = getFile();
    if (!file.existsAsFile())
        return;
    juce::var parsed;
    Virodad::parseJsonSafely (Virodad::readTextFile (file), parsed);
    const auto* array = parsed.getArray();
    if (array == nullptr)
        return;
    // Cleared only once the parse has given an array; before this point a failure returns with the
    // old entries intact.
    entries.clear();
    for (const auto& element : *array)
    {
        // Only accepted entries count towards the limit, so a skipped element takes no place from
        // a later one.
        if ((int)entries.size() >= maxEntries)
            break;
        if (element.isObject())
        {
            const auto cloudId = element.getProperty ("cloudId", {}).toString();
            const auto path = element.getProperty ("path", {}).toString();
            // A cloud id decides the kind: such an entry is kept without looking for a file on
            // disk.
            if (cloudId.isNotEmpty())
                entries.push_back ({path, cloudId, element.getProperty ("title", {}).toString()});
            else if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
                entries.push_back ({path, {}, {}});
            continue;
        }
        // An element that is not an object is read as a bare path and held to the same checks as a
        // local entry.
        const auto path = element.toString();
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            entries.push_back ({path, {}, {}});
    }
    if (onChanged)
        onChanged();
}

void RecentProjectsList::removeLocalProject (const juce::String& path)
{
    const auto before = entries.size();
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [&] (const Entry& e) { return e.cloudId.isEmpty() && e.path == path; }),
                   entries.end());
    // An unknown path changes nothing, so neither the file nor the listeners are touched.
    if (entries.size() == before)
        return;
    save();
    if (onChanged)
        onChanged();
}

void RecentProjectsList::clear()
{
    entries.clear();
    save();
    if (onChanged)
        onChanged();
}

void RecentProjectsList::addFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return;
    // Removing the old entry first makes a repeated project move to the front instead of appearing
    // twice. With 15 entries, a new path makes 16 and the last is dropped; a known one stays at
    // 15.
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [&] (const Entry& e) { return e.cloudId.isEmpty() && e.path == path; }),
                   entries.end());
    entries.insert (entries.begin(), Entry{path, {}, {}});
    while ((int)entries.size() > maxEntries)
        entries.pop_back();
    save();
    if (onChanged)
        onChanged();
}

void RecentProjectsList::addCloudProject (const juce::String& cloudId, const juce::String& title)
{
    if (cloudId.isEmpty())
        return;
    // Matched by id alone, so a renamed project replaces its old title.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.cloudId == cloudId; }),
                   entries.end());
    entries.insert (entries.begin(), Entry{{}, cloudId, title});
    while ((int)entries.size() > maxEntries)
        entries.pop_back();
    save();
    if (onChanged)
        onChanged();
}

bool RecentProjectsList::save() const
{
    juce::Array<juce::var> list;
    for (const auto& e : entries)
    {
        // The var made from this pointer below takes shared ownership of the object, so nothing
        // deletes it here.
        auto* o = new juce::DynamicObject();
        if (e.cloudId.isEmpty())
        {
            o->setProperty ("path", e.path);
        }
        else
        {
            o->setProperty ("cloudId", e.cloudId);
            o->setProperty ("title", e.title);
        }
        list.add (juce::var (o));
    }
    const auto file = getFile();
    file.getParentDirectory().createDirectory();
    return file.replaceWithText (juce::JSON::toString (juce::var (list)), false, false, "\r\n");
}
