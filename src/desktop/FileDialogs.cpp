#include "desktop/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace platform {

namespace {
FileDialogs::StandIn g_standIn;
} // namespace

std::optional<QString> FileDialogs::GetSaveFileName(
    QWidget* parent, const QString& suggestedName, const QString& caption)
{
    if (g_standIn)
        return g_standIn(suggestedName);

    QFileDialog dialog(parent, caption.isEmpty() ? QFileDialog::tr("Save As") : caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is a negative: false keeps the overwrite question on.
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

void FileDialogs::SetStandIn(StandIn standIn)
{
    g_standIn = std::move(standIn);
}

} // namespace platform
