#pragma once

#include "tools/feedsim/loopbackserver.h"

#include <httplib.h>

#include <QByteArray>
#include <QString>

// The tests' HTTP server on 127.0.0.1 (routes through http()), and where the
// real-data fixtures are.
using vantrel::feedsim::LoopbackServer;

// Reads a whole file; aborts the test run loudly when it is missing.
QByteArray read_fixture(const QString &path);
// The path of a file in the source tree: the real-data fixtures are in
// tests/data and resources/replays.
QString source_file(const QString &relative_path);
