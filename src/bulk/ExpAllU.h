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
#include <vector>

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
    void FormCreate();
    // Copies one document into folder; false when the export must stop.
    bool exportDocument(const DocumentEntry& entry, const QString& folder, BulkSummary& summary);
    // The name in targetFolder a document named fileName goes under: a name this run has
    // written there already gets " (2)", " (3)"... before its extension.
    QString destination(const QString& targetFolder, const QString& fileName) const;

    std::vector<DocumentEntry> entries_; // one per entry of lbObMc, in its order
    QString sourceFolder_;
    QSet<QString> madeFolders_; // target folders made or found during this run
    // The names of the files this run wrote, by target folder, case folded: a file system
    // that does not tell letter case apart makes one file of two such names.
    QHash<QString, QSet<QString>> written_;
    MsgButton replaceAll_ = MbNone; // MbYesToAll, MbNoToAll: the answer for every file left
    int exported_ = 0;
};
