// libcurl is opened by the first request, not loaded with the program: a
// start that has not polled yet has none of its libraries mapped.

#include <httplib.h>

#include "feeds/httpclient.h"

#include "tools/feedsim/loopbackserver.h"

#include <QFile>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace vantrel;
using vantrel::feedsim::LoopbackServer;

namespace {

bool libcurl_mapped()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl");
}

} // namespace

class TestCurlOnFirstUse final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opened_by_the_first_request();
};

void TestCurlOnFirstUse::opened_by_the_first_request()
{
    LoopbackServer server;
    server.http().Get(
        "/ok", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
    QVERIFY(server.start());
    QVERIFY(!libcurl_mapped());

    const HttpResponse response = http_get({server.base_url() + u"/ok"_s, std::chrono::seconds(5), {}, {}});
    QVERIFY2(response.ok, qPrintable(response.error));
    QCOMPARE(response.body, QByteArray("ok"));
    QVERIFY(libcurl_mapped());
}

QTEST_GUILESS_MAIN(TestCurlOnFirstUse)
#include "tst_curlonfirstuse.moc"
