#pragma once
// The choice of a backup to restore: one row per complete backup of a library, newest first,
// with its time, the number of documents its records name and its size.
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

    QTableWidget* sgBackups;
    QPushButton* bbtnOk;    // 恢复
    QPushButton* bbtn_Exit; // 取消
};
