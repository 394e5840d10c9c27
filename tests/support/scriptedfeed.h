#pragma once

#include "loopbackserver.h"

#include "tools/feedsim/gzip.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

// A feed of the loopback server that answers each request with the next
// scripted answer (500 once the script is spent) and notes the validators
// each request carried: what the conditional-request tests of every feed
// client serve.
class ScriptedFeed final
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        std::string etag;
        std::string last_modified;
        bool gzipped = false;
    };
    // What one request carried.
    struct Sent
    {
        QByteArray if_none_match;
        QByteArray if_modified_since;
    };

    void push(const Answer &answer)
    {
        const std::lock_guard lock(m_mutex);
        m_script.push_back(answer);
    }
    std::vector<Sent> sent() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sent;
    }
    // The If-None-Match of each request, empty where it carried none.
    QList<QByteArray> sent_etags() const
    {
        QList<QByteArray> etags;
        for (const Sent &sent : sent())
            etags << sent.if_none_match;
        return etags;
    }

    void answer(const httplib::Request &req, httplib::Response &res)
    {
        const std::lock_guard lock(m_mutex);
        m_sent.push_back({QByteArray::fromStdString(req.get_header_value("If-None-Match")),
                          QByteArray::fromStdString(req.get_header_value("If-Modified-Since"))});
        if (m_script.empty()) {
            res.status = 500;
            return;
        }
        const Answer answer = m_script.front();
        m_script.pop_front();
        res.status = answer.status;
        if (!answer.etag.empty())
            res.set_header("ETag", answer.etag);
        if (!answer.last_modified.empty())
            res.set_header("Last-Modified", answer.last_modified);
        if (answer.status == 304)
            return;
        if (answer.gzipped) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(vantrel::feedsim::gzip(answer.body, 6).toStdString(), "application/json");
        } else {
            res.set_content(answer.body.toStdString(), "application/json");
        }
    }

private:
    mutable std::mutex m_mutex;
    std::deque<Answer> m_script;
    std::vector<Sent> m_sent;
};
