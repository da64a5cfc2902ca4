/*
 * Reads facts back out of a crash report's text and decides whether a log is still worth offering.
 * The section readers find a heading, then collect lines until the section ends; a missing heading
 * gives an empty result, not an error. The file readers take one end of a log, and
 * notificationState turns such text into the state that shouldOfferCrashLog tests.
 */
#include "app/CrashReporter.h"

namespace CrashReporter
{
namespace
{
// Lines of a report in memory (LF) or of a crash log file (CR LF) alike.
juce::StringArray reportLines (const juce::String& report)
{
    return juce::StringArray::fromLines (report);
}

int indexOfLineContaining (const juce::StringArray& lines, const juce::String& heading)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains (heading))
            return i;
    return -1;
}
} // namespace

juce::String reportValueAfter (const juce::String& report, const juce::String& prefix)
{
    // The line is not trimmed before the test, so an indented prefix does not match.
    for (const auto& line : reportLines (report))
        if (line.startsWith (prefix))
            return line.fromFirstOccurrenceOf (prefix, false, false).trim();
    return {};
}

juce::StringArray reportStackFrames (const juce::String& report, int limit)
{
    juce::StringArray frames;
    const auto lines = reportLines (report);
    const auto start = indexOfLineContaining (lines, "=== STACK TRACE (Crashing Thread) ===");
    if (start < 0)
        return frames;
    for (int i = start + 1; i < lines.size() && frames.size() < limit; ++i)
    {
        // Unlike in the breadcrumb and module sections, a blank line does not end the frames; only
        // the next heading or the limit does.
        if (lines[i].startsWith ("==="))
            break;
        const auto line = lines[i].trim();
        // A line without a colon and space is passed over and does not count towards the limit.
        if (line.isNotEmpty() && line.contains (": "))
            frames.add (line);
    }
    return frames;
}

juce::StringArray reportBreadcrumbs (const juce::String& report)
{
    juce::StringArray crumbs;
    const auto lines = reportLines (report);
    const auto start = indexOfLineContaining (lines, "=== RECENT ACTIVITY (BREADCRUMBS) ===");
    if (start < 0)
        return crumbs;
    for (int i = start + 1; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWith ("==="))
            break;
        if (line == "(none recorded)")
            return {};
        crumbs.add (line);
    }
    return crumbs;
}

ParsedModuleIdentity reportModuleIdentity (const juce::String& report)
{
    ParsedModuleIdentity id;
    const auto lines = reportLines (report);
    const auto start = indexOfLineContaining (lines, "=== MODULE IDENTITY ===");
    if (start < 0)
        return id;
    for (int i = start + 1; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWith ("==="))
            break;
        if (line.startsWith ("Module:"))
            id.module = line.fromFirstOccurrenceOf ("Module:", false, false).trim();
        else if (line.startsWith ("Base:"))
            id.base = line.fromFirstOccurrenceOf ("Base:", false, false).trim();
        else if (line.startsWith ("ImageSize:"))
        {
            // Both values share one line: "ImageSize: 0x5000 TimeDateStamp: 0x12" gives "0x5000"
            // and "0x12". Without the second label, the size takes the whole rest and the stamp
            // stays empty.
            id.imageSize = line.fromFirstOccurrenceOf ("ImageSize:", false, false)
                               .upToFirstOccurrenceOf ("TimeDateStamp:", false, false)
                               .trim();
            id.timeDateStamp = line.fromFirstOccurrenceOf ("TimeDateStamp:", false, false).trim();
        }
        else if (line.startsWith ("PDB:"))
        {
            const auto rest = line.fromFirstOccurrenceOf ("PDB:", false, false).trim();
            // "PDB: AB12 age 3 x.pdb" gives "AB12" and 3, as the digits stop at the space. Without
            // " age ", all of the rest becomes the GUID and the age is 0.
            id.pdbGuid = rest.upToFirstOccurrenceOf (" age ", false, false).trim();
            id.pdbAge = rest.fromFirstOccurrenceOf (" age ", false, false).initialSectionContainingOnly ("0123456789")
                            .getIntValue();
        }
    }
    id.found = id.module.isNotEmpty() || id.base.isNotEmpty();
    return id;
}

