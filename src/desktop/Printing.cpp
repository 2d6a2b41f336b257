/*
 * Loads the printing module on first use and, if that fails, answers with an object that makes no
 * jobs, declines the dialog and gives the reason.
 */
#include "desktop/Printing.h"

#include "platform/Modules.h"

#include <string>

namespace platform {

namespace {

class Missing final : public Printing {
public:
    std::unique_ptr<Job> NewJob(const QString&) override { return nullptr; }
    bool AskPerson(QPrinter&, QWidget*) override { return false; }
    QString Problem() const override { return m_why; }
    QString m_why;
};

} // namespace

Printing& Printing::Real()
{
    static Printing* loaded = nullptr;
    static Missing missing;
    // Only success is remembered: after a failure the next call tries again and renews the reason.
    if (loaded == nullptr) {
        std::string why;
        loaded = Modules::Load<Printing>("brevant-print", "brevant_printing", why);
        missing.m_why = QStringLiteral("The printing module could not be loaded: %1")
                            .arg(QString::fromStdString(why));
    }
    return loaded != nullptr ? *loaded : missing;
}

} // namespace platform
