#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// One ARPAbet phoneme: the symbol without its stress digit, and the stress
// (-1 none, 0 unstressed, 1 primary, 2 secondary).
struct Phoneme
{
    std::string symbol;
    int stress = -1;

    bool operator== (const Phoneme& other) const { return symbol == other.symbol && stress == other.stress; }
};

using Pronunciation = std::vector<Phoneme>;

// The English pronouncing dictionary. Filled once (from the embedded binary
// form, else the embedded text) under `mutex`; after `loaded` is set the
// containers never change, so readers use them without a lock.
class PronouncingDictionary
{
public:
    // Every pronunciation of the word (ASCII letters compared without case),
    // in stored order; empty when unknown. Fills the dictionary first.
    std::vector<Pronunciation> lookup (const std::string& word);

    // The same over whatever the dictionary holds now, without filling it.
    std::vector<Pronunciation> pronunciationsOf (const std::string& word) const;

    // Fills from the embedded resources. The caller holds `mutex` and has seen
    // `loaded` false; this sets neither flag.
    void loadCmuDict();

    // Fills from the given bytes instead of the embedded ones (either may be
    // null): the binary form first, the text when that is absent or rejected.
    // Same contract as loadCmuDict.
    void loadFrom (const char* binary, std::size_t binarySize, const char* text, std::size_t textSize);

    // Runs the one fill on the calling thread when nobody has, then returns.
    void ensureLoaded();

    // Clears the three containers.
    void clear();

    std::size_t wordCount() const { return words.size(); }

    std::unordered_map<std::string, std::vector<std::vector<std::uint16_t>>> words;
    std::vector<std::string> symbols;
    std::unordered_map<std::string, std::uint8_t> symbolIndex;
    std::atomic<bool> loaded{false};
    std::atomic<bool> loading{false};
    std::mutex mutex;
};

// The process-wide dictionary, created empty on first use.
PronouncingDictionary& cmuDictionary();

// Reads the "CMDB" binary form into the dictionary. On false the containers
// hold partial data (the caller clears them) and `reason` says why. Never reads
// outside [data, data + size).
bool parseCmuDictBinary (PronouncingDictionary& dictionary, const char* data, std::size_t size,
                         std::string* reason = nullptr);

// Adds one line of the dictionary text form.
void parseCmuDictLine (PronouncingDictionary& dictionary, const std::string& line);

// Adds every line of the text form.
void parseCmuDictText (PronouncingDictionary& dictionary, const char* data, std::size_t size);
