/*
 * Keeps tagged values in one list and holds each tag set through it to a single entry. The three
 * setters end in one routine that searches for the tag, then overwrites the value in place or
 * appends a new field. Copying and merging take the same path, field by field. Lookups scan from
 * the front, so their cost grows with the list.
 */
#include "record/FieldList.h"

#include "record/Field.h"
#include "record/FieldTag.h"
#include "record/PimStr255.h"

#include <algorithm>
#include <cassert>
#include <utility>

// Defined here, where Field is complete: the header only declares it, and destroying a unique_ptr
// to it needs the full type.
FieldList::FieldList() = default;
FieldList::~FieldList() = default;
FieldList::FieldList(FieldList&& other) noexcept = default;
FieldList& FieldList::operator=(FieldList&& other) noexcept = default;

FieldList::FieldList(const FieldList& other)
{
    Merge(&other);
}

FieldList& FieldList::operator=(const FieldList& other)
{
    if (this != &other) {
        // The copy is built first, so an allocation that throws leaves this list as it was.
        FieldList copy(other);
        m_fields = std::move(copy.m_fields);
    }
    return *this;
}

Field* FieldList::Find(const FieldTag& tag, std::uint16_t* position)
{
    return const_cast<Field*>(std::as_const(*this).Find(tag, position));
}

const Field* FieldList::Find(const FieldTag& tag, std::uint16_t* position) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->GetTag() == tag) {
            if (position)
                *position = static_cast<std::uint16_t>(i + 1);
            return m_fields[i].get();
        }
    }
    if (position)
        *position = 0;
    return nullptr;
}

void FieldList::Set(const FieldTag& tag, const std::uint8_t* bytes, std::size_t length)
{
    // Cut rather than let the length wrap modulo 256: 300 bytes keep 255, not 44.
    length = std::min<std::size_t>(length, PimStr255::kCapacity - 1u);
    if (Field* field = Find(tag)) {
        // Only the value changes; the field keeps its tag, its place and its address.
        field->Assign(bytes, length);
        return;
    }
    auto field = std::make_unique<Field>();
    field->SetTagAndValue(tag, PimStr255(bytes, length));
    m_fields.push_back(std::move(field));
}

void FieldList::SetPascal(const FieldTag& tag, const PimString& value)
{
    Set(tag, value.Bytes(), value.Length());
}

void FieldList::SetString(const FieldTag& tag, std::string_view text)
{
    Set(tag, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

const PimString& FieldList::Get(const FieldTag& tag) const
{
    // One shared empty value, so the returned reference outlives the call.
    static const PimStr255 kEmpty;
    const Field* field = Find(tag);
    return field ? static_cast<const PimString&>(*field) : kEmpty;
}

std::string FieldList::GetString(const FieldTag& tag) const
{
    const Field* field = Find(tag);
    return field ? field->CopyValueText() : std::string();
}

void FieldList::Merge(const FieldList* other)
{
    if (!other)
        return;
    // Merging a list into itself works: each tag is found, so nothing is appended while the loop
    // runs.
    for (const auto& field : other->m_fields) {
        // Only a guard: this container never holds an empty entry, but a list that did would
        // end its useful part there.
        if (!field)
            break;
        SetPascal(field->GetTag(), *field);
    }
}

void FieldList::Clear()
{
    m_fields.clear();
}

const Field& FieldList::At(int index) const
{
    // The assert is gone in NDEBUG builds, so callers must keep the index in range.
    assert(index >= 0 && index < Count() && "field index out of range");
    return *m_fields[static_cast<std::size_t>(index)];
}
