#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// SWPC's issued products as a replay serves them: what had been issued by
// the replayed minute, not the whole day from its first minute.

namespace vantrel::feedsim {

// alerts.json up to a minute: the messages issued by then, newest first.
class IssuedAlerts final
{
public:
    explicit IssuedAlerts(const QByteArray &alerts_json);
    QByteArray body_at(std::int64_t minute) const;

private:
    struct Message
    {
        std::int64_t issued; // minutes since the epoch
        QByteArray json;
    };
    std::vector<Message> m_messages; // newest first, as recorded
};

// noaa-scales.json as of a minute. The file is SWPC's own (served as it is)
// or an array of them, each current from its "now" time stamp on; before the
// first, the first.
class IssuedScales final
{
public:
    explicit IssuedScales(const QByteArray &scales_json);
    QByteArray body_at(std::int64_t minute) const;

private:
    struct Snapshot
    {
        std::int64_t from; // minutes since the epoch
        QByteArray json;
    };
    std::vector<Snapshot> m_snapshots; // in time order
};

} // namespace vantrel::feedsim
