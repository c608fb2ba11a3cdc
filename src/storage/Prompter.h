#pragma once
// The one seam between the program and everything modal: message boxes, questions, input
// boxes, file dialogs, the password prompt, the progress window, custom modal dialogs and
// handing a file or URL to the desktop. The application installs a widget implementation;
// tests install a scripted one that records every prompt and returns queued answers.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class QDialog;

enum class MsgIcon { None, Information, Warning, Error, Question };

// MbYesToAll and MbNoToAll answer a question asked about each of many things (a file to
// replace) for this one and every one after it.
enum MsgButton : int {
    MbNone = 0,
    MbOk = 1,
    MbCancel = 2,
    MbYes = 4,
    MbNo = 8,
    MbYesToAll = 16,
    MbNoToAll = 32
};

struct Message {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    int buttons = MbOk;               // an or-ed set of MsgButton
    MsgButton defaultButton = MbNone; // MbNone: the platform's default
    // What the two "all" buttons say where the question has them ("全部替换"); empty: a
    // plain "all" answer.
    QString yesToAllText = QString();
    QString noToAllText = QString();
    // More than the text can hold (every file of a long list), shown on request.
    QString details = QString();
};

struct FileRequest {
    QString caption;
    QString directory;
    QString filter;   // "Word (*.doc);;Excel (*.xls)"
    QString fileName; // proposed name (save dialogs)
    // Save dialogs: the dialog itself asks before an existing file is chosen. Off where the
    // command asks its own question, so that the user is asked once.
    bool confirmOverwrite = true;
};

// The small progress window shown during a save or load, and during a long run of copies.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void setLabel(const QString& text) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void step() = 0;
    virtual void show() = 0;
    virtual void repaint() = 0;
    // Gives the window a Cancel button. While it has one the window is modal, and canceled()
    // lets it take the user's input (now and then, not at every call) and tells whether
    // Cancel was pressed. The caller asks between two pieces of work and stops there.
    virtual void setCancelable(bool cancelable) { static_cast<void>(cancelable); }
    virtual bool canceled() { return false; }
    // For a cancelable run that may well be over before anyone could read the window: show()
    // then shows it only once the run has lasted ms, asked at canceled(). Until then nothing
    // takes input, as while the modal window is up nothing but the window does.
    virtual void setShowDelay(int ms) { static_cast<void>(ms); }
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a message box; returns the button chosen (MbCancel or MbNo when closed).
    virtual MsgButton message(const Message& message) = 0;
    // The masked password prompt; nullopt when cancelled.
    virtual std::optional<QString> password(const QString& caption, const QString& label) = 0;
    // A one-line input box; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& initial) = 0;
    // File dialogs; an empty result (or list) means cancelled.
    virtual QString openFileName(const FileRequest& request) = 0;
    virtual QStringList openFileNames(const FileRequest& request) = 0;
    virtual QString saveFileName(const FileRequest& request) = 0;
    virtual QString existingDirectory(const FileRequest& request) = 0;
    // Hands a local file or a URL to the desktop's handler; false when it could not be opened
    // (no handler, or the handler failed).
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts program with arguments in workingDirectory, detached from this process so that
    // it outlives it; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) = 0;
    virtual std::unique_ptr<ProgressWindow> createProgress() = 0;
    // Runs a custom dialog modally and returns its result code.
    virtual int execDialog(QDialog& dialog) = 0;
};

// Shows nothing and answers every question with Cancel (or No, or OK where that is the only
// button); its progress windows are invisible. Tools derive from it to answer what they can.
class SilentPrompter : public Prompter {
public:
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
};

// The prompter in force: the installed one, or a silent one that cancels every question.
Prompter& prompter();
// Installs p (not owned); nullptr goes back to the silent prompter.
void setPrompter(Prompter* p);

// Convenience for the common message shapes.
MsgButton showMessage(const QString& text, const QString& caption, MsgIcon icon = MsgIcon::None,
                      int buttons = MbOk, MsgButton defaultButton = MbNone);
