#include "WidgetPrompter.h"

#include "FocusReturn.h"
#include "Progress.h"
#include "pwd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>

namespace {

// What a title bar takes besides its caption: the window's icon and its three buttons, with
// room to spare for a larger title font.
constexpr int kTitleBarRoom = 160;

QMessageBox::Icon boxIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QWidget* WidgetPrompter::parentWidget() const {
    if (parent_)
        return parent_;
    return QApplication::activeWindow();
}

MsgButton WidgetPrompter::message(const Message& m) {
    const FocusReturn keys;
    QMessageBox box(boxIcon(m.icon), m.caption, m.text, QMessageBox::NoButton, parentWidget());
    // A path or an address in a message can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!m.details.isEmpty())
        box.setDetailedText(m.details);
    // The window manager's title bar holds its icon and buttons beside the caption: a short
    // message still makes the box wide enough for the whole caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont title = box.font();
        title.setBold(true);
        const int room = QFontMetrics(title).horizontalAdvance(m.caption) + kTitleBarRoom;
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Every button has its letter: pressed alone (or with Alt) it answers, as the desktop's
    // own questions do. The letters differ within one box.
    const struct {
        MsgButton ours;
        QMessageBox::StandardButton qt;
        const char* text;
        QString given;
    } kinds[] = {
        {MbOk, QMessageBox::Ok, QT_TRANSLATE_NOOP("WidgetPrompter", "确定(&O)"), {}},
        {MbYes, QMessageBox::Yes, QT_TRANSLATE_NOOP("WidgetPrompter", "是(&Y)"), {}},
        {MbYesToAll, QMessageBox::YesToAll, QT_TRANSLATE_NOOP("WidgetPrompter", "全部是(&A)"),
         m.yesToAllText},
        {MbNo, QMessageBox::No, QT_TRANSLATE_NOOP("WidgetPrompter", "否(&N)"), {}},
        {MbNoToAll, QMessageBox::NoToAll, QT_TRANSLATE_NOOP("WidgetPrompter", "全部否(&L)"),
         m.noToAllText},
        {MbCancel, QMessageBox::Cancel, QT_TRANSLATE_NOOP("WidgetPrompter", "取消(&C)"), {}}};
    for (const auto& k : kinds)
        if (m.buttons & k.ours) {
            QAbstractButton* b = box.addButton(k.qt);
            b->setText(k.given.isEmpty() ? QCoreApplication::translate("WidgetPrompter", k.text)
                                         : k.given);
            if (m.defaultButton == k.ours)
                box.setDefaultButton(static_cast<QPushButton*>(b));
        }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return MbOk;
    case QMessageBox::Yes:
        return MbYes;
    case QMessageBox::YesToAll:
        return MbYesToAll;
    case QMessageBox::No:
        return MbNo;
    case QMessageBox::NoToAll:
        return MbNoToAll;
    default:
        return (m.buttons & MbCancel) || !(m.buttons & MbNo) ? MbCancel : MbNo;
    }
}

std::optional<QString> WidgetPrompter::password(const QString& caption, const QString& label) {
    const FocusReturn keys;
    TFrmPwd frm(parentWidget());
    frm.setWindowTitle(caption);
    frm.Label1->setText(label);
    if (frm.exec() != QDialog::Accepted)
        return std::nullopt;
    return frm.LabeledEdit1->text();
}

std::optional<QString> WidgetPrompter::inputText(const QString& caption, const QString& prompt,
                                                 const QString& initial) {
    const FocusReturn keys;
    QInputDialog box(parentWidget());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(initial);
    // The buttons speak the program's language even where Qt's translation is missing.
    box.setOkButtonText(QCoreApplication::translate("WidgetPrompter", "确定"));
    box.setCancelButtonText(QCoreApplication::translate("WidgetPrompter", "取消"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

namespace {

// Runs a file dialog; the chosen paths, none when cancelled. The program's own dialog (where
// the desktop has none) is made wide enough, and its detail columns as wide as what they
// show, so that sizes and dates are not cut.
QStringList runFileDialog(QFileDialog& dialog) {
    const FocusReturn keys;
    dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 480));
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

QString WidgetPrompter::openFileName(const FileRequest& r) {
    QFileDialog dialog(parentWidget(), r.caption, r.directory, r.filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog).value(0);
}

QStringList WidgetPrompter::openFileNames(const FileRequest& r) {
    QFileDialog dialog(parentWidget(), r.caption, r.directory, r.filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return runFileDialog(dialog);
}

QString WidgetPrompter::saveFileName(const FileRequest& r) {
    QFileDialog dialog(parentWidget(), r.caption, r.directory, r.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    return runFileDialog(dialog).value(0);
}

QString WidgetPrompter::existingDirectory(const FileRequest& r) {
    QFileDialog dialog(parentWidget(), r.caption, r.directory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return runFileDialog(dialog).value(0);
}

bool WidgetPrompter::openUrl(const QUrl& url) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener starts whatever the file's type (or the address's kind: a web
    // page, a new mail) is associated with. It fails when there is no such application,
    // which only its exit status tells; the desktop services report success as soon as the
    // opener has started.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return openWith(opener,
                        url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
#endif
    return QDesktopServices::openUrl(url);
}

bool WidgetPrompter::openWith(const QString& opener, const QString& file) {
    auto* process = new QProcess(qApp);
    process->setProgram(opener);
    process->setArguments({file});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart)
                             process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted())
        return false;
    // Most openers hand the file over and end at once. One that is still running after a
    // while waits for the application it started, which therefore runs.
    if (!process->waitForFinished(openerWaitMs_))
        return true;
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

bool WidgetPrompter::startDetached(const QString& program, const QStringList& arguments,
                                   const QString& workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
}

std::unique_ptr<ProgressWindow> WidgetPrompter::createProgress() {
    return std::make_unique<WidgetProgress>();
}

int WidgetPrompter::execDialog(QDialog& dialog) {
    const FocusReturn keys;
    return dialog.exec();
}
