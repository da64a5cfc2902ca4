/*
 * Flushes explicitly, since _Exit need not write out buffered output.
 */
#include "scanner/ScannerExit.h"

#include <cstdio>
#include <cstdlib>

namespace Zurozuvu
{
void exitScanner (int code)
{
    std::fflush (stdout);
    std::fflush (stderr);
    std::_Exit (code);
}
} // namespace Zurozuvu
