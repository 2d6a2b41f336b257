#include "desktop/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace platform {

namespace {

class PersonsFileDialogs final : public FileDialogs {
public:
    std::optional<QString> AskSaveFileName(
        QWidget* parent, const QString& suggestedName, const QString& caption) override;
};

std::optional<QString> PersonsFileDialogs::AskSaveFileName(
    QWidget* parent, const QString& suggestedName, const QString& caption)
{
    QFileDialog dialog(parent, caption.isEmpty() ? QFileDialog::tr("Save As") : caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDirectory(QDir::currentPath());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return QFileInfo(chosen.first()).absoluteFilePath();
}

} // namespace

FileDialogs& FileDialogs::Real()
{
    static PersonsFileDialogs dialogs;
    return dialogs;
}

} // namespace platform
