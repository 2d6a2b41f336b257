#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The program's own resources: the Qt resource system, holding a common set and the set of
/// the edition being built (":/TEXT/PAGES", ":/STRING/803", ":/BITMAP/WELC", ":/ICON/2014",
/// ":/DIALOG/2011", ":/PROGRAM/SCHEDULER").
class Resources {
public:
    /// The bytes of a text resource, in place: the view stays valid for the life of the program.
    [[nodiscard]] static std::optional<std::string_view> Text(std::string_view name);

    /// A string resource by number, in the ANSI code page.
    [[nodiscard]] static std::optional<std::string> String(int number);

    [[nodiscard]] static std::optional<QByteArray> Bitmap(std::string_view name);
    [[nodiscard]] static std::optional<QByteArray> Icon(int number);
    /// The path of a dialog template (a Qt Designer form); empty when there is none.
    static QString DialogTemplate(int number);
    [[nodiscard]] static std::optional<QByteArray> Program(std::string_view name);

    static QString Path(std::string_view kind, std::string_view name);

    /// Gives back to the system the pages of the resources read in place so far, once what
    /// they hold is decoded. Nothing is lost: what is read again is paged in again from the
    /// program file.
    static void ReleaseReadPages();

private:
    [[nodiscard]] static std::optional<QByteArray> Bytes(
        std::string_view kind, std::string_view name);
};

} // namespace platform
