/*
 * Serves dictionary look-ups from one shared instance, filling it on the first look-up. lookup
 * goes through ensureLoaded, which runs the fill at most once under the mutex; afterwards the
 * containers are read without a lock.
 */
#include "PronouncingDictionary.h"

#include "resources/BinaryData.h"

PronouncingDictionary& cmuDictionary()
{
    static PronouncingDictionary dictionary;
    return dictionary;
}

void PronouncingDictionary::loadCmuDict()
{
    int binarySize = 0, textSize = 0;
    const char* binary = BinaryData::getBinaryResource ("cmudict_bin", binarySize);
    const char* text = BinaryData::getBinaryResource ("cmudict0_7b_txt", textSize);
    loadFrom (binary, static_cast<std::size_t> (binarySize > 0 ? binarySize : 0), text,
              static_cast<std::size_t> (textSize > 0 ? textSize : 0));
}

void PronouncingDictionary::ensureLoaded()
{
    if (loaded.load())
        return;
    const std::lock_guard<std::mutex> lock (mutex);
    // Another thread may have finished the fill while this one waited for the mutex.
    if (loaded.load())
        return;
    loading.store (true);
    loadCmuDict();
    loaded.store (true);
    loading.store (false);
}

std::vector<Pronunciation> PronouncingDictionary::lookup (const std::string& word)
{
    ensureLoaded();
    return pronunciationsOf (word);
}
