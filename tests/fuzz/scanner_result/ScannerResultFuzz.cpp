// The scanner's result document, found in whatever the scanner process
// printed: any text gives either nothing or a scanner result.

#include "fuzz/FuzzInput.h"

#include "plugins/ScannerJson.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = VirodadFuzz::textFromBytes (data, size);
    const auto document = Virodad::extractScannerJson (text);
    VirodadFuzz::check (document.isVoid() || Virodad::isScannerResult (document), "what is found is a scanner result");

    const auto start = text.indexOfChar ('{');
    if (start >= 0)
        Virodad::cutBalancedJsonObject (text, start);
    return 0;
}
