#include "shell/RecentProjectsList.h"

RecentProjectsList::RecentProjectsList (juce::File file) : storage (std::move (file))
{
    if (storage == juce::File())
        storage = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                      .getChildFile ("Virodad")
                      .getChildFile ("Virodad_RecentProjects.json");
}

void RecentProjectsList::addFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return;
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [&] (const Entry& e) { return e.cloudId.isEmpty() && e.path == path; }),
                   entries.end());
    entries.insert (entries.begin(), Entry{path, {}, {}});
    while ((int)entries.size() > maxEntries)
        entries.pop_back();
    save();
    if (onChange)
        onChange();
}

void RecentProjectsList::addCloudProject (const juce::String& cloudId, const juce::String& title)
{
    if (cloudId.isEmpty())
        return;
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.cloudId == cloudId; }),
                   entries.end());
    entries.insert (entries.begin(), Entry{{}, cloudId, title});
    while ((int)entries.size() > maxEntries)
        entries.pop_back();
    save();
    if (onChange)
        onChange();
}

bool RecentProjectsList::save() const
{
    juce::Array<juce::var> list;
    for (const auto& e : entries)
    {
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
    storage.getParentDirectory().createDirectory();
    return storage.replaceWithText (juce::JSON::toString (juce::var (list)), false, false, "\r\n");
}
