#pragma once

#include "record/FieldTag.h"
#include "record/PimStr255.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/// A tagged value of at most 255 bytes. Its record form is the tag, ":", the value and a zero.
class Field : public PimStr255 {
public:
    static constexpr char kSeparator = ':';

    Field() = default;
    Field(const FieldTag& tag, std::string_view value);
    Field(const Field&) = default;
    Field& operator=(const Field&) = default;
    virtual ~Field();

    virtual void SetTagAndValue(const FieldTag& tag, const PimString& value);
    virtual FieldTag GetTag() const;
    /// Tag, ":", value bytes, one zero byte.
    virtual void WriteRecord(std::ostream& out) const;
    /// The bytes of WriteRecord, appended to data.
    virtual void AppendRecord(std::vector<std::uint8_t>& data) const;
    virtual std::string CopyValueText() const;
    /// Value bytes, then a tab.
    virtual void WriteValueTab(std::ostream& out) const;
    /// Tag, ":", value bytes, then terminator in place of the zero byte.
    virtual void WriteRecordTerminated(std::ostream& out, char terminator) const;
    /// Tag, then a tab.
    virtual void WriteTagTab(std::ostream& out) const;

private:
    void WriteTagAndValue(std::ostream& out) const;

    FieldTag m_tag;
};
