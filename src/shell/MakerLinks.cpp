#include "MakerLinks.h"

#include "Prompter.h"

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
    if (at <= 0 || at == a.size() - 1 || a.contains(QLatin1Char(' ')) ||
        a.contains(QLatin1Char('\t')) || a.contains(QLatin1Char('\n')))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(a, QUrl::DecodedMode);
    return url;
}

bool OpenHomePage(const QString& address) {
    const QUrl url = HomePageUrl(address);
    return url.isValid() && prompter().openUrl(url);
}

bool OpenMailTo(const QString& address) {
    const QUrl url = MailToUrl(address);
    return url.isValid() && prompter().openUrl(url);
}
