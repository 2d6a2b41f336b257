#include "reminders/RegFile.h"

#include "platform/DamagedFile.h"
#include "platform/SpecialPaths.h"
#include "record/Field.h"
#include "record/PimString.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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

// The bytes 2C 01 give 300. A high byte of 80 or more gives a negative number, which Parse refuses
// when it stands as a length.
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

// The 8 covers the header and the tag, so a five-byte value makes a record of length 13; Parse
// takes the same 8 off again.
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

// The value whose code is the tag: its bytes without the zero padding, so that a zero byte
// inside a code survives.
std::string CodeValue(const FieldTag& code)
{
    // The bytes 'A', 'B', 0, 0 give "AB", while 'A', 0, 'B', 0 keep the inner zero and give three
    // bytes.
    const auto& bytes = code.Bytes();
    std::size_t length = bytes.size();
    while (length > 0 && bytes[length - 1] == 0)
        --length;
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// Personal data: readable by the user alone, whatever the umask.
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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
    if (file.open(QIODevice::ReadWrite, kPrivate)) {
        file.setPermissions(kPrivate);
        file.close();
    }
    // Saving reports the failure to the user; the log tells why.
    if (!CheckStatus())
        qWarning("The status file %s could not be created.", qUtf8Printable(m_path));
}

bool RegFile::Load()
{
    QFile file(m_path);
    if (!file.exists()) {
        m_health = Health::Whole;
        return true;
    }
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(kReadLimit);
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        m_health = Health::Unreadable;
        return false;
    }
    bool whole = Parse(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()));
    m_health = whole ? Health::Whole : Health::Damaged;
    if (!whole)
        qWarning("The status file %s is damaged: only its first records were read.",
            qUtf8Printable(m_path));
    return true;
}

bool RegFile::Parse(const std::uint8_t* data, std::size_t size)
{
    FieldList* target = &m_general;
    auto endGroup = [&] {
        if (target != &m_general)
            FoldIntoEarlierList(target);
        target = &m_general;
    };
    auto stop = [&] {
        endGroup();
        return false;
    };
    std::size_t pos = 0;
    // Damaged data ends the walk; what was read before it is kept.
    while (pos + kHeaderSize <= size) {
        std::int16_t type = GetLittle16(data + pos);
        std::int16_t length = GetLittle16(data + pos + 2);
        if (length < static_cast<std::int16_t>(kHeaderSize)
            || pos + static_cast<std::size_t>(length) > size)
            return stop();
        const std::uint8_t* body = data + pos + kHeaderSize;
        std::size_t bodySize = static_cast<std::size_t>(length) - kHeaderSize;
        switch (type) {
        case kField:
            if (bodySize < 4)
                return stop();
            target->Set(FieldTag::FromBytes(body), body + 4, bodySize - 4);
            break;
        case kVersionRecord:
            if (bodySize < 2)
                return stop();
            m_version = GetLittle16(body);
            break;
        case kProductStart:
            if (bodySize < 8)
                return stop();
            endGroup();
            target = FindOrCreateProduct(FieldTag::FromBytes(body), FieldTag::FromBytes(body + 4));
            break;
        case kProductEnd:
            endGroup();
            break;
        case kLastProduct:
            if (bodySize < 4)
                return stop();
            m_lastProduct = FieldTag::FromBytes(body);
            break;
        default:
            break;
        }
        pos += static_cast<std::size_t>(length);
    }
    endGroup();
    return pos == size;
}

// The group's own fields can replace the codes its start record gave. When another list then has
// the same two codes, this one is merged into it; otherwise it stays as it is.
void RegFile::FoldIntoEarlierList(FieldList* list)
{
    FieldTag manufacturer = CodeOf(*list, kManufacturerTag);
    FieldTag product = CodeOf(*list, kProductTag);
    auto self = std::find_if(m_products.begin(), m_products.end(),
        [&](const std::unique_ptr<FieldList>& held) { return held.get() == list; });
    for (auto it = m_products.begin(); it != m_products.end(); ++it) {
        if (it == self || CodeOf(**it, kManufacturerTag) != manufacturer
            || CodeOf(**it, kProductTag) != product)
            continue;
        (*it)->Merge(list);
        // The merge comes first because erasing frees list. Erasing also invalidates the
        // iterators, so the loop has to end here.
        m_products.erase(self);
        return;
    }
}

void RegFile::MergeGeneral(const FieldList& list)
{
    m_general.Merge(&list);
}

void RegFile::MergeProduct(const FieldList& list)
{
    // Without both codes there is no list to choose, and the fields are dropped silently.
    if (!list.Find(kManufacturerTag) || !list.Find(kProductTag))
        return;
    FieldList* product
        = FindOrCreateProduct(CodeOf(list, kManufacturerTag), CodeOf(list, kProductTag));
    product->Merge(&list);
}

