/*
 * Looks a key up in two layers, the user's profile and then the values built into the program, and
 * returns ANSI text from either. The edition also comes from a built-in resource, but through a
 * service that can be replaced.
 */
#include "platform/VendorSettings.h"

#include "platform/Ansi.h"
#include "platform/Profile.h"

#include <QFile>
#include <QSettings>

namespace platform {

namespace {

const QSettings& EditionValues()
{
    static const QSettings values(QStringLiteral(":/vendor.ini"), QSettings::IniFormat);
    return values;
}

QString Key(std::string_view key)
{
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

} // namespace

std::string VendorSettings::Read(std::string_view key, std::string_view fallback)
{
    // Contains decides, not the text that is read: once the profile has the key, the built-in
    // value is not consulted.
    if (Profile::Contains(key))
        return Profile::ReadString(key, fallback);
    const QVariant value = EditionValues().value(Key(key));
    if (!value.isValid())
        return std::string(fallback);
    // A value with a comma reads back as a list; the vendor meant the whole text.
    if (value.metaType().id() == QMetaType::QStringList)
        return ToAnsi(value.toStringList().join(QStringLiteral(", ")));
    return ToAnsi(value.toString());
}

bool VendorSettings::Contains(std::string_view key)
{
    return Profile::Contains(key) || EditionValues().contains(Key(key));
}

EditionService& EditionService::Real()
{
    class Built final : public EditionService {
    public:
        Edition Current() override
        {
            QFile file(QStringLiteral(":/EDITION"));
            // Only "US", with surrounding white space ignored, selects this edition; other text or
            // a file that cannot be opened means International.
            if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "US")
                return Edition::UnitedStates;
            return Edition::International;
        }
    };
    static Built built;
    return built;
}

Edition CurrentEdition()
{
    return Service<EditionService>::Get().Current();
}

} // namespace platform
