#pragma once
// The batch import dialog: the user picks a folder, selects any number of the Word and Excel
// files in it and presses "增加"; each file becomes a new document of the open library, in
// the order of the list.
//
// The dialog picks the files, runs through them and reports; the library window does the
// import of each file, through the small interface below, so that the dialog needs nothing
// of the window but that.
#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TFolderChooser;
class QComboBox;
class QTreeView;

// What the batch import adds documents to.
class TBatchTarget {
public:
    enum class Outcome {
        Imported,
        Refused, // the file's name cannot be a document name; nothing was changed
        TooLong, // the document's file name would be too long; nothing was changed
        Failed,  // the copy failed; nothing was added
        Stopped, // nothing more can be imported, and the user has been told why
    };
    virtual ~TBatchTarget() = default;
    // Fixes where the new documents go; false when there is no such place (nothing selected).
    virtual bool BeginImport() = 0;
    // Before the first file: the files of paths to leave out, because the library holds
    // their content already and the user chose to skip them (asked once for the run);
    // nullopt when the user cancelled the search, and nothing is imported.
    virtual std::optional<QSet<QString>> DuplicatesToSkip(const QStringList& paths) {
        Q_UNUSED(paths);
        return QSet<QString>();
    }
    // Before the first file: the files ImportFile will be called with, in that order (the
    // run may stop before the last). The target may begin on them ahead.
    virtual void Expect(const QStringList& paths) { Q_UNUSED(paths); }
    // Imports one file as a new document at that place. On failure why tells the reason.
    virtual Outcome ImportFile(const QString& path, QString* why) = 0;
    // After the last file (imported or not): shows what was imported.
    virtual void EndImport() {}
};

class TBatchFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBatchFrm(TBatchTarget& target, QWidget* parent = nullptr);

    // The folder whose files the list shows.
    QString Directory() const;
    void SetDirectory(const QString& path);

    TFolderChooser* Chooser = nullptr;
    QComboBox* dcb = nullptr;
    QTreeView* dlb = nullptr;
    QLabel* lblSay = nullptr;
    QListWidget* flb = nullptr;
    QGroupBox* rg = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbAllNo = nullptr;
    QRadioButton* rbFan = nullptr;
    QPushButton* bbtnBatch = nullptr;
    QPushButton* BitBtn1 = nullptr;

public slots:
    void rbAllClick();
    void rbAllNoClick();
    void rbFanClick();
    void flbDblClick();
    void bbtnBatchClick();

private:
    void FormCreate();
    void fillFileList(const QString& folder);

    TBatchTarget& target_;
    QString listed_; // the folder the list was filled from
};
