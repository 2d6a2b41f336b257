/*
 * Builds the whole wizard in memory and returns it unshown, with the caller as sole owner; a
 * QApplication must exist before the call, since Qt widgets cannot be created without one.
 */
#pragma once

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>

#include <memory>

namespace baseline {

/// Six pages of the fields a registration asks for, as plain Qt widgets: line edits, combo
/// boxes and radio buttons, in a 640 x 460 QWizard.
inline std::unique_ptr<QWizard> SixPageWizard()
{
    auto wizard = std::make_unique<QWizard>();
    wizard->setWindowTitle(QStringLiteral("Ledgerline 5.5 Registration"));
    // The bound is repeated as text in the page title, so the two must change together: p = 0
    // gives "Step 1 of 6", p = 5 gives "Step 6 of 6".
    for (int p = 0; p < 6; ++p) {
        auto* page = new QWizardPage;
        page->setTitle(QStringLiteral("Step %1 of 6").arg(p + 1));
        auto* form = new QFormLayout;
        for (const char* label : { "First name", "Last name", "Address", "Town", "Postcode" })
            form->addRow(QString::fromLatin1(label), new QLineEdit);
        auto* country = new QComboBox;
        country->addItems({ QStringLiteral("United Kingdom"), QStringLiteral("France"),
            QStringLiteral("Germany"), QStringLiteral("Italy"), QStringLiteral("Spain") });
        form->addRow(QStringLiteral("Country"), country);
        auto* month = new QComboBox;
        month->addItems({ QStringLiteral("January"), QStringLiteral("February"),
            QStringLiteral("March"), QStringLiteral("April") });
        form->addRow(QStringLiteral("Month"), month);
        // The buttons have no parent until setLayout makes them children of the page; sharing that
        // parent makes them exclusive, so each page keeps its own single choice.
        auto* choices = new QVBoxLayout;
        for (const char* label : { "Home", "Office", "School" })
            choices->addWidget(new QRadioButton(QString::fromLatin1(label)));
        form->addRow(QStringLiteral("Used at"), choices);
        page->setLayout(form);
        // The wizard takes ownership of the page here, and with it the layouts and fields, so
        // nothing needs deleting by hand.
        wizard->addPage(page);
    }
    wizard->resize(640, 460);
    return wizard;
}

} // namespace baseline
