#include "instruments/SfzParser.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace SfzParser
{
namespace
{
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isKeyChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string trim (const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && isSpace (s[b]))
        ++b;
    while (e > b && isSpace (s[e - 1]))
        --e;
    return s.substr (b, e - b);
}

// Carriage returns go, bytes of 128 and above become one blank each.
std::string clean (const std::string& s)
{
    std::string out;
    out.reserve (s.size());
    for (char c : s)
    {
        if (c == '\r')
            continue;
        out.push_back ((unsigned char)c >= 128 ? ' ' : c);
    }
    return trim (out);
}

bool startsWith (const std::string& s, const char* prefix)
{
    return s.compare (0, std::strlen (prefix), prefix) == 0;
}

juce::String toJuce (const std::string& s) { return juce::String (s.data(), s.size()); }

enum class Section
{
    none,
    control,
    global,
    group,
    region
};

struct Parser
{
    juce::File sfzFolder;
    juce::File samplesRoot;
    bool haveSamplesRoot = false;

    std::string defaultPath;
    std::unordered_map<std::string, std::string> variables;
    SfzRegionDefaults defaults;
    SfzRegion region;
    bool regionOpen = false;
    Section section = Section::none;
    std::vector<SfzRegion> regions;
    bool expansionCapLogged = false;
    std::unordered_map<juce::String, bool> existsCache; // many regions name the same few files

    bool existsAsFile (const juce::File& f)
    {
        auto [it, inserted] = existsCache.try_emplace (f.getFullPathName(), false);
        if (inserted)
            it->second = f.existsAsFile();
        return it->second;
    }

    std::string expand (const std::string& line)
    {
        if (variables.empty())
            return line;
        std::string out;
        out.reserve (line.size());
        size_t i = 0;
        while (i < line.size())
        {
            if (line[i] == '$')
            {
                size_t j = i + 1;
                while (j < line.size() && isKeyChar (line[j]))
                    ++j;
                if (j > i + 1)
                {
                    const auto it = variables.find (line.substr (i, j - i));
                    out += it != variables.end() ? it->second : line.substr (i, j - i);
                    i = j;
                }
                else
                {
                    out.push_back (line[i++]);
                }
            }
            else
            {
                out.push_back (line[i++]);
            }
            if (out.size() > maxExpandedLength)
            {
                out.resize (maxExpandedLength);
                if (!expansionCapLogged)
                    juce::Logger::writeToLog ("[SfzInstrument] variable expansion cut at "
                                              + juce::String ((int)maxExpandedLength) + " characters");
                expansionCapLogged = true;
                break;
            }
        }
        return out;
    }

    void applyToRegion (const std::string& key, const std::string& value)
    {
        auto& r = region;
        if (key == "sample")
            r.sample = toJuce (value);
        else if (key == "lokey")
            r.lokey = readNote (value);
        else if (key == "hikey")
            r.hikey = readNote (value);
        else if (key == "key")
            r.lokey = r.hikey = r.pitch_keycenter = readNote (value);
        else if (key == "lovel")
            r.lovel = readInt (value);
        else if (key == "hivel")
            r.hivel = readInt (value);
        else if (key == "pitch_keycenter")
            r.pitch_keycenter = readNote (value);
        else if (key == "tune")
            r.tune = readFloat (value);
        else if (key == "trigger")
            r.trigger = toJuce (value);
        else if (key == "volume")
            r.volume = readFloat (value);
        else if (key == "amp_veltrack")
            r.amp_veltrack = readFloat (value);
        else if (key == "ampeg_release")
            r.ampeg_release = readFloat (value);
        else if (key == "rt_decay")
            r.rt_decay = readFloat (value);
        else if (key == "pitch_keytrack")
            r.pitch_keytrack = readInt (value);
        else if (key == "group")
            r.group = readInt (value);
        else if (key == "off_by")
            r.off_by = readInt (value);
        else if (key == "on_locc64")
            r.on_locc64 = readInt (value);
        else if (key == "on_hicc64")
            r.on_hicc64 = readInt (value);
        else if (key == "lorand")
            r.lorand = readFloat (value);
        else if (key == "hirand")
            r.hirand = readFloat (value);
        else if (key == "loop_mode")
            r.loop_mode = toJuce (value);
    }

    void applyToDefaults (const std::string& key, const std::string& value)
    {
        auto& d = defaults;
        if (key == "lokey")
            d.lokey = readNote (value);
        else if (key == "hikey")
            d.hikey = readNote (value);
        else if (key == "key")
            d.lokey = d.hikey = d.pitch_keycenter = readNote (value);
        else if (key == "lovel")
            d.lovel = readInt (value);
        else if (key == "hivel")
            d.hivel = readInt (value);
        else if (key == "pitch_keycenter")
            d.pitch_keycenter = readNote (value);
        else if (key == "trigger")
            d.trigger = toJuce (value);
        else if (key == "volume")
            d.volume = readFloat (value);
        else if (key == "amp_veltrack")
            d.amp_veltrack = readFloat (value);
        else if (key == "ampeg_release")
            d.ampeg_release = readFloat (value);
        else if (key == "rt_decay")
            d.rt_decay = readFloat (value);
        else if (key == "pitch_keytrack")
            d.pitch_keytrack = readInt (value);
        else if (key == "group")
            d.group = readInt (value);
        else if (key == "off_by")
            d.off_by = readInt (value);
        else if (key == "on_locc64")
            d.on_locc64 = readInt (value);
        else if (key == "on_hicc64")
            d.on_hicc64 = readInt (value);
        else if (key == "lorand")
            d.lorand = readFloat (value);
        else if (key == "hirand")
            d.hirand = readFloat (value);
        else if (key == "loop_mode")
            d.loop_mode = toJuce (value);
        else if (key == "group_label")
            d.group_label = toJuce (value);
    }

    enum class Target
    {
        control,
        defaults,
        region
    };

    void applyOpcodes (const std::string& text, Target target)
    {
        for (auto& [key, value] : splitOpcodes (text))
        {
            if (target == Target::region)
                applyToRegion (key, value);
            else if (target == Target::defaults)
                applyToDefaults (key, value);
            else if (key == "default_path")
                defaultPath = value;
        }
    }

    void openRegion()
    {
        region = SfzRegion();
        const auto& d = defaults;
        region.trigger = d.trigger;
        region.volume = d.volume;
        region.amp_veltrack = d.amp_veltrack;
        region.ampeg_release = d.ampeg_release;
        region.rt_decay = d.rt_decay;
        region.pitch_keytrack = d.pitch_keytrack;
        region.group = d.group;
        region.off_by = d.off_by;
        region.on_locc64 = d.on_locc64;
        region.on_hicc64 = d.on_hicc64;
        region.lorand = d.lorand;
        region.hirand = d.hirand;
        if (d.lokey >= 0)
            region.lokey = d.lokey;
        if (d.hikey >= 0)
            region.hikey = d.hikey;
        if (d.lovel >= 0)
            region.lovel = d.lovel;
        if (d.hivel >= 0)
            region.hivel = d.hivel;
        if (d.pitch_keycenter >= 0)
            region.pitch_keycenter = d.pitch_keycenter;
        if (d.loop_mode.isNotEmpty())
            region.loop_mode = d.loop_mode;
        region.group_label = d.group_label;
        regionOpen = true;
    }

    // A child path resolved like the file layer's child lookup ("." and ".."
    // parts resolved); a leading "~" is taken literally, never as a home folder.
    static juce::File childOf (const juce::File& folder, const juce::String& relative)
    {
        return folder.getChildFile (relative.startsWithChar ('~') ? "./" + relative : relative);
    }

    static juce::String normalise (const juce::String& s)
    {
        return s.replaceCharacter ('\\', juce::File::getSeparatorChar()).trim();
    }

    void closeRegion()
    {
        if (!regionOpen)
            return;
        regionOpen = false;
        if (region.sample.isEmpty())
            return;

        const auto s = normalise (region.sample);
        juce::File sampleFile;
        if (s.startsWithChar ('/'))
        {
            sampleFile = juce::File (s);
        }
        else
        {
            const auto d = normalise (toJuce (defaultPath));
            juce::String p = s;
            if (d.isNotEmpty())
                p = d + (d.endsWithChar ('/') || d.endsWithChar ('\\') ? "" : "/") + s;
            juce::Array<juce::File> candidates {childOf (sfzFolder, p), childOf (sfzFolder, s)};
            if (haveSamplesRoot)
            {
                candidates.add (childOf (samplesRoot, p));
                candidates.add (childOf (samplesRoot, s));
            }
            sampleFile = childOf (sfzFolder, s);
            for (auto& c : candidates)
                if (existsAsFile (c))
                {
                    sampleFile = c;
                    break;
                }
        }
        region.sample = sampleFile.getFullPathName();
        regions.push_back (region);
    }

    int includedFiles = 0;
    // The files being read now, outermost first: an include of one of them is a cycle.
    std::vector<juce::File> reading;

    void parseText (const std::string& text, const juce::File& thisFile, int depth)
    {
        size_t pos = 0;
        while (pos <= text.size())
        {
            size_t end = pos;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r')
                ++end;
            parseLine (text.substr (pos, end - pos), thisFile, depth);
            if (end >= text.size())
                break;
            pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        }
    }

    void parseLine (const std::string& raw, const juce::File& thisFile, int depth)
    {
        auto line = clean (raw);
        if (line.size() >= 2)
        {
            const auto cut = line.find ("//");
            if (cut != std::string::npos)
                line = trim (line.substr (0, cut));
        }
        if (line.empty())
            return;

        if (startsWith (line, "#define"))
        {
            const auto rest = trim (line.substr (7));
            size_t n = 0;
            while (n < rest.size() && !isSpace (rest[n]))
                ++n;
            const auto name = rest.substr (0, n);
            const auto value = trim (rest.substr (n));
            if (!name.empty() && name[0] == '$' && !value.empty())
                variables[name] = expand (value);
            return;
        }

        line = expand (line);

        if (startsWith (line, "#include"))
        {
            include (trim (line.substr (8)), thisFile, depth);
            return;
        }

        const auto rest = [&line] { return line.substr (line.find ('>') + 1); };
        if (startsWith (line, "<control>"))
        {
            section = Section::control;
            applyOpcodes (rest(), Target::control);
        }
        else if (startsWith (line, "<global>"))
        {
            section = Section::global;
            applyOpcodes (rest(), Target::defaults);
        }
        else if (startsWith (line, "<group>"))
        {
            closeRegion();
            defaults.lokey = defaults.hikey = defaults.lovel = defaults.hivel = defaults.pitch_keycenter = -1;
            defaults.loop_mode = {};
            defaults.group_label = {};
            section = Section::group;
            applyOpcodes (rest(), Target::defaults);
        }
        else if (startsWith (line, "<region>"))
        {
            closeRegion();
            openRegion();
            section = Section::region;
            applyOpcodes (rest(), Target::region);
        }
        else
        {
            applyOpcodes (line, regionOpen                     ? Target::region
                                : section == Section::control ? Target::control
                                                              : Target::defaults);
        }
    }

    void include (std::string name, const juce::File& thisFile, int depth)
    {
        if (name.size() >= 2 && name.front() == '"')
        {
            const auto close = name.find ('"', 1);
            name = name.substr (1, close == std::string::npos ? std::string::npos : close - 1);
        }
        const auto target = childOf (thisFile.getParentDirectory(), normalise (toJuce (name)));
        if (std::find (reading.begin(), reading.end(), target) != reading.end())
        {
            juce::Logger::writeToLog ("[SfzInstrument] #include skipped, the file includes itself: "
                                      + target.getFullPathName());
            return;
        }
        if (depth + 1 > maxIncludeDepth)
        {
            juce::Logger::writeToLog ("[SfzInstrument] #include skipped, nesting deeper than "
                                      + juce::String (maxIncludeDepth) + ": " + target.getFullPathName());
            return;
        }
        if (++includedFiles > maxIncludedFiles)
        {
            if (includedFiles == maxIncludedFiles + 1)
                juce::Logger::writeToLog ("[SfzInstrument] #include skipped, more than " + juce::String (maxIncludedFiles)
                                          + " included files: " + target.getFullPathName());
            return;
        }
        std::string text;
        if (!readText (target, text))
        {
            juce::Logger::writeToLog ("[SfzInstrument] #include file not readable: " + target.getFullPathName());
            return;
        }
        reading.push_back (target);
        parseText (text, target, depth + 1);
        reading.pop_back();
    }

    // Whole file as bytes: a UTF-8 mark is dropped, UTF-16 is turned into UTF-8.
    static bool readText (const juce::File& file, std::string& out)
    {
        if (!file.existsAsFile())
            return false;
        juce::MemoryBlock block;
        if (!file.loadFileAsData (block))
            return false;
        const auto* bytes = static_cast<const unsigned char*> (block.getData());
        const auto size = block.getSize();
        if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        {
            const auto s = juce::String::createStringFromData (block.getData(), (int)size);
            out.assign (s.toRawUTF8(), s.getNumBytesAsUTF8());
            return true;
        }
        size_t start = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
        out.assign (reinterpret_cast<const char*> (bytes) + start, size - start);
        return true;
    }
};
} // namespace

