/*
 * Checks the conversion between a plug-in's saved state text and a VST3 preset file, in both
 * directions. Some tests parse presets written byte by byte by handPreset, which can also be given
 * wrong offsets, ids and counts; others start from a state text made by stateText and convert it
 * to a preset, some of them back again. Both directions need a component block: without one the
 * converted result is empty. The last test does the round trip with real plug-ins and is built
 * only when their paths are defined.
 */
#include "interchange/dawproject/Vst3Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// Takes the characters without the terminating zero, so block sizes equal the visible text
// lengths.
juce::MemoryBlock text (const char* s) { return juce::MemoryBlock (s, strlen (s)); }

// A preset laid out by hand: header, data, list of (id, offset, size).
struct Entry
{
    // Exactly four bytes of the id are written, so it must have at least four characters.
    const char* id;
    // Offsets count from the start of the file, not of the data, so the first data byte is at 48.
    juce::int64 offset, size;
};

juce::MemoryBlock handPreset (const juce::MemoryBlock& data, const std::vector<Entry>& entries,
                              std::optional<juce::int64> listOffset = {}, const char* listId = "List",
                              std::optional<juce::int32> count = {})
{
    // The header takes 4 + 4 + 32 + 8 = 48 bytes. The stream writes its integers in little-endian
    // order, as the preset needs.
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    // 28 characters with two spaces on either side fill the 32-byte field. The parser is expected
    // to return the id without the spaces.
    out.write ("  ABCDEF0123456789ABCDEF012345  ", 32);
    // By default the list follows straight after the data. A caller can give another position to
    // send the parser to the wrong place.
    out.writeInt64 (listOffset.value_or (48 + (juce::int64) data.getSize()));
    out << data;
    out.write (listId, 4);
    // The count may disagree with the entries really written, which is how a list that claims too
    // much is made.
    out.writeInt (count.value_or ((juce::int32) entries.size()));
    for (const auto& e : entries)
    {
        out.write (e.id, 4);
        out.writeInt64 (e.offset);
        out.writeInt64 (e.size);
    }
    return out.getMemoryBlock();
}

juce::String stateText (const juce::MemoryBlock* component, const juce::MemoryBlock* controller)
{
    // Builds the state as JUCE's VST3 hosting stores it: an XML element with one base64 child per
    // block, packed by copyXmlToBinary and encoded once more. A null block leaves its child out,
    // which differs from a child with empty text.
    juce::XmlElement xml ("VST3PluginState");
    if (component != nullptr)
        xml.createNewChildElement ("IComponent")->addTextElement (component->toBase64Encoding());
    if (controller != nullptr)
        xml.createNewChildElement ("IEditController")->addTextElement (controller->toBase64Encoding());
    juce::MemoryBlock binary;
    juce::AudioProcessor::copyXmlToBinary (xml, binary);
    // This is JUCE's own base64 form, which carries the size in front, so only
    // MemoryBlock::fromBase64Encoding can read it back.
    return binary.toBase64Encoding();
}

juce::String classIdOf (const juce::MemoryBlock& preset)
{
    // The class id follows the 4-byte magic and the 4-byte version, hence 8. Reading the raw field
    // keeps the parser out of this check.
    return juce::String::fromUTF8 (static_cast<const char*> (preset.getData()) + 8, 32);
}
} // namespace

