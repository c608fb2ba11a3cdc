#include "WidgetPrompter.h"

#include "Progress.h"
#include "pwd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace {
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
    QMessageBox box(boxIcon(m.icon), m.caption, m.text, QMessageBox::NoButton, parentWidget());
    const struct {
        MsgButton ours;
        QMessageBox::StandardButton qt;
        const char* text;
    } kinds[] = {{MbOk, QMessageBox::Ok, QT_TRANSLATE_NOOP("WidgetPrompter", "确定")},
                 {MbYes, QMessageBox::Yes, QT_TRANSLATE_NOOP("WidgetPrompter", "是")},
                 {MbNo, QMessageBox::No, QT_TRANSLATE_NOOP("WidgetPrompter", "否")},
                 {MbCancel, QMessageBox::Cancel, QT_TRANSLATE_NOOP("WidgetPrompter", "取消")}};
    for (const auto& k : kinds)
        if (m.buttons & k.ours) {
            QAbstractButton* b = box.addButton(k.qt);
            b->setText(QCoreApplication::translate("WidgetPrompter", k.text));
            if (m.defaultButton == k.ours)
                box.setDefaultButton(static_cast<QPushButton*>(b));
        }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return MbOk;
    case QMessageBox::Yes:
        return MbYes;
    case QMessageBox::No:
        return MbNo;
    default:
        return (m.buttons & MbCancel) || !(m.buttons & MbNo) ? MbCancel : MbNo;
    }
}

std::optional<QString> WidgetPrompter::password(const QString& caption, const QString& label) {
    TFrmPwd frm(parentWidget());
    frm.setWindowTitle(caption);
    frm.Label1->setText(label);
    if (frm.exec() != QDialog::Accepted)
        return std::nullopt;
    return frm.LabeledEdit1->text();
}

std::optional<QString> WidgetPrompter::inputText(const QString& caption, const QString& prompt,
                                                 const QString& initial) {
    bool ok = false;
    QString text =
        QInputDialog::getText(parentWidget(), caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetPrompter::openFileName(const FileRequest& r) {
    return QFileDialog::getOpenFileName(parentWidget(), r.caption, r.directory, r.filter);
}

QStringList WidgetPrompter::openFileNames(const FileRequest& r) {
    return QFileDialog::getOpenFileNames(parentWidget(), r.caption, r.directory, r.filter);
}

QString WidgetPrompter::saveFileName(const FileRequest& r) {
    const QString start = r.fileName.isEmpty() ? r.directory : r.directory + r.fileName;
    return QFileDialog::getSaveFileName(parentWidget(), r.caption, start, r.filter);
}

QString WidgetPrompter::existingDirectory(const FileRequest& r) {
    return QFileDialog::getExistingDirectory(parentWidget(), r.caption, r.directory);
}

bool WidgetPrompter::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool WidgetPrompter::startDetached(const QString& program, const QStringList& arguments,
                                   const QString& workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
}

std::unique_ptr<ProgressWindow> WidgetPrompter::createProgress() {
    return std::make_unique<WidgetProgress>();
}

int WidgetPrompter::execDialog(QDialog& dialog) {
    return dialog.exec();
}
