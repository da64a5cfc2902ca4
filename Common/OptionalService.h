#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace Virodad
{
// A callable a panel borrows from its owner. One that was never set does
// nothing (a value-returning one gives the default value) instead of ending
// the program: a gesture whose service is missing is lost, nothing else.
template <typename Signature>
class OptionalService;

template <typename Result, typename... Args>
class OptionalService<Result (Args...)>
{
public:
    OptionalService() = default;
    OptionalService (std::nullptr_t) noexcept {}
    template <typename Callable, typename = std::enable_if_t<! std::is_same_v<std::decay_t<Callable>, OptionalService>>>
    OptionalService (Callable&& callable) : function (std::forward<Callable> (callable))
    {
    }

    explicit operator bool() const noexcept { return static_cast<bool> (function); }

    Result operator() (Args... args) const
    {
        if (function)
            return function (std::forward<Args> (args)...);
        if constexpr (! std::is_void_v<Result>)
            return Result {};
    }

private:
    std::function<Result (Args...)> function;
};
} // namespace Virodad
