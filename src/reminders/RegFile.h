#pragma once

#include "record/FieldList.h"
#include "record/FieldTag.h"
#include "reminders/SmartFile.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The status file "Brevant.dat": the user's entries, shared by every product of the maker,
/// and the headers of each product, kept between runs.
class RegFile : public SmartFile {
public:
    static constexpr int kReadLimit = 60000;
    static constexpr std::int16_t kVersion = 0x0100;

    enum RecordType : std::int16_t {
        kField = 1,
        kVersionRecord = 2,
        kProductStart = 3,
        kProductEnd = 4,
        kLastProduct = 5,
    };

    /// The file in the data folder; it is created empty when it does not exist.
    RegFile();
    /// The file at path (tests and tools).
    explicit RegFile(const QString& path);

    bool Load();
    const FieldList& GeneralFields() const { return m_general; }
    void MergeGeneral(const FieldList& list);
    void MergeProduct(const FieldList& list);
    /// The product's list, created with its two codes when there is none.
    FieldList* FindOrCreateProduct(const FieldTag& manufacturer, const FieldTag& product);
    /// Whether the file was last saved for the product of the last FindOrCreateProduct.
    bool IsLastProduct() const { return m_lastProduct == m_currentProduct; }
    /// Replaces the file with the records of the lists; false when nothing could be written.
    bool Save();

    /// The bytes Save writes.
    std::vector<std::uint8_t> Serialize() const;
    /// Reads records from bytes as Load does from the file.
    void Parse(const std::uint8_t* data, std::size_t size);

    std::int16_t Version() const { return m_version; }
    const FieldTag& LastProduct() const { return m_lastProduct; }
    int ProductCount() const { return static_cast<int>(m_products.size()); }

private:
    void CreateIfMissing();

    FieldList m_general;
    std::int16_t m_version = 0;
    std::vector<std::unique_ptr<FieldList>> m_products;
    FieldTag m_lastProduct;
    FieldTag m_currentProduct;
};
