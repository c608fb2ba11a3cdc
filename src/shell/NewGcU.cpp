#include "NewGcU.h"
#include "FileUtils.h"

#include "AppState.h"
#include "CreDate.h"
#include "Gbk.h"
#include "LibraryName.h"
#include "NameFilter.h"
#include "Prompter.h"
#include "ShellFiles.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Read when used, so that it speaks the language chosen at start.
QString kCaption() {
    return QCoreApplication::translate("TNewGcFrm", "Orra 提示");
}
} // namespace

TNewGcFrm::TNewGcFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewGcFrm"));
    setWindowTitle(tr("新建信息库"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    GcMcLabel = new QLabel(tr("信息库名称："), this);
    GcMcLedt = new QLineEdit(tr("新建信息库"), this);
    GcMcLedt->setObjectName(QStringLiteral("GcMcLedt"));
    GcMcLabel->setBuddy(GcMcLedt);
    GcMcLedt->setMinimumWidth(220);
    bbtnOk = new QPushButton(tr("确定"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setDefault(true);
    bbtnCancel = new QPushButton(tr("取消"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));

    auto* row = new QHBoxLayout;
    row->addWidget(GcMcLabel);
    row->addWidget(GcMcLedt);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(bbtnOk, &QPushButton::clicked, this, &TNewGcFrm::bbtnOkClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(GcMcLedt, &QLineEdit::textChanged, this, &TNewGcFrm::GcMcLedtChange);
    FilterNameKey(GcMcLedt); // GcMcLedtKeyPress
    // The proposed name is selected, so that the name the user types replaces it; OK as it
    // stands keeps it.
    GcMcLedt->setFocus();
    GcMcLedt->selectAll();
}

void TNewGcFrm::GcMcLedtChange() {
    bbtnOk->setEnabled(!GcMcLedt->text().trimmed().isEmpty());
}

void TNewGcFrm::bbtnOkClick() {
    const QString name = GcMcLedt->text(); // as typed: blanks around it stay
    if (!IsLegalLibraryName(name) || !app().GcList) {
        showMessage(IllegalLibraryNameText(), kCaption(), MsgIcon::Error);
        return;
    }
    // A fresh installation has no library folder yet.
    EnsureLibraryFolder();
    const QString file = libraryFile(name);
    if (FileOrLinkExists(file)) {
        showMessage(tr("此信息库存在，请用其他信息库"), kCaption(), MsgIcon::Error);
        GcMcLedt->setFocus();
        return;
    }
    const TCodeList empty;
    if (!SaveToFile(empty, file, 10000, false)) {
        // Without its file the library could never be opened: say so instead of listing it.
        showMessage(tr("信息库文件无法建立！"), kCaption(), MsgIcon::Error);
        return;
    }
    auto entry = std::make_unique<TGcOb>();
    entry->Mc = toGbk(name);
    entry->CreDate = NowCreDate();
    app().GcList->InsertOb(0, std::move(entry));
    QDir().mkdir(libraryDocFolder(name));
    // Written at once, so that the library stays listed should the program not end cleanly.
    SaveLedgerFile();
    accept();
}
