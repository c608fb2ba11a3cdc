#pragma once
// What the two bulk dialogs share: the run over many files with its progress window, copies
// that keep the windows painted, the selection commands of their lists and the folder they
// start in.
#include "DocFiles.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;

// The folder the bulk dialogs start in, AppPath + "导出文档", made when it is missing.
QString BulkStartFolder();

// The folders the batch import and the exports were last run in, kept in the settings file so
// that the next dialog starts there.
enum class BulkFolder { Import, Export };
// The folder last used for which, when it is still there; otherwise BulkStartFolder().
QString LastBulkFolder(BulkFolder which);
void RememberBulkFolder(BulkFolder which, const QString& folder);

// The one message that ends a run over many files: what was done, then each file left out,
// under its reason, and first of all what stopped the run when something did.
class BulkSummary {
public:
    // skippedHeader: the line above the files left out, with %1 for their number
    // ("有 %1 个文件没有导出：").
    explicit BulkSummary(QString skippedHeader) : skippedHeader_(std::move(skippedHeader)) {}
    // What was done ("已导出 3 个文档。"), said first.
    void done(const QString& text) { done_ = text; }
    // A file left out, with why; files of the same reason are listed together, the reasons
    // in the order they first came.
    void skip(const QString& reason, const QString& file);
    // The run stopped here: said first, and the message is an error.
    void stop(const QString& why) { stopped_ = why; }
    qsizetype skipped() const { return skipped_; }
    // The message: information when every file was done, a warning when some were left out.
    // Each reason names its first files; the details list every one.
    Message message(const QString& caption) const;
    void show(const QString& caption) const;

private:
    struct Reason {
        QString why;
        QStringList files;
    };
    QString done_;
    QString skippedHeader_;
    QString stopped_;
    std::vector<Reason> reasons_;
    qsizetype skipped_ = 0;
};

// The progress of a run over many files. More than a few files get the progress window with
// the file count and a Cancel button; fewer get none.
class BulkProgress {
public:
    // verb: what is done to each file ("正在导入文档").
    BulkProgress(int total, const QString& verb);
    // Before file i (from 0): false when the user pressed Cancel while the files before it
    // were done, so the run stops after the current file and keeps what it did.
    bool next(int i);
    // Runs first once before the run first lets the windows take events (its window shows
    // and takes input only once the run has lasted a while; a run of a few files never lets
    // them), or never. What is queued meanwhile waits for the end of the run.
    void beforeEvents(std::function<void()> first) { beforeEvents_ = std::move(first); }

private:
    QString label(int i) const; // "<verb> <i + 1> / <total>"
    std::unique_ptr<ProgressWindow> window_;
    QString verb_;    // with the blank after it
    QString ofTotal_; // " / <total>"
    QElapsedTimer since_;
    std::function<void()> beforeEvents_;
};

// Copies as CopyDocumentFileUpTo does, with no limit. A large file is copied on a worker
// thread while this thread goes on painting the windows (input waits until the copy is
// done), so that the program does not look hung.
CopyResult CopyFileKeepingPainted(const QString& source, const QString& dest, CopyMode mode,
                                  QString* why = nullptr, SourceLinks links = SourceLinks::Refuse);

// The hint above a bulk dialog's multi-selection list ("按Ctrl  或 Shift 键选择多项").
QLabel* NewSelectionHint(QWidget* parent);

// A bulk dialog's selection commands for its list, as three radio buttons in the group box
// d.rg: d.rbAll, d.rbAllNo and d.rbFan. Each runs its command (d.rbAllClick() and so on) when
// its button becomes the checked one, not when it is pressed again while checked.
template <class Dialog> void AddSelectionRadios(Dialog& d) {
    d.rg = new QGroupBox(&d);
    d.rg->setObjectName(QStringLiteral("rg"));
    const auto add = [&](QRadioButton*& button, const char* name, const char* text,
                         void (Dialog::*command)()) {
        button = new QRadioButton(QCoreApplication::translate("TBulkSelection", text), d.rg);
        button->setObjectName(QLatin1String(name));
        QObject::connect(button, &QRadioButton::toggled, &d, [&d, command](bool on) {
            if (on)
                (d.*command)();
        });
    };
    add(d.rbAll, "rbAll", QT_TRANSLATE_NOOP("TBulkSelection", "全部选中"), &Dialog::rbAllClick);
    add(d.rbAllNo, "rbAllNo", QT_TRANSLATE_NOOP("TBulkSelection", "全部不选"),
        &Dialog::rbAllNoClick);
    add(d.rbFan, "rbFan", QT_TRANSLATE_NOOP("TBulkSelection", "反选"), &Dialog::rbFanClick);
    auto* radios = new QHBoxLayout(d.rg);
    radios->setContentsMargins(6, 2, 6, 2);
    radios->addWidget(d.rbAll);
    radios->addWidget(d.rbAllNo);
    radios->addWidget(d.rbFan);
}

// The selection commands of a multi-selection list: every entry, none, each one inverted.
void SelectAllEntries(QListWidget* list);
void SelectNoEntries(QListWidget* list);
void InvertEntrySelection(QListWidget* list);
