#pragma once
// The prompter of the running program: real message boxes, dialogs and the desktop.
#include "Prompter.h"

#include <QPointer>
#include <QWidget>

class WidgetPrompter final : public Prompter {
public:
    // Parent of the boxes shown (usually the main frame); may be left empty.
    void setParentWidget(QWidget* parent) { parent_ = parent; }

    MsgButton message(const Message& message) override;
    std::optional<QString> password(const QString& caption, const QString& label) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;
    QString openFileName(const FileRequest& request) override;
    QStringList openFileNames(const FileRequest& request) override;
    QString saveFileName(const FileRequest& request) override;
    QString existingDirectory(const FileRequest& request) override;
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override;
    std::unique_ptr<ProgressWindow> createProgress() override;
    int execDialog(QDialog& dialog) override;

    // How long an open waits for the desktop's opener to report failure.
    void setOpenerWait(int ms) { openerWaitMs_ = ms; }

private:
    QWidget* parentWidget() const;
    bool openWith(const QString& opener, const QString& file);
    int openerWaitMs_ = 5000;
    QPointer<QWidget> parent_;
};
