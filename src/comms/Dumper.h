#pragma once

#include <cstddef>
#include <cstdint>

class Displayer;

/// Writes blocks of bytes to a displayer as a hex dump, ten bytes a line, each line followed by
/// the bytes as characters.
class Dumper {
public:
    explicit Dumper(Displayer* displayer = nullptr);
    virtual ~Dumper();
    Dumper(const Dumper&) = delete;
    Dumper& operator=(const Dumper&) = delete;

    /// A null label writes no header; nothing is written without a displayer.
    virtual void Dump(
        const char* label, const std::uint8_t* bytes, std::size_t count, std::int64_t seconds);
    void Dump(const char* label, const char* bytes, std::size_t count, std::int64_t seconds)
    {
        Dump(label, reinterpret_cast<const std::uint8_t*>(bytes), count, seconds);
    }
    /// The displayer is not owned.
    virtual void SetDisplayer(Displayer* displayer);
    Displayer* GetDisplayer() const { return m_displayer; }

private:
    Displayer* m_displayer = nullptr;
};