int readInt (const std::string& text) noexcept
{
    size_t i = 0;
    while (i < text.size() && (isSpace (text[i]) || text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    {
        if (value <= (long long)INT_MAX + 1)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        value = -value;
    return (int)std::clamp (value, (long long)INT_MIN, (long long)INT_MAX);
}

float readFloat (const std::string& text) noexcept
{
    size_t i = 0;
    while (i < text.size() && isSpace (text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9')
        {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                ++j;
            i = j;
        }
    }
    const std::string number = text.substr (start, i - start);
    const double v = std::strtod (number.c_str(), nullptr);
    const auto f = (float)v;
    return std::isfinite (f) ? f : 0.0f;
}

int readNote (const std::string& text) noexcept
{
    if (text.empty())
        return 0;
    const char c = text[0];
    const char lower = (char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower >= 'a' && lower <= 'g')
    {
        static const int semis[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
        long long key = semis[lower - 'a'];
        size_t octaveStart = 1;
        if (text.size() > 1 && text[1] == '#')
        {
            ++key;
            octaveStart = 2;
        }
        else if (text.size() > 1 && text[1] == 'b')
        {
            --key;
            octaveStart = 2;
        }
        const long long octave = readInt (text.substr (octaveStart));
        return (int)std::clamp (key + 12 * octave + 12, 0LL, 127LL);
    }
    return std::clamp (readInt (text), 0, 127);
}

std::vector<std::pair<std::string, std::string>> splitOpcodes (const std::string& input)
{
    std::vector<std::pair<std::string, std::string>> out;
    const auto text = clean (input);
    const size_t n = text.size();
    size_t pos = 0;

    // True when a key directly followed by "=" starts at i.
    const auto keyWithEqualsAt = [&] (size_t i)
    {
        size_t j = i;
        while (j < n && isKeyChar (text[j]))
            ++j;
        return j > i && j < n && text[j] == '=';
    };

    while (pos < n)
    {
        while (pos < n && isSpace (text[pos]))
            ++pos;
        if (pos >= n)
            break;
        size_t keyEnd = pos;
        while (keyEnd < n && isKeyChar (text[keyEnd]))
            ++keyEnd;
        if (keyEnd > pos && keyEnd < n && text[keyEnd] == '=')
        {
            const size_t valueStart = keyEnd + 1;
            size_t valueEnd = n;
            size_t i = valueStart;
            while (i < n)
            {
                if (!isSpace (text[i]))
                {
                    ++i;
                    continue;
                }
                // Only the first blank of a run needs the test: the rest reach the same place.
                size_t j = i;
                while (j < n && isSpace (text[j]))
                    ++j;
                if (j >= n || keyWithEqualsAt (j))
                {
                    valueEnd = i;
                    break;
                }
                i = j;
            }
            out.emplace_back (text.substr (pos, keyEnd - pos), trim (text.substr (valueStart, valueEnd - valueStart)));
            pos = valueEnd;
        }
        else
        {
            while (pos < n && !isSpace (text[pos]))
                ++pos;
        }
    }
    return out;
}

Result parseFile (const juce::File& sfzFile, const juce::File& samplesRoot)
{
    Result result;
    if (!sfzFile.existsAsFile())
    {
        result.error = "SFZ file not found.";
        return result;
    }

    Parser parser;
    parser.sfzFolder = sfzFile.getParentDirectory();
    parser.samplesRoot = samplesRoot;
    parser.haveSamplesRoot = samplesRoot != juce::File() && samplesRoot.isDirectory();

    std::string text;
    if (!Parser::readText (sfzFile, text))
    {
        result.error = "SFZ file not found.";
        return result;
    }
    parser.reading.push_back (sfzFile);
    parser.parseText (text, sfzFile, 0);
    parser.closeRegion();

    if (parser.regions.empty())
    {
        result.error = "No <region> entries found in SFZ.";
        return result;
    }

    std::unordered_map<juce::String, int> indexOfPath;
    for (auto& r : parser.regions)
    {
        auto [it, inserted] = indexOfPath.try_emplace (r.sample, result.samplePaths.size());
        if (inserted)
            result.samplePaths.add (r.sample);
        r.sampleIndex = it->second;
    }

    juce::String firstMissing;
    bool anyPresent = false;
    for (auto& path : result.samplePaths)
    {
        const bool present = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
        anyPresent = anyPresent || present;
        if (!present && firstMissing.isEmpty())
            firstMissing = path;
    }
    if (!anyPresent)
    {
        result.samplePaths.clear();
        result.error = "All SFZ samples are missing. First missing: " + firstMissing;
        return result;
    }
    result.regions = std::move (parser.regions);
    return result;
}
} // namespace SfzParser
