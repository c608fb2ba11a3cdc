#pragma once
// The export-all dialog: lists every document below a record list (folders are descended
// into, so the list is flat), and copies the selected ones out of the library's document
// folder into a folder the user picks, each under its plain name. It changes no record.
#include "BulkRun.h"
#include "DocFiles.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

class CopyAhead;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeView;
class TFolderChooser;

class TExpAllFrm : public QDialog {
    Q_OBJECT
public:
    // Copies from the open library's document folder.
    explicit TExpAllFrm(QWidget* parent = nullptr);
    ~TExpAllFrm() override;

    // Adds an entry for every document below list (nullptr adds nothing), in tree order.
    void LoadObList(const tcxlist* list);

    // The folder the documents go to.
    QString Directory() const;
    void SetDirectory(const QString& path);

    QLabel* lblSay = nullptr;
    QListWidget* lbObMc = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TFolderChooser* Chooser = nullptr;
    QComboBox* dcb = nullptr;
    QTreeView* dlb = nullptr;
    QGroupBox* rg = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbAllNo = nullptr;
    QRadioButton* rbFan = nullptr;
    QCheckBox* cbKeepFolder = nullptr; // "保留文件夹结构"
    QPushButton* bbtnBatch = nullptr;
    QPushButton* BitBtn1 = nullptr;

public slots:
    void rbAllClick();
    void rbAllNoClick();
    void rbFanClick();
    void bbtnBatchClick();

private:
    // A document of the run with the name it takes in its target folder, claimed in written_.
    struct Planned {
        size_t index = 0; // in chosen_
        QString targetFolder;
        QString destName;
        QString folded;       // destName case folded, as written_ holds it
        bool renamed = false; // destName is not the document's own file name
        size_t copy = 0;      // its number in copies_, when it is copied ahead
    };

    void FormCreate();
    // Copies the run's document index into folder; false when the export must stop.
    bool exportDocument(size_t index, const QString& folder, BulkSummary& summary);
    // The folder below folder that entry goes to.
    QString targetFolderOf(const DocumentEntry& entry, const QString& folder) const;
    // The document index of the run in targetFolder, under the name destination() gives it.
    Planned plan(size_t index, QString targetFolder);
    // The name in a target folder a document named fileName goes under, given the names
    // claimed there (case folded): a name this run has written there already gets " (2)",
    // " (3)"... before its extension. folded is set to the name's case folding.
    static QString destination(const QSet<QString>& claimed, const QString& fileName,
                               QString& folded);
    // Begins copies of the documents after the one the run is at, up to a number ahead.
    void fillAhead(const QString& folder);
    // Drops the copies ahead, taking away the files of those that were made, and gives back
    // their names: the run goes on with the first of them.
    void dropAhead();

    std::vector<DocumentEntry> entries_; // one per entry of lbObMc, in its order
    std::vector<QString> fileNames_;     // the file name each entry is listed under
    QString sourceFolder_;
    std::vector<int> chosen_;   // the entries of the run, in list order
    QSet<QString> madeFolders_; // target folders made or found during this run
    // The names this run wrote, or copies ahead are writing, by target folder, case folded:
    // a file system that does not tell letter case apart makes one file of two such names.
    QHash<QString, QSet<QString>> written_;
    MsgButton replaceAll_ = MbNone; // MbYesToAll, MbNoToAll: the answer for every file left
    int exported_ = 0;
    // A run of many documents copies them on threads ahead of the one it is at, each under
    // the name it takes if every copy before it is made; the run takes them in order, and
    // whatever does not go so (a file in the way, a failure, a stop) drops the copies begun
    // after it and takes their files away. The files end as a run without threads leaves them.
    std::unique_ptr<CopyAhead> copies_;
    std::deque<Planned> ahead_; // the copies ahead, in the run's order, from the next one on
    size_t queued_ = 0;         // in chosen_: the first document not planned yet
};
