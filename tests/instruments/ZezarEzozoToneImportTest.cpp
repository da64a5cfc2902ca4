/*
 * Builds SysEx bytes in memory, writes them to files in a temporary folder and imports them
 * through the engine. It then checks the preset files, the returned counts and messages, and the
 * tone the engine holds afterwards. The naming rules that the import relies on for its folder are
 * checked first, on plain strings.
 */
#include "support/TemporaryHome.h"

#include "Common/FileNameChecks.h"
#include "effects/editors/PresetFolders.h"
#include "instruments/zezarezozo/ZezarEzozoEngine.h"

#include <gtest/gtest.h>

using namespace Virodad::ZezarEzozo;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A bulk dump of four tones from `first`; tone k named by `names` (6-bit codes, blank padded).
Bytes bulkDump (int first, const std::vector<std::string>& names)
{
    // A character's position is its code: A is 0, the blank 62 and the hyphen 63. Names may use
    // only these characters, as any other has no position to pack.
    const std::string charset = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -";
    Bytes packed (128, 0);
    for (int k = 0; k < 4; ++k)
    {
        // Levels run from 100 to 103, so a reader can tell which of the four tones it got.
        packed[(size_t)(k * 32 + 11)] = (std::uint8_t)(100 + k); // vcaLevel
        const auto name = k < (int)names.size() ? names[(size_t)k] : std::string();
        for (int c = 0; c < 10; ++c)
            packed[(size_t)(k * 32 + 21 + c)] = (std::uint8_t)charset.find (c < (int)name.size() ? name[(size_t)c] : ' ');
    }
    Bytes m {0xF0, 0x41, 0x37, 0x00, 0x23, 0x20, 0x01, 0x00, (std::uint8_t)first};
    for (auto b : packed)
    {
        // Data bytes inside a SysEx message must stay below 0x80, so each packed byte is sent as
        // two halves, low half first: 100 (0x64) becomes 4, then 6.
        m.push_back (b & 0x0F);
        m.push_back (b >> 4);
    }
    m.push_back (0xF7);
    return m;
}

// A single tone of 36 plain values with no name after them. Its level of 90 sets it apart from the
// dump's 100 to 103.
Bytes unnamedApr()
{
    Bytes m {0xF0, 0x41, 0x35, 0x00, 0x23, 0x20, 0x01};
    for (int i = 0; i < 36; ++i)
        m.push_back (i == 22 ? 90 : 0);
    m.push_back (0xF7);
    return m;
}
} // namespace

