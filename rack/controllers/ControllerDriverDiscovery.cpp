// Finding controller drivers on disk and reading their headers.

#include "rack/controllers/ControllerRuntimeManager.h"

#include "platform/InstallPath.h"

#include <algorithm>
#include <set>

namespace Virodad
{
ControllerRuntimeManager::Folders ControllerRuntimeManager::Folders::standard()
{
    Folders f;
    // The installation only: a "Controllers" folder in the working folder is not looked at,
    // since any folder the program starts in could supply code.
    const auto install = Platform::readInstallPath();
    if (install.isNotEmpty() && juce::File::isAbsolutePath (install))
        f.appFolders.addIfNotAlreadyThere (juce::File (install).getChildFile ("Controllers"));
    f.appFolders.addIfNotAlreadyThere (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Controllers"));
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    f.userFolder = documents.getChildFile ("Controllers");
    f.logFolder = documents.getChildFile ("ControllerLogs");
    return f;
}

namespace
{
const char* const devSuffixes[] = {" DEV", " (dev)", " (Dev)", " (DEV)", " dev"};

juce::String baseNameOf (juce::String name)
{
    for (const auto* suffix : devSuffixes)
        if (name.endsWithIgnoreCase (suffix))
            name = name.dropLastCharacters (juce::String (suffix).length()).trim();
    return name;
}

juce::StringArray tokensOf (const juce::String& base)
{
    juce::StringArray tokens;
    tokens.addIfNotAlreadyThere (base.toLowerCase());
    const auto joined = base.removeCharacters (" ").toLowerCase();
    if (joined.isNotEmpty())
        tokens.addIfNotAlreadyThere (joined);
    juce::StringArray words;
    words.addTokens (base, " ", {});
    for (const auto& w : words)
        if (w.length() > 3)
            tokens.addIfNotAlreadyThere (w.toLowerCase());
    tokens.removeEmptyStrings();
    return tokens;
}

juce::StringArray vendorIdsOf (const juce::String& hardwareIds)
{
    juce::StringArray ids, out;
    ids.addTokens (hardwareIds, ",", {});
    for (const auto& id : ids)
        if (id.trim().toLowerCase().startsWith ("00 20 6b"))
            out.addIfNotAlreadyThere ("1c75");
    return out;
}
} // namespace

std::vector<ControllerRuntimeManager::DriverInfo>
ControllerRuntimeManager::scanDriverFolder (const juce::Array<juce::File>& roots, const juce::File& userFolder,
                                            const std::function<void (const juce::String&)>& log)
{
    std::vector<DriverInfo> drivers;
    std::set<juce::String> seen;
    for (const auto& root : roots)
    {
        if (!root.isDirectory())
            continue;
        for (const auto& loose : root.findChildFiles (juce::File::findFiles, false))
            if (loose.hasFileExtension ("py") || loose.hasFileExtension ("zip"))
                log ("not a driver: " + loose.getFullPathName() + " - "
                     + (loose.hasFileExtension ("zip") ? "unpack it into a folder of its own under Controllers"
                                                       : "scripts must sit in a folder of their own under Controllers"));

        for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false))
        {
            if (folder.getFileName() == "fl_compat")
                continue;
            const auto scripts = folder.findChildFiles (juce::File::findFiles, true, "device_*.py");
            if (scripts.isEmpty())
            {
                for (const auto& zip : folder.findChildFiles (juce::File::findFiles, true, "*.zip"))
                    log ("not a driver: " + zip.getFullPathName() + " - a zipped script is not read - unpack it");
                continue;
            }
            for (const auto& script : scripts)
            {
                const auto header = readDriverScriptHeader (script);
                if (header.name.isEmpty())
                {
                    log ("not a driver: " + script.getFullPathName() + " - no '# name=' line at the top of the file");
                    continue;
                }
                DriverInfo d;
                d.id = folder.getFileName() + "/" + script.getFileNameWithoutExtension();
                d.name = header.name;
                d.folder = folder;
                d.root = root;
                d.scriptPath = script.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
                d.tokens = tokensOf (baseNameOf (header.name));
                d.vendorIds = vendorIdsOf (header.supportedHardwareIds);
                d.inUserFolder = root == userFolder;
                if (!seen.insert (d.id).second)
                {
                    log ("driver shadowed (already found in an earlier root): " + d.id + " at " + folder.getFullPathName());
                    continue;
                }
                log ("discovered driver: " + d.id + " name=" + d.name + " tokens=" + d.tokens.joinIntoString ("|")
                     + (d.vendorIds.isEmpty() ? juce::String() : " vids=" + d.vendorIds.joinIntoString (","))
                     + " root=" + root.getFullPathName());
                drivers.push_back (std::move (d));
            }
        }
    }
    return drivers;
}

std::vector<ControllerRuntimeManager::DriverInfo> ControllerRuntimeManager::discoverDrivers()
{
    runtimeScript = juce::File();
    for (const auto& folder : folders.appFolders)
        if (const auto runtime = folder.getChildFile ("fl_compat").getChildFile ("_runtime.py"); runtime.existsAsFile())
        {
            runtimeScript = runtime;
            break;
        }
    if (runtimeScript == juce::File())
    {
        log ("no fl_compat runtime found next to the app - no controller drivers can run");
        return {};
    }
    if (!folders.userFolder.isDirectory())
        folders.userFolder.createDirectory();
    log ("runtime: " + runtimeScript.getFullPathName());
    log ("user scripts folder: " + folders.userFolder.getFullPathName());

    juce::Array<juce::File> roots;
    roots.add (folders.userFolder);
    for (const auto& f : folders.appFolders)
        if (!roots.contains (f))
            roots.add (f);
    auto drivers = scanDriverFolder (roots, folders.userFolder, [this] (const juce::String& line) { log (line); });
    if (drivers.empty())
    {
        juce::StringArray paths;
        for (const auto& r : roots)
            paths.add (r.getFullPathName());
        log ("no controller scripts found (Controllers/<folder>/device_*.py) in: " + paths.joinIntoString (" ; "));
    }
    return drivers;
}

const std::vector<ControllerRuntimeManager::DriverInfo>& ControllerRuntimeManager::getDrivers()
{
    if (!discovered)
    {
        cachedDrivers = discoverDrivers();
        discovered = true;
    }
    return cachedDrivers;
}

const ControllerRuntimeManager::DriverInfo* ControllerRuntimeManager::matchDriver (const juce::String& deviceName,
                                                                                     const juce::String& deviceIdentifier,
                                                                                     const juce::String& chosenDriverId)
{
    const auto& drivers = getDrivers();
    if (chosenDriverId.isNotEmpty())
    {
        for (const auto& d : drivers)
            if (d.id == chosenDriverId)
            {
                if (d.inUserFolder)
                    log ("running the user-folder driver '" + d.id + "' chosen for device '" + deviceName + "'");
                return &d;
            }
        return nullptr;
    }
    // Drivers in the user-writable folder never start just because a device name matches.
    const auto name = deviceName.toLowerCase();
    const auto identifier = deviceIdentifier.toLowerCase();
    for (const auto& d : drivers)
    {
        if (d.inUserFolder)
            continue;
        const bool vendorFits = d.vendorIds.isEmpty()
                                || std::any_of (d.vendorIds.begin(), d.vendorIds.end(),
                                                [&] (const juce::String& v) { return identifier.contains ("vid_" + v); });
        const bool nameFits = std::any_of (d.tokens.begin(), d.tokens.end(),
                                           [&] (const juce::String& t) { return name.contains (t); });
        if (vendorFits && nameFits)
            return &d;
    }
    return nullptr;
}
} // namespace Virodad
