#pragma once
// The About box: the product, its version, to whom the system is registered, the maker's
// contact lines with the home-page and mail links, and the system information.
#include <QDialog>

class QLabel;
class QPushButton;

// To whom the computer is registered; an empty value could not be read.
struct OwnerInfo {
    QString owner;
    QString organization;
};
// On Windows the registered owner and organisation; elsewhere the user's login name, and no
// organisation.
OwnerInfo ReadOwnerInfo();

class TAboutFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* parent = nullptr, const OwnerInfo& owner = ReadOwnerInfo());

    void Label10Click(); // the home page
    void Label12Click(); // a mail to the maker
    void Button1Click(); // 确定
    void Button2Click(); // 系统信息

    QLabel* lblProduct;
    QLabel* lblVersion;
    QLabel* lblBuild;
    QLabel* lblOwner;
    QLabel* lblOrganization;
    QLabel* Label10; // home-page link
    QLabel* Label12; // e-mail link
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const OwnerInfo& owner);
    QString homePage_;
    QString mail_;
};