TEST (Vst3PresetFile, ClassIdsOfTheWrongLengthBecomeZeros)
{
    const auto zeros = juce::String::repeatedString ("0", 32);
    // 32 characters but not 32 ASCII bytes (written, it would be cut inside a character), or not printable.
    const auto accented = juce::String::repeatedString ("A", 31) + juce::String::charToString ((juce::juce_wchar) 0xe9);
    // A tab keeps the length at 32 and is ASCII, so only a check for printable characters can
    // refuse it.
    const auto withTab = juce::String::repeatedString ("A", 31) + "\t";
    for (const auto& id : { juce::String(), juce::String::repeatedString ("A", 31), juce::String::repeatedString ("A", 33), accented, withTab })
    {
        const auto preset = makeVst3PresetFile (id, text ("abc"), {});
        EXPECT_EQ (classIdOf (preset), zeros) << id;
        // A refused id costs only the id: the component state must still be found, which also
        // shows that the field kept its 32 bytes.
        EXPECT_EQ (parseVst3PresetFile (preset).componentState.toString(), "abc") << id;
    }
    // The counterpart to the bad ids: a valid one is written unchanged.
    const auto good = juce::String::repeatedString ("B", 32);
    EXPECT_EQ (classIdOf (makeVst3PresetFile (good, text ("abc"), {})), good);
}

TEST (Vst3PresetFile, AClassIdOfOtherThanAsciiReadsAsNone)
{
    auto preset = makeVst3PresetFile (juce::String::repeatedString ("C", 32), text ("abc"), {});
    // Overwrites the last of the 32 id bytes. The next byte is the low byte of the list offset, 48
    // + 3 = 51, which is no UTF-8 continuation byte.
    static_cast<char*> (preset.getData())[8 + 31] = (char) 0xf4; // a four-byte lead with no followers before the offset
    const auto contents = parseVst3PresetFile (preset);
    // An unreadable id does not make the preset invalid, because validity rests on the component
    // state.
    EXPECT_TRUE (contents.valid);
    EXPECT_TRUE (contents.classId.isEmpty());
    EXPECT_EQ (parseVst3PresetFile (makeVst3PresetFile (juce::String::repeatedString ("C", 32), text ("abc"), {})).classId,
               juce::String::repeatedString ("C", 32));
}

