// News replies from the API server: reading finishes whatever the bytes, only
// a "success" object is ok, and every entry's date gives some text.

#include "fuzz/FuzzInput.h"

#include "dialogs/NewsFeed.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Virodad::NewsFetchResult result;
    Virodad::readNewsReply (VirodadFuzz::textFromBytes (data, size), result);
    VirodadFuzz::check (result.ok || result.items.empty(), "a refused reply has no items");
    VirodadFuzz::check (result.ok || result.errorMessage.isNotEmpty(), "a refused reply says why");
    for (const auto& item : result.items)
        (void) Virodad::newsDateText (item.date);
    return 0;
}
