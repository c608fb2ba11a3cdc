/*
 * Turns the maker's home page and mail addresses into URLs and hands them to the desktop through
 * the prompter. Each public opener builds its URL and passes it, with the raw address, to the
 * shared helper, which either opens it or shows one warning. That warning joins the caller's
 * message with the address and the reason.
 */
#include "MakerLinks.h"

#include "Prompter.h"

#include <QCoreApplication>

namespace {

// Opens url, or tells the user: failed, then the address and why it could not be opened.
bool openOrTell(const QUrl& url, const QString& address, const QString& failed,
                const QString& caption, bool mail) {
    if (url.isValid() && prompter().openUrl(url))
        return true;
    QString why;
    // An invalid URL means the address text itself was rejected, so the reason points at the
    // settings entry. A valid URL that failed to open means the desktop had no program for it.
    if (!url.isValid())
        why = (mail ? QCoreApplication::translate(
                          "MakerLinks",
                          "“%1”不是正确的邮件地址，请在 Vell.ini 的 [Update] 节中改正 Mail。")
                    : QCoreApplication::translate(
                          "MakerLinks", "“%1”不是正确的网页地址（应以 https:// 或 http:// "
                                        "开头），请在 Vell.ini 的 [Update] 节中改正 HomePage。"))
                  .arg(address.trimmed());
    else
        why = (mail ? QCoreApplication::translate("MakerLinks",
                                                  "系统中没有能写邮件的程序，或者它没能打开。"
                                                  "请用您的邮件程序写信给：\n%1")
                    : QCoreApplication::translate("MakerLinks",
                                                  "系统中没有能打开网页的浏览器，或者它没能打开。"
                                                  "请在浏览器中打开：\n%1"))
                  .arg(address.trimmed());
    showMessage(failed + QLatin1Char('\n') + why, caption, MsgIcon::Warning);
    return false;
}

} // namespace

QUrl HomePageUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

QUrl MailToUrl(const QString& address) {
    const QString a = address.trimmed();
    const qsizetype at = a.indexOf(QLatin1Char('@'));
    // at <= 0 rejects a missing '@' (-1) or a leading one; "a@" has at 1 == size-1 and is
    // rejected.
    if (at <= 0 || at == a.size() - 1 || a.contains(QLatin1Char(' ')) ||
        a.contains(QLatin1Char('\t')) || a.contains(QLatin1Char('\n')))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode keeps '?' in the path instead of starting a query.
    url.setPath(a, QUrl::DecodedMode);
    return url;
}

bool OpenHomePage(const QString& address, const QString& failed, const QString& caption) {
    return openOrTell(HomePageUrl(address), address, failed, caption, false);
}

bool OpenMailTo(const QString& address, const QString& failed, const QString& caption) {
    return openOrTell(MailToUrl(address), address, failed, caption, true);
}
