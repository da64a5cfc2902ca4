/*
 * Writes hosted plug-ins as JSON entries and makes instances from such entries again. Restoring
 * tries the saved id first, then lets scanPluginFileForDescription examine the file and creates
 * from what that returns. Creating and scanning both go through runOnMessageThreadAndWait with the
 * same timeout and stop test. The saved "state" is not read here, so a restored instance still has
 * to be given it by the caller.
 */
#include "sync/PluginRestore.h"

#include "Common/AppLog.h"
#include "Common/JsonReaders.h"
#include "engine/PluginStateText.h"
#include "plugins/PluginInstanceLifetime.h"
#include "sync/MessageThreadHandover.h"

namespace
{
constexpr double restoreRate = 44100.0;
constexpr int restoreBlock = 512;

void log (const juce::String& line)
{
    Virodad::AppLog::write (line);
}

// The instance of one creation; an instance nobody took goes to the one deleter.
struct Creation
{
    // A raw pointer, because the destructor must pass a leftover instance to destroyPluginInstance
    // instead of deleting it directly.
    juce::AudioPluginInstance* instance = nullptr;
    juce::String error;
    ~Creation() { destroyPluginInstance (instance); }
};

// Runs one creation on the message thread and waits for it. The job shares ownership of the
// Creation and copies the description, so both outlive a caller that has given up waiting;
// whichever side lets go last destroys an unclaimed instance. The format manager is held by
// reference and must outlive the job.
std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::AudioPluginFormatManager& formats,
                                                           const juce::PluginDescription& description,
                                                           juce::String& error, const std::function<bool()>& shouldStop)
{
    auto creation = std::make_shared<Creation>();
    const bool ran = VirodadStore::runOnMessageThreadAndWait (
        [creation, &formats, description]
        {
            juce::String message;
            creation->instance =
                formats.createPluginInstance (description, restoreRate, restoreBlock, message).release();
            creation->error = message;
        },
        VirodadStore::pluginHandoverTimeoutMs, shouldStop);
    // After a timeout or a stop the result is not touched, since the message thread may still be
    // filling it in.
    if (!ran)
    {
        error = "Plugin creation did not finish in time or the load was cancelled.";
        return nullptr;
    }
    error = creation->error;
    // Emptying the field passes ownership to the caller; otherwise the Creation's destructor would
    // destroy the instance being returned.
    return std::unique_ptr<juce::AudioPluginInstance> (std::exchange (creation->instance, nullptr));
}

// Joins the non-empty parts, one per line. Together with optionalLine this drops a label whose
// value is empty: "Track: 1", "" and "Slot: 2" give two lines. A label joined directly, such as
// "Track: " + trackText, stays even when its value is empty.
juce::String lines (std::initializer_list<juce::String> parts)
{
    juce::StringArray out;
    for (const auto& p : parts)
        if (p.isNotEmpty())
            out.add (p);
    return out.joinIntoString ("\n");
}

juce::String optionalLine (const juce::String& label, const juce::String& value)
{
    return value.isNotEmpty() ? label + value : juce::String();
}

// Asks the formats in turn and stops at the first that adds a type, so a list that starts empty
// ends with the types of a single format. The result is the size of the whole list, not the number
// added by this call. With `filter` set, formats other than the requested one are passed over; an
// empty request filters nothing.
int countTypes (juce::AudioPluginFormatManager& formats, juce::OwnedArray<juce::PluginDescription>& found,
                const juce::String& identifier, const juce::String& requestedFormat, bool filter)
{
    const bool lv2Path = identifier.endsWithIgnoreCase (".lv2");
    for (auto* format : formats.getFormats())
    {
        if (format->getName() == "LV2" && !lv2Path)
            continue;
        if (filter && requestedFormat.isNotEmpty() && format->getName() != requestedFormat)
            continue;
        log ("[PluginScan]   findAllTypesForFile via " + format->getName() + "...");
        const int before = found.size();
        format->findAllTypesForFile (found, identifier);
        log ("[PluginScan]   found " + juce::String (found.size() - before) + " types");
        if (found.size() > before)
            break;
    }
    return found.size();
}

