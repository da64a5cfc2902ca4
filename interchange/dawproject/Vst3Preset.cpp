/*
 * Builds and reads the preset container in memory, and converts it to and from the Base64 text of
 * a JUCE VST3 plug-in state. Going out, the text is decoded to binary, then to XML, whose
 * IComponent and IEditController children become the two chunks of the container. Coming in, the
 * parser collects those chunks and the same XML is built around them. The writer and the parser
 * share one layout: a fixed header, the chunk data, then a list of entries with offsets from the
 * start of the file.
 */
#include "interchange/dawproject/Vst3Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Virodad
{
namespace
{
// Four bytes of id, four of version, 32 of class id and eight of list offset: 4 + 4 + 32 + 8 = 48.
// An entry is a four-byte id, an offset and a length: 4 + 8 + 8 = 20.
constexpr juce::int64 headerSize = 48;
constexpr juce::int64 entrySize = 20;
const char* const stateTag = "VST3PluginState";


// Reads four bytes unchecked, so callers compare sizes first.
bool hasId (const char* data, const char* id) { return std::memcmp (data, id, 4) == 0; }

juce::int64 readInt64 (const char* data) { return (juce::int64) juce::ByteOrder::littleEndianInt64 (data); }
juce::int32 readInt32 (const char* data) { return (juce::int32) juce::ByteOrder::littleEndianInt (data); }

// The 32 bytes of a class id are ASCII hex; any other byte makes it unreadable (an empty id).
// Not handed to juce::String as UTF-8: JUCE steps over a damaged lead byte's followers
// unchecked, past the end of the text.
juce::String readClassId (const char* bytes)
{
    // The field need not end in a zero byte; strnlen stops at 32 in that case.
    const auto length = strnlen (bytes, 32);
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] < 0x20 || bytes[i] > 0x7e)
            return {};
    return juce::String (bytes, length).trim();
}

juce::MemoryBlock decodeBase64 (const juce::String& text)
{
    juce::MemoryBlock block;
    // This is JUCE's own form, a byte count and a dot before the data, as toBase64Encoding writes
    // it. Text without the dot is refused.
    if (! block.fromBase64Encoding (text))
        return {};
    return block;
}
} // namespace

juce::MemoryBlock makeVst3PresetFile (const juce::String& classId, const juce::MemoryBlock& component,
                                      const juce::MemoryBlock& controller)
{
    // The field is 32 printable ASCII bytes; anything else would be cut or unreadable.
    bool asciiId = classId.length() == 32;
    for (auto p = classId.getCharPointer(); asciiId && ! p.isEmpty(); ++p)
        asciiId = *p >= 0x20 && *p <= 0x7e;
    // Thirty-two ASCII characters are exactly 32 bytes in UTF-8, which the fixed-length write of
    // the id below relies on.
    const auto id = asciiId ? classId : juce::String::repeatedString ("0", 32);
    const bool withController = controller.getSize() > 0;

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (id.toRawUTF8(), 32);
    // The list follows the data: a component of 100 bytes and a controller of 20 put it at 48 +
    // 100 + 20 = 168.
    out.writeInt64 (headerSize + (juce::int64) component.getSize() + (juce::int64) controller.getSize());
    out << component;
    if (withController)
        out << controller;
    out.write ("List", 4);
    out.writeInt (withController ? 2 : 1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 ((juce::int64) component.getSize());
    if (withController)
    {
        out.write ("Cont", 4);
        out.writeInt64 (headerSize + (juce::int64) component.getSize());
        out.writeInt64 ((juce::int64) controller.getSize());
    }
    return out.getMemoryBlock();
}

Vst3PresetContents parseVst3PresetFile (const juce::MemoryBlock& bytes)
{
    Vst3PresetContents result;
    const auto size = (juce::int64) bytes.getSize();
    const auto* data = static_cast<const char*> (bytes.getData());
    if (size < headerSize || ! hasId (data, "VST3"))
        return result;

    result.classId = readClassId (data + 8);

    const auto listOffset = readInt64 (data + 40);
    // Leaves room for the "List" id and the count, both read below without another check.
    if (listOffset <= 0 || listOffset > size - 8)
        return result;
    if (! hasId (data + listOffset, "List"))
        return result;
    const auto count = readInt32 (data + listOffset + 4);
    if (count <= 0)
        return result;

    // Entries may point at the same bytes again; what is gathered never
    // exceeds the file's size, so a small file cannot ask for gigabytes.
    juce::int64 gathered = 0;
    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto at = listOffset + 8 + entrySize * i;
        // The count comes from the file, so the file's end limits the loop too. With one 100-byte
        // component the file has 176 bytes and the list is at 148: entry 0 sits at 156, the last
        // place that fits, and an entry 1 at 176 would stop the loop.
        if (at > size - entrySize)
            break;
        const auto* entry = data + at;
        const auto offset = readInt64 (entry + 4);
        const auto length = readInt64 (entry + 12);
        // The offset is checked before the subtraction, and the length is compared with what
        // remains; adding offset and length could overflow on extreme values.
        if (offset < headerSize || length < 0 || offset > size || length > size - offset)
            continue;
        const bool comp = hasId (entry, "Comp"), cont = hasId (entry, "Cont");
        if (! comp && ! cont)
            continue;
        if (length > size - gathered)
            break;
        gathered += length;
        if (comp)
            result.componentState.append (data + offset, (size_t) length);
        else
        {
            result.controllerState.append (data + offset, (size_t) length);
            result.hasController = true;
        }
    }
    result.valid = result.componentState.getSize() > 0;
    return result;
}

juce::MemoryBlock pluginStateToVst3Preset (const juce::String& stateText, const juce::String& classId)
{
    if (stateText.isEmpty())
        return {};
    const auto binary = decodeBase64 (stateText);
    if (binary.isEmpty())
        return {};
    const auto xml = juce::AudioProcessor::getXmlFromBinary (binary.getData(), (int) binary.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateTag))
        return {};

    const auto childBytes = [&xml] (const char* tag)
    {
        const auto* child = xml->getChildByName (tag);
        return child != nullptr ? decodeBase64 (child->getAllSubText()) : juce::MemoryBlock();
    };
    const auto component = childBytes ("IComponent");
    if (component.isEmpty())
        return {};
    return makeVst3PresetFile (classId, component, childBytes ("IEditController"));
}

juce::String vst3PresetToPluginState (const juce::MemoryBlock& bytes)
{
    const auto contents = parseVst3PresetFile (bytes);
    if (! contents.valid || contents.componentState.isEmpty())
        return {};

    juce::XmlElement state (stateTag);
    state.createNewChildElement ("IComponent")->addTextElement (contents.componentState.toBase64Encoding());
    if (contents.hasController && contents.controllerState.getSize() > 0)
        state.createNewChildElement ("IEditController")->addTextElement (contents.controllerState.toBase64Encoding());

    // copyXmlToBinary puts JUCE's own header before the XML, which getXmlFromBinary looks for on
    // the way back.
    juce::MemoryBlock binary;
    juce::AudioProcessor::copyXmlToBinary (state, binary);
    return binary.toBase64Encoding();
}
} // namespace Virodad
