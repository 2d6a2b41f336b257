#include "desktop/FileDialogs.h"

#include "support/TempEnv.h"
#include "support/TestDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::FileDialogs;

// Runs the step on the modal window of that type once it is up, from inside its event loop.
template <typename Window> void WhenShown(std::function<void(Window*)> step)
{
    // On the heap and without a parent, because it has to outlive this function: it fires later,
    // inside the dialog's event loop, and disposes of itself then.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr)
            return;
        // Stopped before the step runs, since the step may open another event loop, such as the
        // overwrite prompt's, where a running timer could fire again. It is deleted later and not
        // at once because the running lambda, with its copy of step, belongs to the timer's
        // connection.
        timer->stop();
        timer->deleteLater();
        step(window);
    });
    timer->start();
}

void TypeFileName(QFileDialog* dialog, const QString& name)
{
    // This is the object name inside Qt's own file dialog. If the field isn't found, the assertion
    // leaves only this helper and the dialog stays open.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // Selecting everything makes the typed name replace the suggested one instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

class FileDialogsTest : public ::testing::Test {
protected:
    testsupport::TempEnv m_env;
};

TEST_F(FileDialogsTest, SaveAsOpensInTheWorkingFolderOnTheSuggestedName)
{
    QString suggested;
    bool saveMode = false;
    bool confirms = false;
    // Starts with a value that differs from the expected empty one, so the check on it fails if
    // the step never ran.
    QString suffix = QStringLiteral("unset");
    QString folder;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        suggested = edit ? edit->text() : QString();
        saveMode = dialog->acceptMode() == QFileDialog::AcceptSave;
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        suffix = dialog->defaultSuffix();
        folder = dialog->directory().absolutePath();
        TypeFileName(dialog, QStringLiteral("chosen.txt"));
    });
    const std::optional<QString> path = FileDialogs::GetSaveFileName(
        nullptr, QStringLiteral("EMail to register@example.com.txt"));
    EXPECT_EQ(suggested, "EMail to register@example.com.txt");
    EXPECT_TRUE(saveMode);
    EXPECT_TRUE(confirms);
    EXPECT_EQ(suffix, QString());
    EXPECT_EQ(folder, QDir(m_env.workDir()).absolutePath());
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, QDir(m_env.workDir()).absoluteFilePath("chosen.txt"));
}

TEST_F(FileDialogsTest, CancelGivesNothing)
{
    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(FileDialogs::GetSaveFileName(nullptr, QStringLiteral("x.txt")).has_value());
}

TEST_F(FileDialogsTest, AsksBeforeReplacingAFile)
{
    QFile existing(QDir(m_env.workDir()).filePath("old.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    int prompts = 0;
    // The first prompt is answered No: the dialog stays, and is then cancelled.
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        // The delayed reject below may fire after the dialog has gone, and the guarded pointer is
        // then null.
        QPointer<QFileDialog> guard(dialog);
        // Armed before the name is typed, because Return opens the prompt and doesn't come back
        // until the prompt is answered.
        WhenShown<QMessageBox>([&, guard](QMessageBox* box) {
            ++prompts;
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            // The pause lets the No click close the prompt and hand control back to the file
            // dialog, which is then still visible and can be cancelled.
            QTimer::singleShot(50, [guard] {
                if (guard && guard->isVisible())
                    guard->reject();
            });
        });
        TypeFileName(dialog, QStringLiteral("old.txt"));
    });
    EXPECT_FALSE(FileDialogs::GetSaveFileName(nullptr, QStringLiteral("old.txt")).has_value());
    EXPECT_EQ(prompts, 1);

    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            ++prompts;
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        TypeFileName(dialog, QStringLiteral("old.txt"));
    });
    const std::optional<QString> path
        = FileDialogs::GetSaveFileName(nullptr, QStringLiteral("old.txt"));
    // The counter runs on from the first half: one prompt answered No, then one answered Yes.
    EXPECT_EQ(prompts, 2);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, existing.fileName());
}

TEST_F(FileDialogsTest, StandInAnswersInPlaceOfTheDialog)
{
    QString asked;
    testsupport::SaveAsAnswer answer([&](const QString& suggested) -> std::optional<QString> {
        asked = suggested;
        return QStringLiteral("/tmp/answer.txt");
    });
    EXPECT_EQ(FileDialogs::GetSaveFileName(nullptr, QStringLiteral("name.txt")),
        std::optional<QString>(QStringLiteral("/tmp/answer.txt")));
    EXPECT_EQ(asked, "name.txt");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
