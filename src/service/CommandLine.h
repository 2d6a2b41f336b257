#pragma once

#include "service/ServiceConfig.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace service {

/// What the command line asks for.
struct Invocation {
    enum class Command { Serve, Export, Stats, Help, Version } command = Command::Serve;
    ServiceConfig config;
    QString format;
    QString since;
    QString product;
};

/// Reads the configuration file (--config, else the system's one when it exists), then the
/// options over it. Nothing, with the reason, when something is wrong.
[[nodiscard]] std::optional<Invocation> ParseCommandLine(
    const QStringList& arguments, QString& error);

const char* Usage();

} // namespace service
