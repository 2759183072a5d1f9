/*
 * Drives an update in two network steps that share one reply pointer. check() builds the version
 * file's address below the server URL, downloads it under a size cap and parses it into m_info.
 * update() needs a check that found a higher build; it picks the download for this architecture
 * and streams it into a temporary file beside the program, hashing and counting each chunk, then
 * hands the verified file to StagedUpdate::stage(). Every error goes through fail(), which aborts
 * the reply, drops the temporary file and emits failed(). check() returns at once while Checking
 * or Updating, and update() needs Checked, so a second request never starts while one runs.
 */
#include "options/updater.h"

#include "core/config.h"
#include "core/language.h"
#include "core/settingkeys.h"
#include "options/stagedupdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSysInfo>
#include <QTemporaryFile>

namespace qor::update {

namespace {

constexpr char kUserAgent[] = "QOR Player";

// An address counts only with the https scheme and a host, so a relative or http address fails
// here.
bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

// Gives the English reason that fail() appends in parentheses to the user's text; Done and Nothing
// give an empty reason, which fail() leaves off.
QString stageFailure(StagedUpdate::Result result) {
    switch (result) {
    case StagedUpdate::Result::NotAZip:
        return QStringLiteral("not a zip archive");
    case StagedUpdate::Result::UnsafeEntry:
        return QStringLiteral("unsafe entry in the archive");
    case StagedUpdate::Result::TooLarge:
        return QStringLiteral("archive too large");
    case StagedUpdate::Result::WriteFailed:
        return QStringLiteral("program folder not writable");
    case StagedUpdate::Result::Done:
    case StagedUpdate::Result::Nothing:
        break;
    }
    return {};
}

} // namespace

// The architecture is the one this program was built for, which downloadFor() matches regardless
// of case.
Updater::Setup Updater::setupOfThisProgram() {
    Setup setup;
    setup.serverUrlFromSettings = true;
    setup.programFolder = QCoreApplication::applicationDirPath();
    setup.layout = ProgramFolder::isPortableCopy(setup.programFolder)
                       ? ProgramFolder::Layout::Portable
                       : ProgramFolder::Layout::Installed;
    setup.architecture = QSysInfo::buildCpuArchitecture();
    return setup;
}

Updater::Updater(Setup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup)) {
    // This policy refuses a redirect from https to http, so a followed redirect cannot undo the
    // https check made on the first address.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

Updater::~Updater() {
    // Quietly: whoever listened may be gone already.
    if (m_reply) {
        // Disconnecting first keeps the finished() that abort() emits from reaching this object's
        // slots while it is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

// False until a check has parsed a version file; only a strictly higher build counts, so an equal
// build is no update.
bool Updater::newVersionAvailable() const {
    return m_info && m_info->build > m_setup.currentBuild;
}

QString Updater::description() const {
    return m_info ? m_info->description : QString();
}

QStringList Updater::changes() const {
    return m_info ? m_info->changes : QStringList();
}

// Every request goes through here, and the reply also becomes m_reply, the one fail() and the
// slots act on; as a QPointer it reads as null once Qt deletes the reply.
QNetworkReply* Updater::get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setMaximumRedirectsAllowed(5);
    // For tests only: a certificate authority of a test's own server, trusted in addition
    // to the system's. Verification itself is never turned off.
    if (const QByteArray caFile = qgetenv("QOR_UPDATE_CA_FILE"); !caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(QFile::decodeName(caFile)));
        request.setSslConfiguration(ssl);
    }
    m_reply = m_network.get(request);
    return m_reply;
}

// Ends a running check or download: the reply is cut off from its slots before the abort, so its
// finished() slot never runs, and state becomes Failed. Text T and reason R give "T (R)"; an empty
// reason gives just T.
void Updater::fail(const QString& text, const QString& reason) {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_package.reset(); // a partial download goes with its file
    m_download = nullptr;
    m_state = State::Failed;
    m_errorText = reason.isEmpty() ? text : text + QStringLiteral(" (") + reason + u')';
    Q_EMIT failed(m_errorText);
}

// Earlier results and errors are cleared before anything can fail, so after a failed check
// newVersionAvailable() is false. From Checked, Failed or Updated a new check starts.
void Updater::check() {
    if (m_state == State::Checking || m_state == State::Updating)
        return;
    m_info.reset();
    m_errorText.clear();
    if (m_setup.serverUrlFromSettings)
        m_setup.serverUrl = config().readString(setting::Update::Url, QString()).trimmed();
    if (m_setup.serverUrl.isEmpty())
        return fail(uiText(texts::Options::NoUpdateSource));
    const QUrl server(m_setup.serverUrl);
    if (!isHttps(server))
        return fail(uiText(texts::Options::HttpsOnly));
    m_versionUrl = server;
    QString path = server.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    m_versionUrl.setPath(path + QStringLiteral("/update/version.inf"));

    m_state = State::Checking;
    m_versionFile.clear();
    QNetworkReply* reply = get(m_versionUrl);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Reads at most one byte past the cap in total. With a 65536-byte cap and 65000 bytes
        // held, the read asks for 537, so going over is seen without buffering the whole response.
        m_versionFile += reply->read(VersionInfo::kMaxFileBytes + 1 - m_versionFile.size());
        if (m_versionFile.size() > VersionInfo::kMaxFileBytes)
            fail(uiText(texts::Options::CheckFailed), QStringLiteral("version file too large"));
    });
    connect(reply, &QNetworkReply::finished, this, &Updater::versionFileArrived);
}

