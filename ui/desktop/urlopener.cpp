#include "ui/desktop/urlopener.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
QProcessEnvironment user_process_environment()
{
    QProcessEnvironment environment;
    for (const std::string &entry : platform::user_environment()) {
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos && equals > 0)
            environment.insert(QString::fromLocal8Bit(entry.substr(0, equals).c_str()),
                               QString::fromLocal8Bit(entry.substr(equals + 1).c_str()));
    }
    return environment;
}
#endif

const QStringList HANDLED_SCHEMES = {u"file"_s, u"http"_s, u"https"_s};

QPointer<DesktopOpenReports> g_reports;

// QDesktopServices calls a handler's slot by name.
class DesktopUrlHandler final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopUrlHandler)

public:
    explicit DesktopUrlHandler(QObject *parent)
        : QObject(parent)
    {
        for (const QString &scheme : HANDLED_SCHEMES)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Qt wants a handler taken out before it goes.
    ~DesktopUrlHandler() override
    {
        for (const QString &scheme : HANDLED_SCHEMES)
            QDesktopServices::unsetUrlHandler(scheme);
    }

public Q_SLOTS:
    void open(const QUrl &url)
    {
        open_with_desktop(url, [url] {
            if (g_reports)
                Q_EMIT g_reports->open_failed(url);
        });
    }
};

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The openers still running. They are never killed: one that outlives the
// program (a handler that stays in the foreground) runs on.
std::vector<QProcess *> &running_openers()
{
    static std::vector<QProcess *> running;
    return running;
}

void start_opener(const QUrl &url, std::function<void()> failed)
{
    auto *opener = new QProcess;
    running_openers().push_back(opener);
    opener->setProgram(u"xdg-open"_s);
    opener->setArguments({url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded())});
    // Qt would start it with this process's own environment; changing that
    // back for a moment races with other threads.
    opener->setProcessEnvironment(user_process_environment());
    // Its words (xdg-open's "no method available") go where ours go; no
    // pipe that a handler it starts could fill.
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    const auto done = [opener, failed = std::move(failed)](bool ok) {
        auto &running = running_openers();
        running.erase(std::remove(running.begin(), running.end(), opener), running.end());
        opener->deleteLater();
        if (!ok && failed)
            failed();
    };
    QObject::connect(opener, &QProcess::finished, opener, [done](int code, QProcess::ExitStatus status) {
        done(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, done](QProcess::ProcessError error) {
        // A crash also ends with finished; only a start that failed ends here.
        if (error == QProcess::FailedToStart && opener->state() == QProcess::NotRunning)
            done(false);
    });
    opener->start();
}
#endif

} // namespace

DesktopOpenReports::DesktopOpenReports(QObject *parent)
    : QObject(parent)
{
}

DesktopOpenReports *DesktopOpenReports::instance()
{
    return g_reports;
}

UrlOpener desktop_url_opener()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void open_with_desktop(const QUrl &url, std::function<void()> failed)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    start_opener(url, std::move(failed));
#else
    // Called from the handler below, this goes to Qt's own way, not back to it.
    if (!QDesktopServices::openUrl(url) && failed)
        failed();
#endif
}

void install_desktop_url_handler()
{
    if (!g_reports)
        g_reports = new DesktopOpenReports(QCoreApplication::instance());
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    new DesktopUrlHandler(QCoreApplication::instance());
#endif
}

} // namespace vantrel

#include "urlopener.moc"