TEST (Vst3PresetFile, LayoutWithComponentOnly)
{
    const auto component = text ("COMPONENT");
    const auto preset = pluginStateToVst3Preset (stateText (&component, nullptr), {});
    // Header 48, the 9 bytes of "COMPONENT", list id and count 8, and one entry of 4 + 8 + 8 = 20,
    // so 85 bytes in total.
    ASSERT_EQ (preset.getSize(), 48u + 9 + 8 + 20);
    const auto* d = static_cast<const char*> (preset.getData());
    // The list offset is the last header field, at byte 40, and points behind the data: 48 + 9 =
    // 57. The positions below follow from it: count at 61, entry at 65, its offset at 69 and its
    // size at 77.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (d + 40), 48 + 9);
    EXPECT_EQ (std::memcmp (d + 57, "List", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (d + 61), 1u);
    EXPECT_EQ (std::memcmp (d + 65, "Comp", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (d + 69), 48);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (d + 77), 9);
}

TEST (Vst3PresetFile, ParseTable)
{
    // The letters mark the places: A starts at 48, B at 52 and C at 56, so the text in a result
    // shows which bytes were read.
    const auto data = text ("AAAABBBBCC"); // offsets 48..57
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool valid;
        const char* component;
        const char* controller;
        // Told apart from an empty controller text, since a "Cont" entry of size 0 is present but
        // has no bytes.
        bool hasController;
    };
    // With ten data bytes the list starts at 58, and one entry makes the file 86 bytes long. The
    // offset 48 + 10 + 28 - 7 = 79 leaves 7 bytes, one too few for list id and count. The largest
    // 64-bit size would wrap if added to its offset, so the bounds check must not add them. A
    // count of 1000000 ends where the data does, and the entry read before that still counts.
    const std::vector<Case> cases = {
        { "comp and cont", handPreset (data, { { "Comp", 48, 4 }, { "Cont", 52, 4 } }), true, "AAAA", "BBBB", true },
        { "comp twice joins in list order", handPreset (data, { { "Comp", 52, 4 }, { "Comp", 48, 4 } }), true, "BBBBAAAA", "", false },
        { "unknown chunk ignored", handPreset (data, { { "Info", 56, 2 }, { "Comp", 48, 4 } }), true, "AAAA", "", false },
        { "offset below 48 ignored", handPreset (data, { { "Comp", 40, 4 } }), false, "", "", false },
        { "data past the end ignored", handPreset (data, { { "Comp", 48, 4000 }, { "Cont", 52, 2 } }), false, "", "BB", true },
        { "negative size ignored", handPreset (data, { { "Comp", 48, -1 } }), false, "", "", false },
        { "huge size does not overflow", handPreset (data, { { "Comp", 48, std::numeric_limits<juce::int64>::max() } }), false, "", "", false },
        { "cont of size 0", handPreset (data, { { "Comp", 48, 4 }, { "Cont", 52, 0 } }), true, "AAAA", "", true },
        { "list offset 0", handPreset (data, { { "Comp", 48, 4 } }, 0), false, "", "", false },
        { "list offset negative", handPreset (data, { { "Comp", 48, 4 } }, -5), false, "", "", false },
        { "list offset near the end", handPreset (data, { { "Comp", 48, 4 } }, 48 + 10 + 28 - 7), false, "", "", false },
        { "list offset huge", handPreset (data, { { "Comp", 48, 4 } }, std::numeric_limits<juce::int64>::max()), false, "", "", false },
        { "no List id", handPreset (data, { { "Comp", 48, 4 } }, {}, "Lost"), false, "", "", false },
        { "entry count 0", handPreset (data, { { "Comp", 48, 4 } }, {}, "List", 0), false, "", "", false },
        { "entry count beyond the data", handPreset (data, { { "Comp", 48, 4 } }, {}, "List", 1000000), true, "AAAA", "", false },
        { "short file", text ("VST3"), false, "", "", false },
        { "not a preset", text ("RIFF0000000000000000000000000000000000000000000000000000"), false, "", "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = parseVst3PresetFile (c.bytes);
        // Valid means that a component was found. The row with data past the end has a usable
        // controller and is still not valid.
        EXPECT_EQ (r.valid, c.valid);
        EXPECT_EQ (r.componentState.toString(), juce::String (c.component));
        EXPECT_EQ (r.controllerState.toString(), juce::String (c.controller));
        EXPECT_EQ (r.hasController, c.hasController);
        const auto state = vst3PresetToPluginState (c.bytes);
        // The conversion must agree with the parser: an empty state text exactly when the preset
        // is not valid.
        EXPECT_EQ (state.isEmpty(), ! c.valid);
        // Rows that fail early may give no id, so it is compared only when one was returned.
        if (c.bytes.getSize() >= 48 && r.classId.isNotEmpty())
        {
            EXPECT_EQ (r.classId, "ABCDEF0123456789ABCDEF012345");
        }
    }
    // A controller of size 0 is reported by the parser but gets no element in the state text.
    const auto noController = vst3PresetToPluginState (handPreset (data, { { "Comp", 48, 4 }, { "Cont", 52, 0 } }));
    EXPECT_FALSE (noController.contains ("IEditController"));
}

// Many entries naming the same bytes cannot make a small file grow into a
// huge state.
TEST (Vst3PresetFile, RepeatedEntriesGatherNoMoreThanTheFile)
{
    // Taken literally, 5000 entries of 4096 bytes would gather 20,480,000 bytes from a file of 48
    // + 4096 + 8 + 100,000 = 104,152 bytes.
    juce::MemoryBlock data (4096, true);
    std::vector<Entry> entries (5000, Entry { "Comp", 48, 4096 });
    const auto preset = handPreset (data, entries);
    const auto r = parseVst3PresetFile (preset);
    // The gathered bytes are limited by the file's size, yet the preset stays valid with what was
    // gathered.
    EXPECT_LE (r.componentState.getSize(), preset.getSize());
    EXPECT_TRUE (r.valid);
}

TEST (Vst3PresetFile, StateTextsThatAreNoVst3State)
{
    // The inputs fail at successive steps: no text, text that does not decode, bytes that are no
    // packed XML, and XML with another tag name.
    EXPECT_TRUE (pluginStateToVst3Preset ({}, {}).isEmpty());
    EXPECT_TRUE (pluginStateToVst3Preset ("not base64 at all!", {}).isEmpty());
    EXPECT_TRUE (pluginStateToVst3Preset (text ("plain bytes").toBase64Encoding(), {}).isEmpty());
    juce::XmlElement clap ("ClapState");
    juce::MemoryBlock binary;
    juce::AudioProcessor::copyXmlToBinary (clap, binary);
    EXPECT_TRUE (pluginStateToVst3Preset (binary.toBase64Encoding(), {}).isEmpty());
    // Even a proper VST3 state gives no preset when only the controller block is there.
    const auto controllerOnly = text ("ctl");
    EXPECT_TRUE (pluginStateToVst3Preset (stateText (nullptr, &controllerOnly), {}).isEmpty());
}

TEST (Vst3PresetFile, StateRoundTripKeepsBothBlocks)
{
    juce::MemoryBlock component, controller;
    // 300 steps cover the 256 byte values, zero included, and then wrap around. The two blocks run
    // in opposite directions, so swapping them would fail the comparison too.
    for (int i = 0; i < 300; ++i)
    {
        component.append (&i, 1);
        const auto b = (char) (255 - i);
        controller.append (&b, 1);
    }
    const auto preset = pluginStateToVst3Preset (stateText (&component, &controller), {});
    ASSERT_FALSE (preset.isEmpty());
    const auto back = vst3PresetToPluginState (preset);
    juce::MemoryBlock binary;
    // The layers come off in the reverse order of stateText: outer base64, packed XML, then the
    // base64 inside the two elements.
    ASSERT_TRUE (binary.fromBase64Encoding (back));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (binary.getData(), (int) binary.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VST3PluginState");
    juce::MemoryBlock c2, k2;
    ASSERT_TRUE (c2.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()));
    ASSERT_TRUE (k2.fromBase64Encoding (xml->getChildByName ("IEditController")->getAllSubText()));
    EXPECT_EQ (c2, component);
    EXPECT_EQ (k2, controller);
}

#if defined(VIRODAD_TEST_VST3_GAIN)
// The project's own VST3 test plug-ins: a changed parameter survives state
// text -> preset -> state text into a fresh instance.
TEST (Vst3PresetFile, RealPluginStatesSurviveThePreset)
{
    juce::AudioPluginFormatManager manager;
    manager.addDefaultFormats();
    for (const auto* bundle : { VIRODAD_TEST_VST3_GAIN, VIRODAD_TEST_VST3_SYNTH })
    {
        SCOPED_TRACE (bundle);
        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat format;
        format.findAllTypesForFile (types, bundle);
        ASSERT_EQ (types.size(), 1);
        juce::String error;
        auto first = manager.createPluginInstance (*types[0], 48000.0, 64, error);
        // A second instance receives the state, so the 0.3 read at the end cannot simply be left
        // over from the instance it was set on.
        auto second = manager.createPluginInstance (*types[0], 48000.0, 64, error);
        ASSERT_NE (first, nullptr) << error;
        ASSERT_NE (second, nullptr) << error;
        auto* parameter = first->getParameters()[0];
        parameter->setValueNotifyingHost (0.3f);

        juce::MemoryBlock state;
        first->getStateInformation (state);
        // No class id is given, so the preset carries zeros there; the round trip does not depend
        // on the id.
        const auto preset = pluginStateToVst3Preset (state.toBase64Encoding(), {});
        ASSERT_FALSE (preset.isEmpty());
        const auto back = vst3PresetToPluginState (preset);
        ASSERT_TRUE (back.isNotEmpty());
        juce::MemoryBlock restored;
        ASSERT_TRUE (restored.fromBase64Encoding (back));
        second->setStateInformation (restored.getData(), (int) restored.getSize());
        // The tolerance allows for rounding while the plug-in stores and reloads the value.
        EXPECT_NEAR (second->getParameters()[0]->getValue(), 0.3f, 1.0e-4f);
    }
}
#endif