TEST (ZezarEzozoToneImport, NamesAreMadeSafe)
{
    // Characters a file name cannot hold are removed, as are dots and blanks at the end. Device
    // names are matched in either case and get their underscore before the extension, so aux.x
    // becomes aux_.x. A name of dots alone ends up empty, which callers must handle.
    const std::pair<juce::String, juce::String> cases[] = {
        {"a11 BRASS 1", "a11 BRASS 1"}, {"My: Tones?", "My Tones"}, {"...", ""},          {"CON", "CON_"},
        {"aux.x", "aux_.x"},            {"  trail. . ", "trail"},   {"tab\there", "tabhere"}, {"com7", "com7_"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (sanitisePresetName (in), out) << in;
    // A plain cut at 96 characters would leave the blank after the 95 x's at the end, and the
    // result must not have it.
    const auto cut = sanitisePresetName (juce::String::repeatedString ("x", 95) + " ..........................");
    EXPECT_EQ (cut, juce::String::repeatedString ("x", 95));
    EXPECT_EQ (sanitisePresetName (juce::String::repeatedString ("y", 120)).length(), 96);

    EXPECT_EQ (Virodad::validateFileNameComponent ("").code, 1);
    EXPECT_EQ (Virodad::validateFileNameComponent ("a/b").code, 3);
    EXPECT_EQ (Virodad::validateFileNameComponent ("a.").code, 4);
    EXPECT_EQ (Virodad::validateFileNameComponent ("LPT1.txt").code, 5);
    // Each part of a path is checked like a name, so an empty part or a device name fails. An
    // entirely empty path is accepted, unlike an empty name.
    EXPECT_EQ (Virodad::validateCategoryPath ("a//b").code, 2);
    EXPECT_EQ (Virodad::validateCategoryPath ("a/NUL").code, 5);
    EXPECT_EQ (Virodad::validateCategoryPath ("").code, 0);
}

TEST (ZezarEzozoToneImport, ABulkDumpBecomesOnePresetPerToneAndItsFirstToneIsPlayed)
{
    VirodadTest::TemporaryHome home;
    const auto folder = home.folder().getChildFile ("sysex");
    folder.createDirectory();
    auto bytes = bulkDump (0, {"BRASS 1", "", "Strings", "Pad"});
    // Starting at 8 leaves slots 4 to 7 without data, yet they count in the total below.
    const auto nine = bulkDump (8, {"", "", "", ""});
    bytes.insert (bytes.end(), nine.begin(), nine.end());
    const auto apr = unnamedApr();
    bytes.insert (bytes.end(), apr.begin(), apr.end());
    const auto file = folder.getChildFile ("My: Tones?.syx");
    file.replaceWithData (bytes.data(), bytes.size());

    Engine engine;
    const auto result = engine.importSysExAsPresets (file);
    EXPECT_EQ (result.error, "");
    EXPECT_EQ (result.category, "My Tones");
    EXPECT_EQ (result.firstPresetName, "a11 BRASS 1");
    EXPECT_EQ (result.count, 12 + 1); // slots 0..11 (placeholders included) and the edit buffer
    const auto presets = getInternalEffectPresetFolder ("verezureviv").getChildFile ("My Tones");
    EXPECT_TRUE (presets.getChildFile ("a11 BRASS 1.json").existsAsFile());
    // Slots are numbered in banks of eight, both digits from 1: slot 0 is a11, and slot 9 = 1 * 8
    // + 1 is a22.
    EXPECT_TRUE (presets.getChildFile ("a22.json").existsAsFile()); // slot 9, unnamed
    EXPECT_TRUE (presets.getChildFile ("Edit buffer.json").existsAsFile());
    const auto text = presets.getChildFile ("a11 BRASS 1.json").loadFileAsString();
    // Compared as text because parsing would hide the line endings and the order of the keys.
    EXPECT_TRUE (text.startsWith ("{\r\n  \"presetType\": \"virodad/verezureviv\",\r\n  \"presetVersion\": 1,\r\n  \"toneFormat\": 2,"))
        << text;
    const auto preset = juce::JSON::parse (text);
    EXPECT_EQ ((int)preset["vcaLevel"], 100);
    EXPECT_TRUE (preset["chorusOn"].isBool());
    EXPECT_EQ (preset["presetName"].toString(), "a11 BRASS 1");

    EXPECT_TRUE (engine.hasTone());
    // The source keeps the file's name as it was, while the category uses the cleaned one.
    EXPECT_EQ (engine.getState()["toneSource"].toString(), "My: Tones?.syx");
    // 100 is the first tone's level; the edit buffer, imported last, would give 90.
    EXPECT_EQ (engine.getParameter ("vcaLevel"), 100.0f);

    // A preset loads back as the tone it was made from.
    Engine loaded;
    loaded.setState (preset);
    EXPECT_EQ (loaded.getParameter ("vcaLevel"), 100.0f);
    EXPECT_EQ (loaded.getPresetName(), "a11 BRASS 1");

    // Importing again overwrites; a file of dots imports into "Imported".
    EXPECT_EQ (engine.importSysExAsPresets (file).count, 13);
    // Without its extension this name is three dots, which clean up to nothing.
    const auto dots = folder.getChildFile ("....syx");
    dots.replaceWithData (apr.data(), apr.size());
    const auto second = engine.importSysExAsPresets (dots);
    EXPECT_EQ (second.category, "Imported");
    EXPECT_EQ (second.firstPresetName, "Edit buffer");

    EXPECT_EQ (engine.importSysExAsPresets (folder.getChildFile ("none.syx")).error,
               "could not read " + folder.getChildFile ("none.syx").getFullPathName());
    const auto foreign = folder.getChildFile ("foreign.syx");
    // A complete SysEx message, but its second byte differs from that of the dumps above, so the
    // file is readable and still holds no tone.
    const Bytes other {0xF0, 0x43, 0x00, 0x01, 0x02, 0x03, 0x04, 0xF7};
    foreign.replaceWithData (other.data(), other.size());
    EXPECT_EQ (engine.importSysExAsPresets (foreign).error, "no Alpha Juno tone data (APR tone or tone bulk dump) found");
}
