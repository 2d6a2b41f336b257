#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Field;
class FieldTag;
class PimString;

/// Fields in insertion order, keyed by tag, owned by the list. Setting a present tag changes
/// its value in place; a new tag goes to the end. Values longer than 255 bytes are cut.
class FieldList {
public:
    FieldList();
    ~FieldList();
    /// Copies every field: lists never share fields.
    FieldList(const FieldList& other);
    FieldList& operator=(const FieldList& other);
    FieldList(FieldList&& other) noexcept;
    FieldList& operator=(FieldList&& other) noexcept;

    /// The first field with the tag, or none; position gets its 1-based place, or 0.
    Field* Find(const FieldTag& tag, std::uint16_t* position = nullptr);
    const Field* Find(const FieldTag& tag, std::uint16_t* position = nullptr) const;

    void Set(const FieldTag& tag, const std::uint8_t* bytes, std::size_t length);
    void SetPascal(const FieldTag& tag, const PimString& value);
    void SetString(const FieldTag& tag, std::string_view text);

    /// The field's value, or an empty one; valid until the list next changes.
    const PimString& Get(const FieldTag& tag) const;
    /// The value as text; empty for an absent tag.
    std::string GetString(const FieldTag& tag) const;

    /// Sets every field of other here, in other's order; an absent list changes nothing.
    void Merge(const FieldList* other);
    void Clear();

    [[nodiscard]] int Count() const { return static_cast<int>(m_fields.size()); }
    /// The field at a 0-based index (Find's positions count from 1).
    const Field& At(int index) const;

private:
    std::vector<std::unique_ptr<Field>> m_fields;
};