// The reply leaves m_reply and is deleted later before anything can fail, so fail() finds no reply
// to abort. The last bytes are read under the same cap, and parse() rejects anything over it.
void Updater::versionFileArrived() {
    QNetworkReply* reply = m_reply;
    reply->deleteLater();
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError)
        return fail(uiText(texts::Options::CheckFailed), reply->errorString());
    m_versionFile += reply->read(VersionInfo::kMaxFileBytes + 1 - m_versionFile.size());
    m_info = VersionInfo::parse(m_versionFile);
    m_versionFile.clear();
    if (!m_info)
        return fail(uiText(texts::Options::CheckFailed), QStringLiteral("bad version file"));
    m_state = State::Checked;
    Q_EMIT checked(newVersionAvailable());
}

// Other calls are ignored without any signal; only a check that found a newer build lets a
// download start.
void Updater::update() {
    if (m_state != State::Checked || !newVersionAvailable())
        return;
    // An installed copy belongs to the system's package manager: nothing is downloaded.
    if (m_setup.layout == ProgramFolder::Layout::Installed)
        return fail(uiText(texts::Options::PackageManager));
    m_download = m_info->downloadFor(m_setup.architecture);
    if (!m_download)
        return fail(uiText(texts::Options::DownloadFailed),
                    QStringLiteral("no package for ") + m_setup.architecture);
    const QUrl url = m_versionUrl.resolved(QUrl(m_download->url));
    if (!isHttps(url))
        return fail(uiText(texts::Options::HttpsOnly));

    // Beside the program, so that unpacking stays on one disk; removed with the object.
    m_package = std::make_unique<QTemporaryFile>(
        QDir(m_setup.programFolder).filePath(QStringLiteral(".update-download-XXXXXX")));
    // Opening fails when the program folder cannot be written, so it is reported as a write
    // failure.
    if (!m_package->open())
        return fail(uiText(texts::Options::InstallFailed),
                    stageFailure(StagedUpdate::Result::WriteFailed));
    // The hash and the byte count start over, because an earlier failed attempt may have left them
    // partly filled.
    m_hash.reset();
    m_received = 0;
    m_state = State::Updating;
    QNetworkReply* reply = get(url);
    connect(reply, &QNetworkReply::readyRead, this, &Updater::packageDataArrived);
    connect(reply, &QNetworkReply::finished, this, &Updater::packageArrived);
}

void Updater::packageDataArrived() {
    // Reads at most one byte beyond the announced size in total: with size 1000 and 990 received,
    // the read asks for 11. A server sending more is caught at its first surplus byte.
    const QByteArray bytes = m_reply->read(m_download->size + 1 - m_received);
    m_received += bytes.size();
    // More than announced is already wrong: stop before it fills the disk.
    if (m_received > m_download->size)
        return fail(uiText(texts::Options::UpdateDamaged), QStringLiteral("size mismatch"));
    // The hash covers exactly the bytes written to the file, in the same order, so the final
    // comparison speaks for the file's content.
    m_hash.addData(bytes);
    if (m_package->write(bytes) != bytes.size())
        return fail(uiText(texts::Options::InstallFailed),
                    stageFailure(StagedUpdate::Result::WriteFailed));
    Q_EMIT progress(m_received, m_download->size);
}

// Slot for the package reply's finished(). Bytes still unread go through packageDataArrived()
// first, under the same size cap and write checks.
void Updater::packageArrived() {
    if (m_reply->error() == QNetworkReply::NoError && m_reply->bytesAvailable() > 0) {
        packageDataArrived();
        if (!m_reply)
            return; // failed
    }
    QNetworkReply* reply = m_reply;
    reply->deleteLater();
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError)
        return fail(uiText(texts::Options::DownloadFailed), reply->errorString());
    // A short download, such as a connection closed early without a network error, fails here
    // before the hash is compared.
    if (m_received != m_download->size)
        return fail(uiText(texts::Options::UpdateDamaged), QStringLiteral("size mismatch"));
    if (m_hash.result() != m_download->sha256)
        return fail(uiText(texts::Options::UpdateDamaged), QStringLiteral("SHA-256 mismatch"));
    // Flushing makes sure stage(), which opens the archive by its name, reads every byte written.
    if (!m_package->flush())
        return fail(uiText(texts::Options::InstallFailed),
                    stageFailure(StagedUpdate::Result::WriteFailed));
    const StagedUpdate::Result staged =
        StagedUpdate::stage(m_package->fileName(), m_setup.programFolder);
    // The temporary archive is removed whatever staging gave, since stage() has returned.
    m_package.reset();
    if (staged != StagedUpdate::Result::Done)
        return fail(uiText(texts::Options::InstallFailed), stageFailure(staged));
    // In state Updated, update() is ignored because it needs Checked, but check() can run again.
    m_download = nullptr;
    m_state = State::Updated;
    Q_EMIT updated();
}

} // namespace qor::update
