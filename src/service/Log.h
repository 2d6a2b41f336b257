#pragma once

#include <QString>

namespace service {

/// One line on standard error, with the priority prefix the journal reads. Never personal data
/// or secrets: numbers, addresses, reasons.
void LogInfo(const QString& text);
void LogWarning(const QString& text);
void LogError(const QString& text);

} // namespace service
