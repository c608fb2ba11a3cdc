#include "OperateSetU.h"

#include "IniFile.h"
#include "Prompter.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TOperateSetFrm::TOperateSetFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OperateSetFrm"));
    setWindowTitle(QStringLiteral("信息库设置"));
    auto* group = new QGroupBox(QStringLiteral("信息库自动备份设置"), this);
    edtSaveTime = new QSpinBox(group);
    edtSaveTime->setObjectName(QStringLiteral("edtSaveTime"));
    edtSaveTime->setRange(0, 999);
    edtSaveTime->setValue(0);
    auto* note = new QLabel(QStringLiteral("注：设定为 0 分钟时，关闭自动保存功能！"), group);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("自动备份时间间隔："), group));
    row->addWidget(edtSaveTime);
    row->addWidget(new QLabel(QStringLiteral("分钟"), group));
    row->addStretch();
    auto* inner = new QVBoxLayout(group);
    inner->addLayout(row);
    inner->addWidget(note);

    bbtnOk = new QPushButton(QStringLiteral("确定"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setDefault(true);
    bbtn_Exit = new QPushButton(QStringLiteral("取消"), this);
    bbtn_Exit->setObjectName(QStringLiteral("bbtn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtn_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(bbtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

bool ShowSettingsDialog(const QString& path, const QString& section, QWidget* parent) {
    if (!QFileInfo(path).isFile())
        return false;
    const QString key = QStringLiteral("AutoSaveTime");
    TOperateSetFrm frm(parent);
    // A value out of range is shown at the nearest end of it; a value that is no number as 0.
    const std::optional<QString> stored = IniReadString(path, section, key);
    const qlonglong minutes = stored ? stored->toLongLong() : 0;
    frm.edtSaveTime->setValue(int(std::clamp<qlonglong>(minutes, 0, 999)));
    if (prompter().execDialog(frm) != QDialog::Accepted)
        return false;
    frm.edtSaveTime->interpretText();
    // Only this key changes; the rest of the file stays byte for byte.
    return IniWriteInt(path, section, key, frm.edtSaveTime->value());
}
