#pragma once

#include "core/programfolder.h"
#include "options/versioninfo.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QNetworkReply;
class QTemporaryFile;

namespace qor::update {

// Looks for a newer version on the update server and, for a portable copy, downloads and
// stages it (StagedUpdate). HTTPS only; the archive is used only once its size and SHA-256
// match what the version file says. One check or download at a time.
class Updater : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString serverUrl; // the version file is "update/version.inf" below it
        ProgramFolder::Layout layout =
            ProgramFolder::Layout::Installed; // of the executable's folder
        QString programFolder;                // where a portable copy's files are
        QString architecture;                 // which download fits this program
        int currentBuild = kCurrentBuild;
        // Whether serverUrl is read anew from QOR.ini at each check (the player's own
        // updater), so that a changed address counts without a restart.
        bool serverUrlFromSettings = false;
    };
    enum class State { Idle, Checking, Checked, Updating, Updated, Failed };

    // What the player itself uses: the address in QOR.ini, as it is at each check, and the
    // folder of the executable, which updates in place only when it is a portable copy
    // (ProgramFolder::isPortableCopy).
    static Setup setupOfThisProgram();

    explicit Updater(Setup setup, QObject* parent = nullptr);
    ~Updater() override;

    static constexpr int kTransferTimeoutMs = 30'000;

    State state() const { return m_state; }
    bool newVersionAvailable() const;
    QString description() const;
    QStringList changes() const;
    // The last failure, in the user's language.
    const QString& errorText() const { return m_errorText; }

    // Asks the server; ends in checked() or failed().
    void check();
    // Downloads, verifies and stages the new version; ends in updated() or failed().
    void update();

Q_SIGNALS:
    void checked(bool newVersion);
    void progress(qint64 received, qint64 total);
    void updated();
    void failed(const QString& text);

private:
    QNetworkReply* get(const QUrl& url);
    void fail(const QString& text, const QString& reason = {});
    void versionFileArrived();
    void packageDataArrived();
    void packageArrived();

    Setup m_setup;
    State m_state = State::Idle;
    QString m_errorText;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_versionUrl;
    std::optional<VersionInfo> m_info;
    QByteArray m_versionFile;
    // The download in progress.
    const VersionInfo::Download* m_download = nullptr;
    std::unique_ptr<QTemporaryFile> m_package;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_received = 0;
};

} // namespace qor::update
