// The wizard a vendor would otherwise build: a QWizard of six pages of ordinary widgets (line
// edits, combo boxes and radio buttons).
#include "QWizardBaseline.h"

#include <QApplication>
#include <QWizard>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::unique_ptr<QWizard> wizard = baseline::SixPageWizard();
    wizard->show();
    return app.exec();
}