// Finds the best description for a saved plug-in. When the file is missing or yields no type, the
// result is a fallback made of the entry's name, identifier and format, and the caller still tries
// to create from it. `recordedIssue` is set to true when an issue is added and is otherwise left
// alone, so the caller must start it at false.
juce::PluginDescription scanPluginFileForDescription (const juce::String& name, const juce::String& identifier,
                                                      const juce::String& formatName,
                                                      juce::AudioPluginFormatManager& formats,
                                                      ProjectPersistence::LoadIssueList* issues,
                                                      const juce::String& trackText, const juce::String& slotText,
                                                      bool& recordedIssue, const std::function<bool()>& shouldStop)
{
    const auto display = name.isNotEmpty() ? name : juce::String ("(unknown)");
    // juce::File expects an absolute path, so one is built for no other identifier. A folder
    // counts as present too, since plug-ins may be bundles.
    const bool absolute = juce::File::isAbsolutePath (identifier);
    const juce::File file = absolute ? juce::File (identifier) : juce::File();
    const bool exists = absolute && file.existsAsFile();
    const bool isDir = absolute && file.isDirectory();
    log ("[PluginScan] '" + name + "' path=" + identifier + " exists=" + juce::String ((int)exists) +
         " isDir=" + juce::String ((int)isDir));

    juce::PluginDescription result;
    result.name = name;
    result.fileOrIdentifier = identifier;
    result.pluginFormatName = formatName.isNotEmpty() ? formatName : juce::String ("VST3");

    if (!exists && !isDir)
    {
        // An empty identifier adds no issue here; the caller's final failure reports it instead.
        if (identifier.isNotEmpty())
        {
            addLoadIssue (issues, "Plugin file not found: " + display,
                          lines ({"Track: " + trackText, "Slot: " + slotText, "Plugin: " + name,
                                  "Identifier: " + identifier, optionalLine ("Format: ", formatName)}));
            recordedIssue = true;
        }
        return result;
    }

    // Listing the types loads the module, so it runs where the plug-ins are made.
    juce::OwnedArray<juce::PluginDescription> found;
    VirodadStore::runOnMessageThreadAndWait (
        [&]
        {
            // The second pass drops the filter because the format may be wrong or guessed. If no
            // format was requested, the first pass has already asked them all and a retry would
            // find nothing new.
            if (countTypes (formats, found, identifier, formatName, true) == 0 && formatName.isNotEmpty())
            {
                log ("[PluginScan]   retrying with all formats...");
                countTypes (formats, found, identifier, formatName, false);
            }
        },
        VirodadStore::pluginHandoverTimeoutMs, shouldStop);

    if (found.isEmpty())
    {
        addLoadIssue (issues, "No plugin types found in file: " + display,
                      lines ({"Track: " + trackText, "Slot: " + slotText, "Plugin: " + name,
                              optionalLine ("Identifier: ", identifier), optionalLine ("Format: ", formatName)}));
        recordedIssue = true;
        return result;
    }

    // Prefers the type with exactly the saved name and otherwise takes the first. The description
    // is returned as a copy, as `found` deletes its own on leaving.
    for (auto* d : found)
        if (d->name == name)
            return *d;
    return *found.getFirst();
}
} // namespace

juce::var pluginEntryToVar (juce::AudioPluginInstance* instance, const juce::PluginDescription& description)
{
    if (instance == nullptr)
        return {};

    auto d = description;
    // The instance is asked for its description only when the id or the format is missing. An
    // empty manufacturer is filled in along with them, but does not cause the question by itself.
    // Values already set are kept.
    if (d.uniqueId == 0 || d.pluginFormatName.isEmpty())
    {
        const auto own = instance->getPluginDescription();
        if (d.uniqueId == 0)
            d.uniqueId = own.uniqueId;
        if (d.pluginFormatName.isEmpty())
            d.pluginFormatName = own.pluginFormatName;
        if (d.manufacturerName.isEmpty())
            d.manufacturerName = own.manufacturerName;
    }

    auto* entry = new juce::DynamicObject();
    // The name comes from the live instance, the identifier from the description.
    entry->setProperty ("name", instance->getName());
    entry->setProperty ("id", d.uniqueId);
    entry->setProperty ("identifier", d.fileOrIdentifier);
    entry->setProperty ("manufacturer", d.manufacturerName);
    entry->setProperty ("format", d.pluginFormatName);
    entry->setProperty ("state", pluginStateToBase64 (instance));
    return juce::var (entry);
}

