#pragma once

#include "core/spaceweather/spaceweather.h"
#include "feeds/conditionalclient.h"

#include <QString>

#include <memory>

// The clients of SWPC's space-weather files, each on the conditional client
// (validators, gzip, the body cap). The proton flux has two: the secondary
// satellite's file is asked only when the primary's fails or holds no
// >=10 MeV sample, as the X-ray poll falls back when the primary is blind.

namespace vantrel {

template <typename Value> using SpaceWeatherAnswer = typename ConditionalClient<Value>::Answer;

class ProtonClient final
{
    Q_DISABLE_COPY_MOVE(ProtonClient)

public:
    ProtonClient(QString primary_url, QString secondary_url);
    // Blocking: run it off the GUI thread. The primary's failure is the one
    // told when both fail.
    SpaceWeatherAnswer<ProtonSeries> fetch(HttpCancel *cancel = nullptr);

private:
    ConditionalClient<ProtonSeries> m_primary;
    ConditionalClient<ProtonSeries> m_secondary;
};

std::unique_ptr<ConditionalClient<KpSeries>> make_kp_client(QString url);
std::unique_ptr<ConditionalClient<KpMinuteSeries>> make_kp_minute_client(QString url);
std::unique_ptr<ConditionalClient<NoaaScales>> make_scales_client(QString url);
std::unique_ptr<ConditionalClient<SpaceAlerts>> make_alerts_client(QString url);

} // namespace vantrel
