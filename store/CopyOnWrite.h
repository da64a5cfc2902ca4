#pragma once

// A container that copies share until one of them is changed. The state is
// copied for every action, the undo entry, the observers and the saved
// document; most actions leave the clip table and the track list alone, so
// sharing them saves copying thousands of records per dispatch.
//
// Every non-const access first takes a storage of its own. A reference or
// iterator from such an access may still be written through later, so the
// storage counts as edited from then on: copies of an edited container copy
// its elements instead of sharing them, until the owner declares its edits
// done (releaseEdits), which the store does when it installs a new state.
// Const access never copies; it behaves as the plain container would.

#include <atomic>
#include <initializer_list>
#include <memory>
#include <utility>

namespace VirodadStore
{
template <typename Container> class CopyOnWrite
{
public:
    using value_type = typename Container::value_type;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = typename Container::reference;
    using const_reference = typename Container::const_reference;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;

    CopyOnWrite() : storage (emptyStorage()) {}
    CopyOnWrite (Container c) : storage (std::make_shared<Container> (std::move (c))) {}
    CopyOnWrite (std::initializer_list<value_type> init) : storage (std::make_shared<Container> (init)) {}

    CopyOnWrite (const CopyOnWrite& other) : storage (other.edited ? std::make_shared<Container> (*other.storage) : other.storage)
    {
    }
    CopyOnWrite (CopyOnWrite&& other) noexcept : storage (std::move (other.storage)), edited (other.edited)
    {
        other.storage = emptyStorage();
        other.edited = false;
    }
    CopyOnWrite& operator= (const CopyOnWrite& other)
    {
        if (this != &other)
        {
            storage = other.edited ? std::make_shared<Container> (*other.storage) : other.storage;
            edited = false;
        }
        return *this;
    }
    CopyOnWrite& operator= (CopyOnWrite&& other) noexcept
    {
        if (this != &other)
        {
            storage = std::move (other.storage);
            edited = other.edited;
            other.storage = emptyStorage();
            other.edited = false;
        }
        return *this;
    }
    CopyOnWrite& operator= (Container c)
    {
        storage = std::make_shared<Container> (std::move (c));
        edited = false;
        return *this;
    }

    // The plain container, for code that takes one.
    const Container& get() const noexcept { return *storage; }
    Container& edit()
    {
        if (storage.use_count() > 1)
            storage = std::make_shared<Container> (*storage);
        else
            // A copy another thread (a save) has just let go of: its last reads come before our writes.
            std::atomic_thread_fence (std::memory_order_acquire);
        edited = true;
        return *storage;
    }
    operator const Container&() const noexcept { return *storage; }
    operator Container&() { return edit(); }

    // No reference or iterator from a non-const access is held any more.
    void releaseEdits() noexcept { edited = false; }

    // True when both hold the very same storage (and so equal elements).
    bool sharesStorageWith (const CopyOnWrite& other) const noexcept { return storage == other.storage; }

    // The storage, kept alive and unchanged for as long as the caller holds
    // it; null while edits are open, as the storage may still change then.
    std::shared_ptr<const Container> storageToken() const { return edited ? nullptr : storage; }

    const_iterator begin() const noexcept { return storage->begin(); }
    const_iterator end() const noexcept { return storage->end(); }
    const_iterator cbegin() const noexcept { return storage->cbegin(); }
    const_iterator cend() const noexcept { return storage->cend(); }
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }

    size_type size() const noexcept { return storage->size(); }
    bool empty() const noexcept { return storage->empty(); }

    template <typename Key> decltype (auto) operator[] (Key&& key) { return edit()[std::forward<Key> (key)]; }
    template <typename Key> decltype (auto) operator[] (Key&& key) const { return get()[std::forward<Key> (key)]; }

#define VIRODAD_COW_FORWARD(name)                                                                                      \
    template <typename... Args> decltype (auto) name (Args&&... args)                                                  \
    {                                                                                                                  \
        return edit().name (std::forward<Args> (args)...);                                                             \
    }                                                                                                                  \
    template <typename... Args> decltype (auto) name (Args&&... args) const                                            \
    {                                                                                                                  \
        return get().name (std::forward<Args> (args)...);                                                              \
    }
#define VIRODAD_COW_FORWARD_EDIT(name)                                                                                 \
    template <typename... Args> decltype (auto) name (Args&&... args)                                                  \
    {                                                                                                                  \
        return edit().name (std::forward<Args> (args)...);                                                             \
    }

    VIRODAD_COW_FORWARD (at)
    VIRODAD_COW_FORWARD (find)
    VIRODAD_COW_FORWARD (front)
    VIRODAD_COW_FORWARD (back)
    template <typename... Args> decltype (auto) count (Args&&... args) const
    {
        return get().count (std::forward<Args> (args)...);
    }
    template <typename... Args> decltype (auto) contains (Args&&... args) const
    {
        return get().contains (std::forward<Args> (args)...);
    }
    template <typename... Args> decltype (auto) capacity (Args&&... args) const
    {
        return get().capacity (std::forward<Args> (args)...);
    }
    VIRODAD_COW_FORWARD_EDIT (insert)
    VIRODAD_COW_FORWARD_EDIT (insert_or_assign)
    VIRODAD_COW_FORWARD_EDIT (emplace)
    VIRODAD_COW_FORWARD_EDIT (try_emplace)
    VIRODAD_COW_FORWARD_EDIT (emplace_back)
    VIRODAD_COW_FORWARD_EDIT (push_back)
    VIRODAD_COW_FORWARD_EDIT (pop_back)
    VIRODAD_COW_FORWARD_EDIT (erase)
    VIRODAD_COW_FORWARD_EDIT (extract)
    VIRODAD_COW_FORWARD_EDIT (resize)
    VIRODAD_COW_FORWARD_EDIT (reserve)
    VIRODAD_COW_FORWARD_EDIT (assign)
#undef VIRODAD_COW_FORWARD
#undef VIRODAD_COW_FORWARD_EDIT

    void clear()
    {
        storage = emptyStorage();
        edited = false;
    }

    void swap (CopyOnWrite& other) noexcept
    {
        std::swap (storage, other.storage);
        std::swap (edited, other.edited);
    }

    friend bool operator== (const CopyOnWrite& a, const CopyOnWrite& b)
    {
        return a.storage == b.storage || *a.storage == *b.storage;
    }
    friend bool operator!= (const CopyOnWrite& a, const CopyOnWrite& b) { return !(a == b); }
    friend bool operator== (const CopyOnWrite& a, const Container& b) { return *a.storage == b; }
    friend bool operator!= (const CopyOnWrite& a, const Container& b) { return !(*a.storage == b); }

private:
    // One empty storage shared by every new and moved-from container: a move
    // allocates nothing, and the first edit takes a storage of its own.
    static const std::shared_ptr<Container>& emptyStorage() noexcept
    {
        static const auto* empty = new std::shared_ptr<Container> (std::make_shared<Container>());
        return *empty;
    }

    std::shared_ptr<Container> storage;
    bool edited = false; // a non-const access has handed out references since the last releaseEdits
};

template <typename Container> void swap (CopyOnWrite<Container>& a, CopyOnWrite<Container>& b) noexcept
{
    a.swap (b);
}
} // namespace VirodadStore
