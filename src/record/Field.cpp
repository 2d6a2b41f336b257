/*
 * Writes a tagged value in the layouts its users need: packet records, tab-separated columns and
 * records with a chosen terminator. WriteRecord and AppendRecord must yield the same bytes, one to
 * a stream and the other to a byte vector, so a change to one layout belongs in both.
 */
#include "record/Field.h"

#include <ostream>

namespace {
void WriteBytes(std::ostream& out, const std::uint8_t* bytes, std::size_t n)
{
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}
} // namespace

Field::Field(const FieldTag& tag, std::string_view value)
    : PimStr255(value)
    , m_tag(tag)
{
}

Field::~Field() = default;

void Field::SetTagAndValue(const FieldTag& tag, const PimString& value)
{
    m_tag = tag;
    Assign(value);
}

FieldTag Field::GetTag() const
{
    return m_tag;
}

void Field::WriteRecord(std::ostream& out) const
{
    // Not through WriteRecordTerminated: an override of that must not change packet records.
    WriteTagAndValue(out);
    out.put('\0');
}

void Field::AppendRecord(std::vector<std::uint8_t>& data) const
{
    // Room for tag, separator, value and closing zero is reserved at once, so the steps below do
    // not reallocate.
    data.reserve(data.size() + FieldTag::kSize + 1 + Length() + 1);
    for (std::uint8_t byte : m_tag.Bytes())
        data.push_back(byte);
    data.push_back(static_cast<std::uint8_t>(kSeparator));
    // The value is copied by length; a zero byte inside it would end the value early when
    // ReadFields parses the record.
    data.insert(data.end(), Bytes(), Bytes() + Length());
    data.push_back(0);
}

std::string Field::CopyValueText() const
{
    return std::string(View());
}

void Field::WriteValueTab(std::ostream& out) const
{
    WriteBytes(out, Bytes(), Length());
    out.put('\t');
}

void Field::WriteRecordTerminated(std::ostream& out, char terminator) const
{
    WriteTagAndValue(out);
    out.put(terminator);
}

void Field::WriteTagTab(std::ostream& out) const
{
    WriteBytes(out, m_tag.Bytes().data(), FieldTag::kSize);
    out.put('\t');
}

void Field::WriteTagAndValue(std::ostream& out) const
{
    WriteBytes(out, m_tag.Bytes().data(), FieldTag::kSize);
    out.put(kSeparator);
    WriteBytes(out, Bytes(), Length());
}
