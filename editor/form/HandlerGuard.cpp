/*
 * Registers one event type for exceptions on first use and keeps it.
 */
#include "HandlerGuard.h"

QEvent::Type TExceptionEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
