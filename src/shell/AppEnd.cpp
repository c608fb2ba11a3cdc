/*
 * Records that an end was asked for, then runs the installed handler or, with none, leaves the
 * event loop with code 0.
 */
#include "AppEnd.h"

#include <QCoreApplication>

namespace {
bool g_requested = false;
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
} // namespace

void EndApplication() {
    // Set before the handler runs, so the handler already sees the request.
    g_requested = true;
    if (handler())
        handler()();
    else
        QCoreApplication::exit(0);
}

bool EndApplicationRequested() {
    return g_requested;
}

void SetEndApplicationHandler(std::function<void()> h) {
    handler() = std::move(h);
}

void ResetEndApplicationRequest() {
    g_requested = false;
}
