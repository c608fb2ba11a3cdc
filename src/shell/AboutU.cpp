/*
 * Builds the About dialog in code: a bold product title, version and build, the registered owner
 * and organisation (a placeholder for an empty value), contact lines with home-page and mail
 * links, and buttons to close or show system information. The links are plain labels styled as
 * links; the dialog filters their events so that a left click or Space, Return or Enter opens
 * them. The home page and mail address are read from the update settings once, when the dialog is
 * built. Owner details come from ReadOwnerInfo unless the caller passes its own.
 */
#include "AboutU.h"

#include "MakerLinks.h"
#include "Prompter.h"
#include "SysInfoU.h"
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace {

// Read when used, so that it speaks the language chosen at start.
QString kUnknown() {
    return QCoreApplication::translate("TAboutFrm", "（未知）");
}
// Read when used, so that it speaks the language chosen at start.
QString kError() {
    return QCoreApplication::translate("TAboutFrm", "错误");
}

// Makes a label look and act like a link: underlined, blue, a pointing hand, reachable by Tab;
// opening it is left to the dialog's event filter, which must be installed on the label.
QLabel* linkLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::TabFocus); // reachable without a mouse; Enter or Space opens it
    return label;
}

QString orUnknown(const QString& value) {
    // Whitespace-only values count as empty too, so "  " shows the placeholder.
    const QString v = value.trimmed();
    return v.isEmpty() ? kUnknown() : v;
}

} // namespace

OwnerInfo ReadOwnerInfo() {
    OwnerInfo info;
#ifdef Q_OS_WIN
    // The 64-bit view is asked for explicitly, so a 32-bit build reads the same key as a 64-bit
    // one.
    QSettings key(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
        QSettings::Registry64Format);
    // A missing value reads as an empty string, which the dialog then shows as unknown.
    info.owner = key.value(QStringLiteral("RegisteredOwner")).toString();
    info.organization = key.value(QStringLiteral("RegisteredOrganization")).toString();
#else
    // No system-wide owner is registered here: the account the program runs under stands in.
    info.owner = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
#endif
    return info;
}

TAboutFrm::TAboutFrm(QWidget* parent, const OwnerInfo& owner) : QDialog(parent) {
    FormCreate(owner);
}

void TAboutFrm::FormCreate(const OwnerInfo& owner) {
    setObjectName(QStringLiteral("AboutFrm"));
    setWindowTitle(tr("关于本软件"));
    // No maximize flag is given; with the fixed-size hint and the layout's size constraint the box
    // cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The addresses are kept in members so that the click handlers open the same values the labels
    // show.
    const UpdateSettings links = CurrentUpdateSettings();
    homePage_ = links.HomePage;
    mail_ = links.Mail;

    lblProduct = new QLabel(tr("卷匣"), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont big = lblProduct->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    lblProduct->setFont(big);
    QPalette blue = lblProduct->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblProduct->setPalette(blue);

    lblVersion = new QLabel(ProgramVersion(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblBuild = new QLabel(ProgramBuild(), this);
    lblBuild->setObjectName(QStringLiteral("lblBuild"));
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(tr("版本号："), this));
    versionRow->addWidget(lblVersion);
    versionRow->addSpacing(12);
    versionRow->addWidget(lblBuild);
    versionRow->addStretch();

    lblOwner = new QLabel(orUnknown(owner.owner), this);
    lblOwner->setObjectName(QStringLiteral("lblOwner"));
    lblOrganization = new QLabel(orUnknown(owner.organization), this);
    lblOrganization->setObjectName(QStringLiteral("lblOrganization"));
    auto* ownerGrid = new QGridLayout;
    ownerGrid->addWidget(new QLabel(tr("本软件授权给："), this), 0, 0);
    ownerGrid->addWidget(lblOwner, 0, 1);
    ownerGrid->addWidget(new QLabel(tr("单位："), this), 1, 0);
    ownerGrid->addWidget(lblOrganization, 1, 1);
    ownerGrid->setColumnStretch(1, 1);

    // The event filter is what makes these labels respond; without installEventFilter they would
    // only look like links.
    Label10 = linkLabel(homePage_, "Label10", this);
    Label12 = linkLabel(mail_, "Label12", this);
    Label10->installEventFilter(this);
    Label12->installEventFilter(this);
    auto* contact = new QGridLayout;
    int row = 0;
    // Puts a caption and its value on the current row and moves to the next; the full-width lines
    // below span both columns and move row themselves.
    auto line = [&](const QString& caption, QWidget* value) {
        contact->addWidget(new QLabel(caption, this), row, 0);
        contact->addWidget(value, row++, 1);
    };
    contact->addWidget(new QLabel(tr("本软件由卷匣开发组编写并维护。"), this), row++, 0, 1, 2);
    line(tr("主页："), Label10);
    line(tr("电子邮件："), Label12);
    line(tr("联系人："), new QLabel(tr("卷匣开发组"), this));
    line(tr("电话、即时通讯："), new QLabel(tr("暂不提供，请来信联系"), this));
    contact->addWidget(new QLabel(tr("使用中遇到问题，请先按 F1 阅读帮助文档。"), this), row++, 0,
                       1, 2);
    contact->addWidget(new QLabel(tr("来信请写明版本号、操作系统和出错时的提示。"), this), row++, 0,
                       1, 2);
    contact->addWidget(new QLabel(tr("谢谢！：）"), this), row++, 0, 1, 2);
    contact->setColumnStretch(1, 1);

    Button1 = new QPushButton(tr("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setFocus(); // Enter closes the box; the links come first only in the tab order
    Button2 = new QPushButton(tr("系统信息(&S)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &TAboutFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAboutFrm::Button2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProduct);
    layout->addLayout(versionRow);
    layout->addSpacing(8);
    layout->addLayout(ownerGrid);
    layout->addSpacing(8);
    layout->addLayout(contact);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes exactly its layout's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size is settled first so that rect() is the final one and the centring is right;
        // with no primary screen the window system places the box.
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

bool TAboutFrm::eventFilter(QObject* watched, QEvent* event) {
    // A release, not a press, counts as the click, and only with the left button.
    const bool clicked = event->type() == QEvent::MouseButtonRelease &&
                         static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool pressed = event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (clicked || pressed) {
        if (watched == Label10) {
            Label10Click();
            // Returning true keeps the event from the label; other events and other watched
            // objects go on to QDialog.
            return true;
        }
        if (watched == Label12) {
            Label12Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutFrm::Label10Click() {
    OpenHomePage(homePage_, tr("Internet Explorer调用失败！"), kError());
}

void TAboutFrm::Label12Click() {
    // Opens the address the label shows, which is mail_ as set in FormCreate.
    OpenMailTo(Label12->text(), tr("Outlook Express调用失败！"), kError());
}

void TAboutFrm::Button1Click() {
    accept();
}

void TAboutFrm::Button2Click() {
#ifdef Q_OS_WIN
    // On Windows the system's own information tool is started detached, with a warning if it
    // cannot start; elsewhere the program's own system-information dialog is shown modally.
    if (!prompter().startDetached(QStringLiteral("msinfo32.exe"), {}, QString()))
        showMessage(tr("系统信息调用失败！"), kError(), MsgIcon::Warning);
#else
    TSysInfoFrm frm(this);
    prompter().execDialog(frm);
#endif
}
