#pragma once
// The system information of the About box: what someone helping the user needs to know
// about this installation, with a button that copies it all as text.
#include <QDialog>
#include <QList>
#include <QPair>

class QPushButton;
class QTableWidget;

// (caption, value) rows: the program's version, Qt's version, the operating system, the
// program and data folders, the free space where the libraries are and their number.
QList<QPair<QString, QString>> SystemInfoRows();

class TSysInfoFrm : public QDialog {
    Q_OBJECT
public:
    explicit TSysInfoFrm(QWidget* parent = nullptr);

    // All rows as "caption：value" lines.
    QString Text() const;
    void btnCopyClick();

    QTableWidget* sgInfo;
    QPushButton* btnCopy;
    QPushButton* bbtnOk;
};
