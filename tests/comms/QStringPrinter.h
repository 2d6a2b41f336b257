#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for comparisons of QString.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