// Must write the same property names as pluginEntryToVar, since restorePluginFromJson reads both
// kinds of entry alike. With no instance to ask, missing values stay as they are.
juce::var pluginEntryFromDescription (const juce::PluginDescription& d, const juce::String& stateBase64)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", d.name);
    entry->setProperty ("id", d.uniqueId);
    entry->setProperty ("identifier", d.fileOrIdentifier);
    entry->setProperty ("manufacturer", d.manufacturerName);
    entry->setProperty ("format", d.pluginFormatName);
    entry->setProperty ("state", stateBase64);
    return juce::var (entry);
}

std::unique_ptr<juce::AudioPluginInstance>
restorePluginFromJson (const juce::var& entry, juce::AudioPluginFormatManager& formats,
                       juce::PluginDescription& described, ProjectPersistence::LoadIssueList* issues,
                       const juce::String& trackText, const juce::String& slotText,
                       const std::function<bool()>& shouldStop)
{
    using namespace Virodad;
    const auto name = readJsonString (entry, "name", {});
    const auto identifier = readJsonString (entry, "identifier", {});
    const auto manufacturer = readJsonString (entry, "manufacturer", {});
    auto format = readJsonString (entry, "format", {});
    const int id = readJsonInt (entry, "id", 0);
    // Guesses for entries that carry no format. "Synth.lv2" is taken for VST3 here, and the scan's
    // unfiltered second pass can still find it as LV2.
    if (format.isEmpty())
        format = identifier.endsWithIgnoreCase (".clap") ? "CLAP" : "VST3";

    log ("[PluginRestore] '" + name + "' format=" + format + " uid=" + juce::String (id) + " file=" + identifier +
         " track=" + trackText + " slot=" + slotText);

    // An id of 0 means none was saved. With one, the file need not be scanned first, and the id
    // picks the type where a file holds several.
    if (id != 0)
    {
        juce::PluginDescription direct;
        direct.name = name;
        direct.pluginFormatName = format;
        direct.manufacturerName = manufacturer;
        direct.fileOrIdentifier = identifier;
        direct.uniqueId = direct.deprecatedUid = id;
        log ("[PluginRestore]   trying direct create (uid=" + juce::String (id) + ")...");
        juce::String error;
        if (auto instance = createInstance (formats, direct, error, shouldStop))
        {
            log ("[PluginRestore]   direct create OK: " + instance->getName());
            // The caller gets the saved identifier, format and id, but the name the instance
            // itself reports.
            described = direct;
            described.name = instance->getName();
            return instance;
        }
        log ("[PluginRestore]   direct create failed: " + error);
    }
    else
    {
        log ("[PluginRestore]   no saved uid, skipping direct create");
    }

    // Without this test a cancelled load would go on to the scan and could record an issue for a
    // plug-in that was merely skipped. `described` stays untouched on this way out. An empty
    // std::function throws when called, hence the first half of the test.
    if (shouldStop && shouldStop())
        return nullptr;

    log ("[PluginRestore]   scanning plugin file...");
    bool recorded = false;
    described = scanPluginFileForDescription (name, identifier, format, formats, issues, trackText, slotText, recorded,
                                              shouldStop);
    log ("[PluginRestore]   scan done, desc uid=" + juce::String (described.uniqueId) + " name='" + described.name +
         "' format=" + described.pluginFormatName);

    log ("[PluginRestore]   creating instance from scanned description...");
    juce::String error;
    // Tried even after a fruitless scan. `described` is then the fallback without an id, and the
    // format itself decides whether it can load that.
    auto instance = createInstance (formats, described, error, shouldStop);
    if (instance != nullptr)
    {
        log ("[PluginRestore]   create OK: " + instance->getName());
        return instance;
    }

    log ("[PluginRestore]   FAILED: " + error);
    // The scan's issue names the cause more closely, so the general one is added only when the
    // scan recorded none.
    if (!recorded)
        addLoadIssue (issues, "Failed to load plugin: " + (name.isNotEmpty() ? name : juce::String ("(unknown)")),
                      lines ({"Track: " + trackText, "Slot: " + slotText, "Plugin: " + name,
                              optionalLine ("Manufacturer: ", manufacturer), optionalLine ("Identifier: ", identifier),
                              optionalLine ("Error: ", error)}));
    return nullptr;
}
