#pragma once
// The choice of a backup to restore: one row per complete backup of a library, newest first,
// with its time, the number of documents its records name, its size and where it lies (the
// data folder or the second destination). 校验 reads every
// file of the chosen backup again and says whether it is still whole.
#include "LibraryBackup.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class TRestoreFrm : public QDialog {
    Q_OBJECT
public:
    TRestoreFrm(const QString& library, const QList<backup::Generation>& generations,
                QWidget* parent = nullptr);

    // The index of the chosen row in Generations(), or -1.
    int SelectedGeneration() const;
    // The backups listed: those given, or those of the folder chosen with 从其他文件夹恢复….
    const QList<backup::Generation>& Generations() const { return generations_; }
    // That folder; empty while the backups given are listed.
    QString OtherFolder() const { return otherFolder_; }
    // Verifies the chosen backup (with progress and Cancel) and tells the user what it found.
    void VerifyClick();
    // Asks for another folder and lists the library's backups there instead.
    void OtherFolderClick();

    QTableWidget* sgBackups;
    QPushButton* bbtnVerify;      // 校验
    QPushButton* bbtnOtherFolder; // 从其他文件夹恢复…
    QPushButton* bbtnOk;          // 恢复
    QPushButton* bbtn_Exit;       // 取消

private:
    void fill();

    QString library_;
    QList<backup::Generation> generations_;
    QString otherFolder_;
};

// The complete backups of library in folder (one backups were made in with juanxia-cli backup
// --to, or the second folder of an earlier setting), newest first.
QList<backup::Generation> GenerationsIn(const QString& library, const QString& folder);
// Asks for a folder of library's backups with the folder chooser until one holds some (they
// go to generations) or the user cancels (empty).
QString ChooseBackupFolder(const QString& library, QList<backup::Generation>* generations);
