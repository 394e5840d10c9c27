/*
 * Chains a filter in front of the earlier Qt message handler; its state is atomic because any
 * thread may log.
 */
#include "app/audiowarning.h"

#include <QString>

#include <atomic>

namespace vantrel {

namespace {

std::atomic<QtMessageHandler> previous_handler = nullptr;
std::atomic<bool> said_no_audio_device = false;

void filtered_handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only a matching text reaches the exchange, which returns false the first time, so that one
    // passes.
    if (message == QLatin1StringView(NO_AUDIO_DEVICE_WARNING) && said_no_audio_device.exchange(true))
        return;
    if (const QtMessageHandler previous = previous_handler.load())
        previous(type, context, message);
}

} // namespace

void say_no_audio_device_once()
{
    previous_handler = qInstallMessageHandler(filtered_handler);
}

} // namespace vantrel
