#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace nimlist {
/// Tells the user that memory ran out; the operation is then abandoned by rethrowing.
void ReportOutOfMemory();
} // namespace nimlist

/// An indexed array of pointers that grows four items at a time. It owns nothing it points
/// to: its owners delete those themselves.
template <typename T> class NimList {
public:
    static constexpr int kGrowthStep = 4;

    void Append(T* item) { SetAt(Count(), item); }

    /// Copies item index to out; nothing happens for a missing out or an index out of range.
    void GetAt(int index, T** out) const
    {
        if (out && index >= 0 && index < Count())
            *out = m_items[static_cast<std::size_t>(index)];
    }

    T* At(int index) const
    {
        T* item = nullptr;
        GetAt(index, &item);
        return item;
    }

    /// Stores the item at index; a gap below it is filled with null items.
    void SetAt(int index, T* item)
    {
        if (index < 0)
            return;
        Reserve(index + 1);
        if (index >= Count())
            m_items.resize(static_cast<std::size_t>(index) + 1, nullptr);
        m_items[static_cast<std::size_t>(index)] = item;
    }

    /// Removes up to n items from index on; returns the new count.
    int RemoveAt(int index, int n)
    {
        if (index >= 0 && index < Count() && n > 0) {
            auto first = m_items.begin() + index;
            auto last = n >= Count() - index ? m_items.end() : first + n;
            m_items.erase(first, last);
        }
        return Count();
    }

    /// Removes the first entry equal to item; true when there was one.
    bool Remove(T* item)
    {
        for (int i = 0; i < Count(); ++i) {
            if (m_items[static_cast<std::size_t>(i)] == item) {
                RemoveAt(i, 1);
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] int Capacity() const { return m_capacity; }
    void RemoveAll() { m_items.clear(); }

    void Reserve(int n)
    {
        if (m_capacity >= n)
            return;
        int grown = m_capacity + kGrowthStep > n ? m_capacity + kGrowthStep : n;
        try {
            m_items.reserve(static_cast<std::size_t>(grown));
        } catch (const std::bad_alloc&) {
            nimlist::ReportOutOfMemory();
            throw;
        }
        m_capacity = grown;
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T*> m_items;
    int m_capacity = 0;
};
