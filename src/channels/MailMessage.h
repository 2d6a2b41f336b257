#pragma once

#include <QByteArray>

#include <chrono>
#include <string>

/// One outgoing message; every text is in the ANSI code page.
struct MailMessage {
    std::string originatorName;
    std::string recipientName;
    std::string recipientAddress;
    std::string subject;
    /// Lines end in a single line feed.
    std::string body;

    /// The message as a mail program reads it: RFC 5322 headers, folded and with encoded words
    /// where the text needs them, an empty line, the body. An empty sender leaves out "From".
    QByteArray Compose(
        const QByteArray& senderAddress, std::chrono::system_clock::time_point date) const;
};
