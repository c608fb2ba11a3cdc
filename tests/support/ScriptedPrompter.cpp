/*
 * Answers each prompt from a queue of typed answers: the answer methods append to it, and each
 * prompt method records what it would show and asks take for the head answer, returning an empty
 * or cancelling result when there is none of its kind. URL opens and program starts are recorded,
 * with switches deciding their result. Progress windows write their counts straight into the
 * prompter, so counts and the cancel threshold span every window made since the last clear.
 */
#include "ScriptedPrompter.h"

#include <QFileInfo>
#include <QProcess>

namespace {

const char* kindName(ScriptedPrompter::Kind k) {
    switch (k) {
    case ScriptedPrompter::Kind::Message:
        return "message";
    case ScriptedPrompter::Kind::Password:
        return "password";
    case ScriptedPrompter::Kind::Input:
        return "input";
    case ScriptedPrompter::Kind::OpenFile:
        return "open file";
    case ScriptedPrompter::Kind::OpenFiles:
        return "open files";
    case ScriptedPrompter::Kind::SaveFile:
        return "save file";
    case ScriptedPrompter::Kind::Directory:
        return "directory";
    case ScriptedPrompter::Kind::Dialog:
        return "dialog";
    }
    return "?";
}

} // namespace

// Holds only a reference to its prompter, which must outlive it; setMaximum and repaint are
// ignored, so nothing here depends on a window's range.
class CountingProgress final : public ProgressWindow {
public:
    explicit CountingProgress(ScriptedPrompter& owner) : owner_(owner) {}
    void setLabel(const QString& text) override { owner_.progressLabel_ = text; }
    void setMaximum(int) override {}
    void step() override {
        ++owner_.progressSteps_;
        if (owner_.onStep_)
            owner_.onStep_(owner_.progressSteps_);
    }
    void show() override { ++owner_.progressShown_; }
    void repaint() override {}
    void setCancelable(bool cancelable) override {
        if (cancelable)
            ++owner_.progressCancelable_;
    }
    // With the threshold at -1 this never cancels. With cancelProgressAfter(3) it reports false
    // after two steps and true from the third step on, counted over all windows together.
    bool canceled() override {
        return owner_.cancelAfterSteps_ >= 0 && owner_.progressSteps_ >= owner_.cancelAfterSteps_;
    }

private:
    ScriptedPrompter& owner_;
};

ScriptedPrompter::ScriptedPrompter() {
    setPrompter(this);
}

// Uninstalls itself only while it is still the installed prompter, so a prompter installed later
// is left in place.
ScriptedPrompter::~ScriptedPrompter() {
    if (&prompter() == this)
        setPrompter(nullptr);
}

void ScriptedPrompter::answerMessage(MsgButton b) {
    queue_.push_back({Kind::Message, b});
}
// Password and input answers hold an optional text, while file answers hold a plain QString; the
// prompt methods read the value with std::get of the matching type, so each kind must keep the
// alternative its answer method stores.
void ScriptedPrompter::answerPassword(std::optional<QString> t) {
    queue_.push_back({Kind::Password, std::move(t)});
}
void ScriptedPrompter::answerInput(std::optional<QString> t) {
    queue_.push_back({Kind::Input, std::move(t)});
}
void ScriptedPrompter::answerOpenFile(const QString& p) {
    queue_.push_back({Kind::OpenFile, p});
}
void ScriptedPrompter::answerOpenFiles(const QStringList& p) {
    queue_.push_back({Kind::OpenFiles, p});
}
void ScriptedPrompter::answerSaveFile(const QString& p) {
    queue_.push_back({Kind::SaveFile, p});
}
void ScriptedPrompter::answerDirectory(const QString& p) {
    queue_.push_back({Kind::Directory, p});
}
void ScriptedPrompter::answerDialog(std::function<int(QDialog&)> s) {
    queue_.push_back({Kind::Dialog, std::move(s)});
}

QStringList ScriptedPrompter::messages() const {
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == Kind::Message)
            out << s.text;
    return out;
}

QStringList ScriptedPrompter::problems() const {
    QStringList out = unexpected_;
    for (const Answer& a : queue_)
        out << QStringLiteral("unused %1 answer").arg(QLatin1String(kindName(a.kind)));
    return out;
}