juce::String reportFaultingModuleName (const juce::String& report)
{
    const auto value = reportValueAfter (report, "Faulting Module:");
    if (value.isNotEmpty() && value != "(unknown - not inside a loaded module)")
        return value;
    // The top stack frame stands in for the faulting module only when the report has an exception
    // address.
    if (!report.contains ("Exception Address:"))
        return {};
    const auto frames = reportStackFrames (report, 1);
    if (frames.isEmpty())
        return {};
    auto line = frames[0];
    // The frame number is cut only if it is all digits: "0: app!run" becomes "app!run" and yields
    // "app". Any other text before the first colon is kept.
    const auto number = line.upToFirstOccurrenceOf (":", false, false).trim();
    if (number.isNotEmpty() && number.containsOnly ("0123456789"))
        line = line.fromFirstOccurrenceOf (":", false, false).trim();
    if (line.contains ("!"))
        return line.upToFirstOccurrenceOf ("!", false, false).trim();
    if (line.contains ("("))
        return line.upToFirstOccurrenceOf ("(", false, false).trim();
    return {};
}

juce::File newestCrashLog (const juce::File& folder)
{
    if (!folder.isDirectory())
        return {};
    juce::File newest;
    // Subfolders are not searched. On equal modification times the entry found first stays.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.log", juce::File::findFiles))
        if (newest == juce::File() || entry.getModificationTime() > newest.getLastModificationTime())
            newest = entry.getFile();
    return newest;
}

juce::String readFileHead (const juce::File& file, int byteCount)
{
    if (!file.existsAsFile() || byteCount < 1)
        return {};
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    juce::MemoryBlock block;
    in.readIntoMemoryBlock (block, byteCount);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

juce::String readFileTail (const juce::File& file, int byteCount)
{
    if (!file.existsAsFile() || byteCount < 1)
        return {};
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    // A file of 10000 bytes read with 8192 starts at byte 1808; a shorter one is read from its
    // beginning. The cut ignores line ends, so a heading must lie wholly within the tail to be
    // found.
    if (in.getTotalLength() > byteCount)
        in.setPosition (in.getTotalLength() - byteCount);
    juce::MemoryBlock block;
    in.readIntoMemoryBlock (block, byteCount);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

NotificationState notificationState (const juce::String& text)
{
    // The last record in the text decides, so one appended later overrides those before it.
    const auto at = text.lastIndexOf ("=== CRASH-TIME NOTIFICATION ===");
    if (at < 0)
        return NotificationState::NoRecord;
    const auto record = text.substring (at);
    // Tested before the offer lines, because a record holding both "Send offered: yes" and "Report
    // sent: yes" must count as Sent.
    if (record.contains ("Report sent: yes"))
        return NotificationState::Sent;
    if (record.contains ("Send offered: yes"))
        return NotificationState::OfferedNotSent;
    if (record.contains ("Send offered: no"))
        return NotificationState::NotOffered;
    return NotificationState::NoRecord;
}

bool shouldOfferCrashLog (const juce::File& log, const juce::String& lastOfferedName, juce::int64 nowMs,
                          int maxAgeDays, NotificationState state)
{
    if (!log.existsAsFile() || log.getFileName() == lastOfferedName)
        return false;
    if (state != NotificationState::NoRecord && state != NotificationState::NotOffered)
        return false;
    // A maxAgeDays below 1 switches the age limit off. The cast comes before the multiplication
    // because 25 days are already 2160000000 ms, more than a 32-bit int holds. A log exactly at
    // the limit still passes.
    return maxAgeDays < 1 || nowMs - log.getLastModificationTime().toMilliseconds() <= (juce::int64) maxAgeDays * 86400000;
}

juce::String lastBreadcrumbOf (const juce::String& reportText)
{
    const auto crumbs = reportBreadcrumbs (reportText);
    return crumbs.isEmpty() ? juce::String() : crumbs[crumbs.size() - 1];
}
} // namespace CrashReporter
