#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace hx::admin {

// Where the maker publishes the number of the newest version, and where the programs are offered.
// The address of the version page can be changed in the settings (key kUpdateAddressKey); the
// download page is fixed: nothing of the answer is ever used as an address.
inline const QString kUpdateAddressKey = QStringLiteral("Update/Versionsseite");
inline const QString kDefaultUpdateAddress = QStringLiteral("https://www.norvale.de/horavia/hrxversion.html");
inline const QString kDownloadPage = QStringLiteral("https://www.norvale.de/horavia/download.html");

// The version page's address from the settings; an address other than https (plain http only on
// the loopback interface) is replaced by the default.
QUrl UpdateAddress();

// "Nach Updates suchen": reads the version page (a whole number in the form of the schema
// version, 3201 for 3.2.01) and shows whether a newer version exists. The request ends after a
// time-out and refuses answers larger than a few bytes.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Answer { Newer, Current, Failed };
    static constexpr int kTimeoutMs = 10'000;
    static constexpr qint64 kMaxBody = 64;

    UpdateCheck(QUrl address, int ownVersion, QObject* parent = nullptr);
    // Starts the request; finished() follows once, after the message was shown.
    void start();
    // The answer to a version page's body.
    static Answer evaluate(const QByteArray& body, int ownVersion);

signals:
    void finished(hx::admin::UpdateCheck::Answer answer);

private:
    void done(Answer answer);

    QUrl address_;
    int ownVersion_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool tooLarge_ = false;
};

} // namespace hx::admin
