/*
 * Locates the singing voice's folder and checks that it can be used. The root finder only picks a
 * path; the probe then tests that path for the models, phoneme lists and vocoder, and looks for
 * subbank embeddings once nothing is missing. Apart from the constant subbank table nothing is
 * remembered between calls, so each probe reflects the disk at that moment.
 */
#include "ml/singer/SingerVoiceBank.h"

#include "Common/OutsideText.h"

namespace Virodad
{
namespace
{
// Reads that never throw: an unreadable entry is a missing one.
bool isFile (const juce::File& f)
{
    return f.existsAsFile();
}

bool isFolder (const juce::File& f)
{
    return f.isDirectory();
}

// Walks down one folder per part, so the "/" in the names used here works on every platform.
juce::File under (const juce::File& root, const juce::String& relative)
{
    auto f = root;
    for (const auto& part : juce::StringArray::fromTokens (relative, "/", ""))
        f = f.getChildFile (part);
    return f;
}

// A voice-bank text file is small; anything larger is not one.
constexpr juce::int64 maxBankTextBytes = 4 * 1024 * 1024;
} // namespace

const std::vector<SingerSubbank>& singerSubbanks()
{
    // The id is also the embedding's file name, as in "tiger_fresh.emb", and the table's order is
    // the order in which the probe lists subbanks.
    static const std::vector<SingerSubbank> table{{"tiger_fresh", "Fresh"},   {"tiger_disco", "Disco"},
                                                  {"tiger_electric", "Electric"}, {"tiger_vinyl", "Vinyl"},
                                                  {"tiger_mystic", "Mystic"}, {"tiger_glam", "Glam"},
                                                  {"tiger_royal", "Royal"}};
    return table;
}

juce::File findSingerVoiceRoot (const juce::File& resourcesFolder)
{
    // A set variable wins outright, without a check that the folder exists. A relative path starts
    // from the working directory; an absolute one is used as it stands.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VIRODAD_TIGER_VOICE_ROOT", {});
    if (fromEnvironment.trim().isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment);

    const auto& r = resourcesFolder;
    const auto sibling = [&r] (const char* name) { return r.getSiblingFile (name); };
    const juce::File candidates[] = {
        r.getChildFile ("ai_singer").getChildFile ("TIGER_DS_v110"),
        r.getChildFile ("ai_singer").getChildFile ("english").getChildFile ("TIGER_DS_v110"),
        r.getChildFile ("ai_singer").getChildFile ("english").getChildFile ("TIGER_voice"),
        sibling ("ai_singer").getChildFile ("english").getChildFile ("TIGER_DS_v110"),
        sibling ("ai_singer").getChildFile ("english").getChildFile ("TIGER_voice"),
        sibling ("TIGER_DS_v110"),
        sibling ("TIGER_voice"),
        sibling ("TIGER_voice_v106"),
        sibling ("ai_singer").getChildFile ("TIGER_DS_v110"),
    };
    // Two passes, so a folder that holds the acoustic model beats an earlier candidate that merely
    // exists. If the first is an empty folder and the fifth has the model, the fifth is returned.
    for (const auto& c : candidates)
        if (isFile (c.getChildFile ("dsacoustic").getChildFile ("acoustic.onnx")))
            return c;
    for (const auto& c : candidates)
        if (isFolder (c))
            return c;
    // Nothing was found, but the probe still gets a path to report as missing.
    return candidates[0];
}

bool findSingerPhonemeInventory (const juce::File& folder)
{
    return isFile (folder.getChildFile ("phonemes.txt")) || isFile (folder.getChildFile ("phonemes.json"));
}

// Takes the first "model:" line with a value, indented or not; a line with a blank value is passed
// over. "  model: a.onnx" gives "a.onnx".
std::optional<juce::String> vocoderModelFromYaml (const juce::String& yamlText)
{
    // Malformed UTF-8 is made well formed first: taking a tail of it overruns JUCE's copy.
    for (const auto& raw : juce::StringArray::fromLines (wellFormedText (yamlText)))
    {
        const auto line = raw.trim();
        if (! line.startsWith ("model:"))
            continue;
        const auto value = line.substring (6).trim();
        if (value.isNotEmpty())
            return value;
    }
    return std::nullopt;
}

// A name from the yaml file is returned without looking for the model, while the built-in names
// must exist. The final default may not exist either; the probe checks the result and lists it as
// missing.
juce::String findSingerVocoderModel (const juce::File& voiceRoot)
{
    const auto folder = voiceRoot.getChildFile ("dsvocoder");
    const auto yaml = folder.getChildFile ("vocoder.yaml");
    if (isFile (yaml) && yaml.getSize() <= maxBankTextBytes)
        if (const auto named = vocoderModelFromYaml (readTextFile (yaml)))
            return "dsvocoder/" + *named;
    for (const auto* name : {"tgm_hifigan.onnx", "tgm_hifigan_v110.onnx"})
        if (isFile (folder.getChildFile (name)))
            return juce::String ("dsvocoder/") + name;
    return "dsvocoder/tgm_hifigan.onnx";
}

SingerVoiceProbe probeSingerVoice (const juce::File& voiceRoot)
{
    SingerVoiceProbe probe;
    probe.voiceRoot = voiceRoot.getFullPathName();
    if (! isFolder (voiceRoot))
    {
        probe.status = "Singer unavailable: TG voice folder not found.";
        return probe;
    }

    // All missing files are collected, though the status names only the first and adds ", ..."
    // when there are more.
    for (const auto* model : {"dsdur/files/linguistic.onnx", "dsdur/files/dur.onnx", "dspitch/files/linguistic.onnx",
                              "dspitch/files/pitch.onnx", "dsacoustic/acoustic.onnx"})
        if (! isFile (under (voiceRoot, model)))
            probe.missingFiles.add (model);
    if (! findSingerPhonemeInventory (under (voiceRoot, "dsdur/files")))
        probe.missingFiles.add ("dsdur/files/phonemes.(txt|json)");
    if (! findSingerPhonemeInventory (under (voiceRoot, "dspitch/files")))
        probe.missingFiles.add ("dspitch/files/phonemes.(txt|json)");
    const auto vocoder = findSingerVocoderModel (voiceRoot);
    if (! isFile (under (voiceRoot, vocoder)))
        probe.missingFiles.add (vocoder);

    if (! probe.missingFiles.isEmpty())
    {
        probe.status = "Singer unavailable: missing voice files (" + probe.missingFiles[0]
                       + (probe.missingFiles.size() > 1 ? ", ..." : "") + ").";
        return probe;
    }

    // Reached only with every required file in place, so an incomplete bank reports no subbanks.
    for (const auto& subbank : singerSubbanks())
        if (isFile (voiceRoot.getChildFile ("dsacoustic").getChildFile (juce::String (subbank.id) + ".emb")))
            probe.subbanks.add (subbank.id);
    // One embedding is enough to make the voice available.
    probe.available = ! probe.subbanks.isEmpty();
    probe.status = probe.available ? "Singer available" : "Singer unavailable: no TG subbank embeddings found.";
    return probe;
}
} // namespace Virodad
