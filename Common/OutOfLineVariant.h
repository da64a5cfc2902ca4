#pragma once

// Copying, moving and emptying a large std::variant through emplace(), for a
// class over one whose special members are compiled once in its own .cpp.
// Include it only there: the variant's own copy and converting constructors recurse
// through every alternative before the target one, which for 60-200 of them
// costs tens of seconds and gigabytes in every file that copies one.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

namespace Virodad::OutOfLineVariant
{
namespace detail
{
struct Emptied
{
};

template <typename Kind> struct ThrowsOnConversion
{
    [[noreturn]] operator Kind() const { throw Emptied(); }
};

// A variant emplaces a trivially copyable alternative through a temporary, so
// a throw there leaves the old value in place; any other alternative is
// destroyed first and a throw leaves the variant valueless.
template <typename... Kinds> constexpr std::size_t firstEmptiableKind (const std::variant<Kinds...>*)
{
    constexpr bool emptiable[] = {!std::is_trivially_copyable_v<Kinds>...};

    for (std::size_t i = 0; i < sizeof...(Kinds); ++i)
        if (emptiable[i])
            return i;

    return sizeof...(Kinds);
}
} // namespace detail

// A failed emplace is the only way to a valueless variant without the
// variant's own assignment. A variant of trivially copyable alternatives is
// never valueless, so there is nothing to do.
template <typename Variant> void becomeValueless (Variant& target) noexcept
{
    constexpr std::size_t index = detail::firstEmptiableKind ((const Variant*)nullptr);

    if constexpr (index < std::variant_size_v<Variant>)
    {
        try
        {
            target.template emplace<index> (detail::ThrowsOnConversion<std::variant_alternative_t<index, Variant>>());
        }
        catch (const detail::Emptied&)
        {
        }
    }
}

// Every access below goes through a non-const view, read-only where the source
// is const: the variant instantiates its access chain per const-ness, and one
// chain is already more code than everything else here.
template <typename Variant> void copyInto (Variant& target, const Variant& source)
{
    if (source.valueless_by_exception())
        becomeValueless (target);
    else
        std::visit ([&target] (auto& record)
                    { target.template emplace<std::remove_cvref_t<decltype (record)>> (std::as_const (record)); },
                    const_cast<Variant&> (source));
}

template <typename Variant> void moveInto (Variant& target, Variant& source) noexcept
{
    if (source.valueless_by_exception())
        becomeValueless (target);
    else
        std::visit ([&target] (auto& record)
                    { target.template emplace<std::remove_cvref_t<decltype (record)>> (std::move (record)); },
                    source);
}
} // namespace Virodad::OutOfLineVariant

// Defines, for Type deriving from the variant Base, the default constructor
// (Base's first alternative), copy and move through emplace(), both
// assignments and the destructor, as declared in Type's header with the
// private becomeValueless(), copyFrom() and moveFrom(). Use it once, in
// Type's .cpp; every alternative must move without throwing.
#define VIRODAD_DEFINE_OUT_OF_LINE_VARIANT(Type, Base)                                                                 \
    Type::Type() noexcept = default;                                                                                   \
    void Type::becomeValueless() noexcept                                                                              \
    {                                                                                                                  \
        ::Virodad::OutOfLineVariant::becomeValueless<Base> (*this);                                                    \
    }                                                                                                                  \
    void Type::copyFrom (const Type& other)                                                                            \
    {                                                                                                                  \
        ::Virodad::OutOfLineVariant::copyInto<Base> (*this, other);                                                    \
    }                                                                                                                  \
    void Type::moveFrom (Type& other) noexcept                                                                         \
    {                                                                                                                  \
        ::Virodad::OutOfLineVariant::moveInto<Base> (*this, other);                                                    \
    }                                                                                                                  \
    Type::Type (const Type& other) : Base()                                                                            \
    {                                                                                                                  \
        copyFrom (other);                                                                                              \
    }                                                                                                                  \
    Type::Type (Type&& other) noexcept : Base()                                                                        \
    {                                                                                                                  \
        moveFrom (other);                                                                                              \
    }                                                                                                                  \
    /* Through a copy, so that a throwing copy leaves the target as it was. */                                         \
    Type& Type::operator= (const Type& other)                                                                          \
    {                                                                                                                  \
        if (this != &other)                                                                                            \
        {                                                                                                              \
            Type copy (other);                                                                                         \
            moveFrom (copy);                                                                                           \
        }                                                                                                              \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Type& Type::operator= (Type&& other) noexcept                                                                      \
    {                                                                                                                  \
        if (this != &other)                                                                                            \
            moveFrom (other);                                                                                          \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Type::~Type() = default;                                                                                           \
    static_assert (sizeof (Type) == sizeof (Base));                                                                    \
    static_assert (std::is_nothrow_move_constructible_v<Base>, #Type ": every alternative must move without throwing")
