/*
 * Builds the help dialog: a read-only plain text box that fills the window with no margins, in a
 * 12-pixel CJK serif font, with blue text on white.
 */
#include "HelpU.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

THelpFrm::THelpFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("HelpFrm"));
    setWindowTitle(tr("即时帮助信息！ ：）"));
    resize(387, 268);
    Mem = new QPlainTextEdit(this);
    Mem->setObjectName(QStringLiteral("Mem"));
    Mem->setAccessibleName(tr("即时帮助"));
    Mem->setReadOnly(true);
    QFont font;
    // The families are tried in order, so a later one is used where an earlier one is not
    // installed.
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC")});
    font.setPixelSize(12);
    Mem->setFont(font);
    QPalette palette = Mem->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::blue);
    Mem->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Mem);
}
