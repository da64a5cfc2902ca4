#pragma once

#include <stdexcept>
#include <string>

namespace Virodad::DURediv
{
// Thrown by every DU Rediv importer and loader with a fixed message; caught at
// the import or load boundary, where the message is shown.
class Error : public std::runtime_error
{
public:
    explicit Error (const char* message) : std::runtime_error (message) {}
    explicit Error (const std::string& message) : std::runtime_error (message) {}
};
} // namespace Virodad::DURediv
