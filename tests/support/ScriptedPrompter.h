#pragma once
// A prompter for tests: records every prompt shown and answers from a queue that the test
// fills beforehand. A prompt with no queued answer, or of another kind than the answer at
// the head of the queue, is recorded as unexpected and answered with Cancel.
#include "Prompter.h"

#include <deque>
#include <functional>
#include <variant>

class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, Password, Input, OpenFile, OpenFiles, SaveFile, Directory, Dialog };

    struct Shown {
        Kind kind;
        QString text;    // message text, input prompt, or file dialog caption
        QString caption; // message or input caption
        MsgIcon icon = MsgIcon::None;
        int buttons = 0;
        MsgButton defaultButton = MbNone;
        bool confirmOverwrite = true; // save dialogs: the dialog asks before replacing
        QString details = QString();  // messages: what is shown on request
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Queued answers, taken in order.
    void answerMessage(MsgButton button);
    void answerPassword(std::optional<QString> text);
    void answerInput(std::optional<QString> text);
    void answerOpenFile(const QString& path);
    void answerOpenFiles(const QStringList& paths);
    void answerSaveFile(const QString& path);
    void answerDirectory(const QString& path);
    // The callback gets the dialog instead of a modal loop and returns its result code.
    void answerDialog(std::function<int(QDialog&)> script);

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList messages() const; // texts of the message boxes shown, in order
    // Every URL handed to the desktop, whether or not the open succeeded.
    const std::vector<QUrl>& openedUrls() const { return urls_; }
    // Opening a URL fails from now on (until called with false).
    void failOpenUrls(bool fail = true) { failOpenUrls_ = fail; }
    // Opening a file fails from now on, a folder does not: no application takes the file's
    // kind, while the file manager shows folders.
    void failOpenFiles(bool fail = true) { failOpenFiles_ = fail; }

    struct Started {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    // Every program started, whether or not the start succeeded. Programs are only recorded
    // unless runStarts() asks for them to be really started.
    const std::vector<Started>& started() const { return started_; }
    void failStarts(bool fail = true) { failStarts_ = fail; }
    void runStarts(bool run = true) { runStarts_ = run; }
    int progressWindows() const { return progressWindows_; }
    int progressSteps() const { return progressSteps_; }
    int progressShown() const { return progressShown_; }
    // Progress windows given a Cancel button, and the last label any window showed.
    int progressCancelable() const { return progressCancelable_; }
    QString progressLabel() const { return progressLabel_; }
    // The user presses Cancel once the progress windows have made this many steps in all.
    void cancelProgressAfter(int steps) { cancelAfterSteps_ = steps; }
    // Called at each step of a progress window, with the steps made so far (from 1): a test
    // looks at the run in the middle of it, or makes a step take long.
    void onProgressStep(std::function<void(int)> call) { onStep_ = std::move(call); }
    // Unexpected prompts and answers left unused; empty when the script ran as written.
    QStringList problems() const;
    void clear();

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

    QString lastInputInitial;    // the initial text of the last input box shown
    FileRequest lastFileRequest; // what the last file dialog was asked to show

private:
    using Value = std::variant<MsgButton, std::optional<QString>, QString, QStringList,
                               std::function<int(QDialog&)>>;
    struct Answer {
        Kind kind;
        Value value;
    };
    const Answer* take(Kind kind, const Shown& shown);

    std::deque<Answer> queue_;
    Answer current_;
    std::vector<Shown> shown_;
    std::vector<QUrl> urls_;
    std::vector<Started> started_;
    bool failOpenUrls_ = false;
    bool failOpenFiles_ = false;
    bool failStarts_ = false;
    bool runStarts_ = false;
    QStringList unexpected_;
    int progressWindows_ = 0;
    int progressSteps_ = 0;
    int progressShown_ = 0;
    int progressCancelable_ = 0;
    int cancelAfterSteps_ = -1;
    std::function<void(int)> onStep_;
    QString progressLabel_;
    friend class CountingProgress;
};