FieldList* RegFile::FindOrCreateProduct(const FieldTag& manufacturer, const FieldTag& product)
{
    // Set whether the list is found or made. Parse comes through here too, so after a load this is
    // the product of the last group read.
    m_currentProduct = product;
    for (const auto& list : m_products) {
        if (CodeOf(*list, kManufacturerTag) == manufacturer
            && CodeOf(*list, kProductTag) == product)
            return list.get();
    }
    auto list = std::make_unique<FieldList>();
    // The codes are stored as ordinary fields, which is where later lookups and Serialize read
    // them from.
    list->SetString(kManufacturerTag, CodeValue(manufacturer));
    list->SetString(kProductTag, CodeValue(product));
    m_products.push_back(std::move(list));
    return m_products.back().get();
}

std::vector<std::uint8_t> RegFile::Serialize() const
{
    std::vector<std::vector<std::uint8_t>> groups;
    std::vector<bool> current;
    // The version record takes 6 bytes (header and number) and the last-product record 24 (header,
    // code and 16 zeros).
    std::size_t size = 6 + 24;
    for (const auto& list : m_products) {
        if (!list->Find(kManufacturerTag) || !list->Find(kProductTag))
            continue;
        std::vector<std::uint8_t> group;
        PutHeader(group, kProductStart, 12);
        PutTag(group, CodeOf(*list, kManufacturerTag));
        PutTag(group, CodeOf(*list, kProductTag));
        for (int i = 0; i < list->Count(); ++i)
            PutField(group, list->At(i));
        PutHeader(group, kProductEnd, 4);
        size += group.size();
        current.push_back(CodeOf(*list, kProductTag) == m_currentProduct);
        groups.push_back(std::move(group));
    }
    std::vector<std::uint8_t> general;
    for (int i = 0; i < m_general.Count(); ++i)
        PutField(general, m_general.At(i));
    size += general.size();
    // Past the limit the next reader would lose the general fields, which come last.
    for (std::size_t i = 0; i < groups.size() && size > kKeepLimit; ++i) {
        // With 30 fixed bytes, 10000 general and groups of 30000, 25000 (current) and 5000, the
        // total is 70030; dropping the first leaves 40030 and the loop stops. If the exempt parts
        // alone pass the limit, the result stays above it.
        if (current[i])
            continue;
        size -= groups[i].size();
        // Emptied rather than erased, so that the indexes still match those in current.
        groups[i].clear();
    }

    std::vector<std::uint8_t> out;
    out.reserve(size);
    PutHeader(out, kVersionRecord, 6);
    PutLittle16(out, kVersion);
    PutHeader(out, kLastProduct, 24);
    PutTag(out, m_currentProduct);
    out.insert(out.end(), 16, 0);
    for (const auto& group : groups)
        out.insert(out.end(), group.begin(), group.end());
    out.insert(out.end(), general.begin(), general.end());
    return out;
}

bool RegFile::Save()
{
    if (!CheckStatus() || !m_writable || m_health == Health::Unreadable)
        return false;
    // The damaged bytes may still be worth something to the user or to support.
    if (m_health == Health::Damaged) {
        if (!platform::KeepDamagedCopy(m_path))
            return false;
        m_health = Health::Whole;
    }
    std::vector<std::uint8_t> bytes = Serialize();
    // Written beside the old file and renamed over it, so a failure leaves the old one whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 written = file.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Every write and the final flush are checked: commit alone can miss a failed last flush.
    if (written != static_cast<qint64>(bytes.size()) || !file.flush()
        || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    file.setPermissions(kPrivate);
    if (!file.commit())
        return false;
    RemoveLeftOvers();
    return true;
}

void RegFile::RemoveLeftOvers() const
{
    // A save killed between writing and renaming leaves its temporary file: the file's name,
    // a dot and six letters, holding nothing or the start of a save. A young one may belong
    // to a save still running in another wizard.
    static const QByteArray kSaveStart("\x02\x00\x06\x00", 4);
    QFileInfo target(m_path);
    const QString prefix = target.fileName() + '.';
    // An entry changed 30 seconds ago is kept, one changed 61 seconds ago is a candidate.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kLeftOverSeconds);
    const auto entries = target.absoluteDir().entryInfoList(
        { prefix + "??????" }, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString suffix = entry.fileName().mid(prefix.size());
        // The wildcard accepts any six characters, so a name such as "Brevant.dat.backup" passes
        // here as well and is left to the content check below.
        bool named = std::all_of(suffix.begin(), suffix.end(),
            [](QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
        if (!named || entry.lastModified().toUTC() >= before)
            continue;
        QFile file(entry.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray start = file.read(kSaveStart.size());
        file.close();
        // The four bytes compared are the header of the version record, type 2 and length 6, that
        // Serialize puts first; the two must change together.
        if (start.isEmpty() || start == kSaveStart)
            file.remove();
    }
}
