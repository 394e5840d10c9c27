#include "ui/desktop/urlopener.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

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
    void open(const QUrl &url) { open_with_desktop(url); }
};

} // namespace

UrlOpener desktop_url_opener()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void open_with_desktop(const QUrl &url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt would start the handler with this process's own environment;
    // changing that back for a moment races with other threads.
    QProcess opener;
    opener.setProgram(u"xdg-open"_s);
    opener.setArguments({url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded())});
    opener.setProcessEnvironment(user_process_environment());
    if (opener.startDetached())
        return;
#endif
    // Called from the handler below, this goes to Qt's own way, not back to it.
    QDesktopServices::openUrl(url);
}

void install_desktop_url_handler()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    new DesktopUrlHandler(QCoreApplication::instance());
#endif
}

} // namespace vantrel

#include "urlopener.moc"
