#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The program's settings, kept per user. Keys are "Section/Key"; text is in the ANSI code page.
class Profile {
public:
    /// The stored text, or the fallback when the key is absent.
    static std::string ReadString(std::string_view key, std::string_view fallback = {});
    [[nodiscard]] static bool WriteString(std::string_view key, std::string_view value);

    /// The stored number, or the fallback when the key is absent or its text is not a number.
    [[nodiscard]] static int ReadInt(std::string_view key, int fallback);
    [[nodiscard]] static bool WriteInt(std::string_view key, int value);

    /// The stored bytes, or nothing when the key is absent or holds neither bytes nor text.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> ReadBinary(std::string_view key);
    [[nodiscard]] static bool WriteBinary(
        std::string_view key, const std::vector<std::uint8_t>& bytes);
    /// As ReadBinary, but from the file as it is now. Within one process the settings layer
    /// serves its cached copy while the file's size and time look unchanged, which misses
    /// another process's write of the same size within the file system's time resolution.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> ReadBinaryFresh(
        std::string_view key);

    [[nodiscard]] static bool Contains(std::string_view key);
    /// Removes the key, or every key under it when it names a section.
    static void Remove(std::string_view key);

    /// The settings file of the current user.
    static QString FilePath();
};

} // namespace platform