// Resets what was recorded and queued, and the cancel threshold. It keeps the failure and run
// switches, the step callback, lastInputInitial and lastFileRequest.
void ScriptedPrompter::clear() {
    queue_.clear();
    shown_.clear();
    urls_.clear();
    started_.clear();
    unexpected_.clear();
    progressWindows_ = progressSteps_ = progressShown_ = progressCancelable_ = 0;
    cancelAfterSteps_ = -1;
    progressLabel_.clear();
}

// The prompt is recorded before the check, so shown() lists unexpected prompts too. Only the head
// is compared: a head of another kind stays queued and ends up in problems() unless a later prompt
// takes it. The taken answer lives in current_, so the returned pointer holds only until the next
// take.
const ScriptedPrompter::Answer* ScriptedPrompter::take(Kind kind, const Shown& shown) {
    shown_.push_back(shown);
    if (queue_.empty() || queue_.front().kind != kind) {
        unexpected_ << QStringLiteral("unexpected %1: \"%2\" (%3)")
                           .arg(QLatin1String(kindName(kind)), shown.text, shown.caption);
        return nullptr;
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    return &current_;
}

MsgButton ScriptedPrompter::message(const Message& m) {
    Shown shown{Kind::Message, m.text, m.caption, m.icon, m.buttons, m.defaultButton};
    shown.details = m.details;
    const Answer* a = take(Kind::Message, shown);
    return a ? std::get<MsgButton>(a->value) : MbCancel;
}

std::optional<QString> ScriptedPrompter::password(const QString& caption, const QString& label) {
    const Answer* a = take(Kind::Password, {Kind::Password, label, caption});
    return a ? std::get<std::optional<QString>>(a->value) : std::nullopt;
}

std::optional<QString> ScriptedPrompter::inputText(const QString& caption, const QString& prompt,
                                                   const QString& initial) {
    lastInputInitial = initial;
    const Answer* a = take(Kind::Input, {Kind::Input, prompt, caption});
    return a ? std::get<std::optional<QString>>(a->value) : std::nullopt;
}

QString ScriptedPrompter::openFileName(const FileRequest& r) {
    lastFileRequest = r;
    const Answer* a = take(Kind::OpenFile, {Kind::OpenFile, r.caption, r.directory});
    return a ? std::get<QString>(a->value) : QString();
}

QStringList ScriptedPrompter::openFileNames(const FileRequest& r) {
    lastFileRequest = r;
    const Answer* a = take(Kind::OpenFiles, {Kind::OpenFiles, r.caption, r.directory});
    return a ? std::get<QStringList>(a->value) : QStringList();
}

QString ScriptedPrompter::saveFileName(const FileRequest& r) {
    lastFileRequest = r;
    Shown shown{Kind::SaveFile, r.caption, r.directory};
    shown.confirmOverwrite = r.confirmOverwrite;
    const Answer* a = take(Kind::SaveFile, shown);
    return a ? std::get<QString>(a->value) : QString();
}

QString ScriptedPrompter::existingDirectory(const FileRequest& r) {
    lastFileRequest = r;
    const Answer* a = take(Kind::Directory, {Kind::Directory, r.caption, r.directory});
    return a ? std::get<QString>(a->value) : QString();
}

bool ScriptedPrompter::openUrl(const QUrl& url) {
    urls_.push_back(url);
    // A folder is recognised only as a local URL to an existing directory, so with failOpenFiles
    // set a web address fails like a file; failOpenUrls then decides for what is left.
    if (failOpenFiles_ && !(url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()))
        return false;
    return !failOpenUrls_;
}

bool ScriptedPrompter::startDetached(const QString& program, const QStringList& arguments,
                                     const QString& workingDirectory) {
    // Recorded first, so started() lists failed starts too. failStarts wins over runStarts, and
    // without runStarts success is reported and nothing runs.
    started_.push_back({program, arguments, workingDirectory});
    if (failStarts_)
        return false;
    return !runStarts_ || QProcess::startDetached(program, arguments, workingDirectory);
}

std::unique_ptr<ProgressWindow> ScriptedPrompter::createProgress() {
    ++progressWindows_;
    return std::make_unique<CountingProgress>(*this);
}

int ScriptedPrompter::execDialog(QDialog& dialog) {
    const Answer* a = take(Kind::Dialog, {Kind::Dialog, {}, {}});
    if (!a)
        return 0;
    // The script is copied out of current_ before it runs, so a script that opens another dialog,
    // and with it another take, does not replace the function being called.
    auto script = std::get<std::function<int(QDialog&)>>(a->value);
    return script(dialog);
}
