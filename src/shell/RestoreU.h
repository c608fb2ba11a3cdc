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

    // The index of the chosen row in the generations given, or -1.
    int SelectedGeneration() const;
    // Verifies the chosen backup (with progress and Cancel) and tells the user what it found.
    void VerifyClick();

    QTableWidget* sgBackups;
    QPushButton* bbtnVerify; // 校验
    QPushButton* bbtnOk;     // 恢复
    QPushButton* bbtn_Exit;  // 取消

private:
    QList<backup::Generation> generations_;
};
