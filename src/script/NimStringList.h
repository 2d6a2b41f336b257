#pragma once

#include <string>
#include <string_view>
#include <vector>

class NimStrStream;

/// A named list of texts made by LIST: the choices of popups and combo boxes. Items are kept
/// exactly as written, marks included ("->", "--", "-|").
class NimStringList {
public:
    NimStringList() = default;
    /// Reads the name and the items from the script, the stream standing after LIST.
    explicit NimStringList(NimStrStream& in);

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    const std::string& At(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
    const std::vector<std::string>& Items() const { return m_items; }
    void Append(std::string item) { m_items.push_back(std::move(item)); }

private:
    std::string m_name;
    std::vector<std::string> m_items;
};
