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
    /// The most a save keeps: other programs of the maker read no further.
    static constexpr std::size_t kKeepLimit = 60000;
    /// The most a load reads: a larger file is not ours.
    static constexpr std::int64_t kReadLimit = 16 * 1024 * 1024;
    /// A save's temporary file older than this was left by a save that never finished.
    static constexpr int kLeftOverSeconds = 60;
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

    /// What a load found, besides the records.
    enum class Health {
        /// Read whole, or absent.
        Whole,
        /// Its records stop short of its end: random or truncated bytes. A copy is kept aside
        /// before the first save over it.
        Damaged,
        /// It exists but could not be read; it is never written over.
        Unreadable,
    };

    /// Reads the records; false when the file could not be read.
    [[nodiscard]] bool Load();
    [[nodiscard]] Health LoadHealth() const { return m_health; }
    const FieldList& GeneralFields() const { return m_general; }
    void MergeGeneral(const FieldList& list);
    void MergeProduct(const FieldList& list);
    /// The product's list, created with its two codes when there is none.
    FieldList* FindOrCreateProduct(const FieldTag& manufacturer, const FieldTag& product);
    /// Whether the file was last saved for the product of the last FindOrCreateProduct.
    [[nodiscard]] bool IsLastProduct() const { return m_lastProduct == m_currentProduct; }
    /// Replaces the file with the records of the lists; false when nothing could be written,
    /// the file is read-only or unreadable, or a damaged file could not be copied aside.
    [[nodiscard]] bool Save();

    /// The bytes Save writes. When they would pass kKeepLimit, the oldest product groups are
    /// left out first; the general fields and the current product's groups always stay.
    std::vector<std::uint8_t> Serialize() const;
    /// Reads records from bytes as Load does from the file; false when damaged data ended
    /// the walk before the end (what came before it is kept).
    [[nodiscard]] bool Parse(const std::uint8_t* data, std::size_t size);

    std::int16_t Version() const { return m_version; }
    const FieldTag& LastProduct() const { return m_lastProduct; }
    const FieldTag& CurrentProduct() const { return m_currentProduct; }
    const FieldList& Product(int index) const { return *m_products.at(index); }
    [[nodiscard]] int ProductCount() const { return static_cast<int>(m_products.size()); }

private:
    void CreateIfMissing();
    /// A list whose codes its fields changed to another list's is folded into that one, so
    /// that every group the file holds is read back into the list it was written from.
    void FoldIntoEarlierList(FieldList* list);
    void RemoveLeftOvers() const;

    FieldList m_general;
    std::int16_t m_version = 0;
    std::vector<std::unique_ptr<FieldList>> m_products;
    FieldTag m_lastProduct;
    FieldTag m_currentProduct;
    Health m_health = Health::Whole;
};
