/*
 * Checks whether a newer version exists. UpdateAddress picks the version page's address, and start
 * fetches that page. While the page arrives, the readyRead and finished handlers collect at most
 * kMaxBody bytes into body_. evaluate then turns the body into an Answer, and done shows the
 * matching message before emitting finished. start resets body_ and tooLarge_, which both handlers
 * share.
 */
#include "UpdateCheck.h"

#include "Messages.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>

namespace hx::admin {

QUrl UpdateAddress() {
    const QUrl url(QSettings().value(kUpdateAddressKey, kDefaultUpdateAddress).toString());
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QStringLiteral("localhost");
    const bool allowed =
        url.scheme() == QStringLiteral("https") || (url.scheme() == QStringLiteral("http") && loopback);
    return url.isValid() && allowed ? url : QUrl(kDefaultUpdateAddress);
}

UpdateCheck::UpdateCheck(QUrl address, int ownVersion, QObject* parent)
    : QObject(parent), address_(std::move(address)), ownVersion_(ownVersion),
      network_(new QNetworkAccessManager(this)) {}

UpdateCheck::Answer UpdateCheck::evaluate(const QByteArray& body, int ownVersion) {
    // At most nine digits, so toInt cannot overflow an int. With ownVersion 3201, a body of "3202"
    // plus a line break gives Newer, "3201" gives Current and "v3202" gives Failed.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    const QString text = QString::fromLatin1(body).trimmed();
    if (!number.match(text).hasMatch()) return Answer::Failed;
    return text.toInt() > ownVersion ? Answer::Newer : Answer::Current;
}

void UpdateCheck::start() {
    QNetworkRequest request(address_);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Horavia_Admin"));
    body_.clear();
    tooLarge_ = false;
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        // Reading at most kMaxBody + 1 - size bytes keeps body_ at 65 bytes or fewer, yet it still
        // shows when the answer was too long.
        body_ += reply_->read(kMaxBody + 1 - body_.size());
        if (body_.size() > kMaxBody) {
            tooLarge_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, [this] {
        // deleteLater defers the deletion, so reply_ stays usable for the rest of this handler. An
        // abort from readyRead also ends here, and tooLarge_ turns it into Failed.
        reply_->deleteLater();
        if (!tooLarge_ && reply_->error() == QNetworkReply::NoError) {
            body_ += reply_->read(kMaxBody + 1 - body_.size());
            done(body_.size() > kMaxBody ? Answer::Failed : evaluate(body_, ownVersion_));
        } else {
            done(Answer::Failed);
        }
    });
}

void UpdateCheck::done(Answer answer) {
    switch (answer) {
    case Answer::Newer:
        Messages::show(QStringLiteral("Eine neuere Version von Horavia ist verfügbar.\r\nSie können die neue "
                                      "Version unter %1 downloaden.")
                           .arg(kDownloadPage));
        break;
    case Answer::Current:
        Messages::show(QStringLiteral("Keine neuen Updates verfügbar."));
        break;
    case Answer::Failed:
        Messages::error(QStringLiteral("(Fehler 905) Internetverbindung kann nicht hergestellt werden!"));
        break;
    }
    emit finished(answer);
}

} // namespace hx::admin
