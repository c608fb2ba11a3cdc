/*
 * Shows an HTML manual file in a separate top-level window that holds one text browser. ShowManual
 * loads the file into that browser and brings the window to the front.
 */
#include "ManualU.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TManualFrm::TManualFrm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ManualFrm"));
    setWindowTitle(tr("卷匣 帮助文档"));
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenExternalLinks(true); // links to the home page go to the desktop
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(900, 700);
}

bool TManualFrm::ShowManual(const QString& path) {
    QFile file(path);
    // An unreadable or zero-byte file is refused before the browser is cleared, so the window
    // keeps what it showed before.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    file.close();
    Browser->clear();
    Browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    // A file that loads into an empty document also counts as a failure; the browser has been
    // cleared by then, but the window is not shown.
    if (Browser->document()->isEmpty())
        return false;
    show();
    raise();
    activateWindow();
    return true;
}
