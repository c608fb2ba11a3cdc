#pragma once
// The program's own window for the manual, used when the desktop has no program that opens
// it (a machine without a web browser). It stays open beside the main frame while the user
// works, and the help command brings it back to the front.
#include <QWidget>

class QTextBrowser;

class TManualFrm : public QWidget {
    Q_OBJECT
public:
    explicit TManualFrm(QWidget* parent = nullptr);

    // Shows the manual at path; false when it cannot be read.
    bool ShowManual(const QString& path);

    QTextBrowser* Browser;
};
