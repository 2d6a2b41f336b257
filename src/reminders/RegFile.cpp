#include "reminders/RegFile.h"

#include "platform/SpecialPaths.h"
#include "record/Field.h"
#include "record/PimString.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const FieldTag kManufacturerTag(std::string_view("MFGR"));
const FieldTag kProductTag(std::string_view("PROD"));
constexpr std::size_t kHeaderSize = 4;

void PutLittle16(std::vector<std::uint8_t>& out, std::int16_t value)
{
    auto v = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::int16_t GetLittle16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void PutTag(std::vector<std::uint8_t>& out, const FieldTag& tag)
{
    out.insert(out.end(), tag.Bytes().begin(), tag.Bytes().end());
}

void PutHeader(std::vector<std::uint8_t>& out, RegFile::RecordType type, std::size_t length)
{
    PutLittle16(out, type);
    PutLittle16(out, static_cast<std::int16_t>(length));
}

void PutField(std::vector<std::uint8_t>& out, const Field& field)
{
    std::string_view value = field.View();
    PutHeader(out, RegFile::kField, 8 + value.size());
    PutTag(out, field.GetTag());
    out.insert(out.end(), value.begin(), value.end());
}

// A code taken from a field value is its first four characters.
FieldTag CodeOf(const FieldList& list, const FieldTag& tag)
{
    return FieldTag(std::string_view(list.GetString(tag)));
}

} // namespace

RegFile::RegFile()
    : RegFile(platform::SpecialPaths::dataDir() + "/Brevant.dat")
{
}

RegFile::RegFile(const QString& path)
{
    m_path = path;
    CreateIfMissing();
}

void RegFile::CreateIfMissing()
{
    if (CheckStatus())
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    if (file.open(QIODevice::ReadWrite))
        file.close();
    CheckStatus();
}

bool RegFile::Load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.read(kReadLimit);
    Parse(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
          static_cast<std::size_t>(bytes.size()));
    return true;
}

void RegFile::Parse(const std::uint8_t* data, std::size_t size)
{
    FieldList* target = &m_general;
    std::size_t pos = 0;
    // Damaged data ends the walk; what was read before it is kept.
    while (pos + kHeaderSize <= size) {
        std::int16_t type = GetLittle16(data + pos);
        std::int16_t length = GetLittle16(data + pos + 2);
        if (length < static_cast<std::int16_t>(kHeaderSize)
            || pos + static_cast<std::size_t>(length) > size)
            break;
        const std::uint8_t* body = data + pos + kHeaderSize;
        std::size_t bodySize = static_cast<std::size_t>(length) - kHeaderSize;
        switch (type) {
        case kField:
            if (bodySize < 4)
                return;
            target->Set(FieldTag::FromBytes(body), body + 4, bodySize - 4);
            break;
        case kVersionRecord:
            if (bodySize < 2)
                return;
            m_version = GetLittle16(body);
            break;
        case kProductStart:
            if (bodySize < 8)
                return;
            target = FindOrCreateProduct(FieldTag::FromBytes(body), FieldTag::FromBytes(body + 4));
            break;
        case kProductEnd:
            target = &m_general;
            break;
        case kLastProduct:
            if (bodySize < 4)
                return;
            m_lastProduct = FieldTag::FromBytes(body);
            break;
        default:
            break;
        }
        pos += static_cast<std::size_t>(length);
    }
}

void RegFile::MergeGeneral(const FieldList& list)
{
    m_general.Merge(&list);
}

void RegFile::MergeProduct(const FieldList& list)
{
    if (!list.Find(kManufacturerTag) || !list.Find(kProductTag))
        return;
    FieldList* product = FindOrCreateProduct(CodeOf(list, kManufacturerTag), CodeOf(list, kProductTag));
    product->Merge(&list);
}

FieldList* RegFile::FindOrCreateProduct(const FieldTag& manufacturer, const FieldTag& product)
{
    m_currentProduct = product;
    for (const auto& list : m_products) {
        if (CodeOf(*list, kManufacturerTag) == manufacturer && CodeOf(*list, kProductTag) == product)
            return list.get();
    }
    auto list = std::make_unique<FieldList>();
    list->SetString(kManufacturerTag, manufacturer.ToString());
    list->SetString(kProductTag, product.ToString());
    m_products.push_back(std::move(list));
    return m_products.back().get();
}

std::vector<std::uint8_t> RegFile::Serialize() const
{
    std::vector<std::uint8_t> out;
    PutHeader(out, kVersionRecord, 6);
    PutLittle16(out, kVersion);
    PutHeader(out, kLastProduct, 24);
    PutTag(out, m_currentProduct);
    out.insert(out.end(), 16, 0);
    for (const auto& list : m_products) {
        if (!list->Find(kManufacturerTag) || !list->Find(kProductTag))
            continue;
        PutHeader(out, kProductStart, 12);
        PutTag(out, CodeOf(*list, kManufacturerTag));
        PutTag(out, CodeOf(*list, kProductTag));
        for (int i = 0; i < list->Count(); ++i)
            PutField(out, list->At(i));
        PutHeader(out, kProductEnd, 4);
    }
    for (int i = 0; i < m_general.Count(); ++i)
        PutField(out, m_general.At(i));
    return out;
}

bool RegFile::Save()
{
    if (!CheckStatus() || !m_writable)
        return false;
    std::vector<std::uint8_t> bytes = Serialize();
    // Written beside the old file and renamed over it, so a failure leaves the old one whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 written = file.write(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<qint64>(bytes.size()));
    // Every write and the final flush are checked: commit alone can miss a failed last flush.
    if (written != static_cast<qint64>(bytes.size()) || !file.flush()
        || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
