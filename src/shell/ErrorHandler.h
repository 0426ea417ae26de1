#pragma once

#include "shell/DialogService.h"

#include <QObject>
#include <QWidget>

#include <exception>
#include <utility>

namespace zendral::shell {

// The caption of the application's message boxes.
inline const char* const kApplicationTitle = "Zendral";

// Shows the message of an error that ended a handler, in a message box captioned "Zendral".
void showError(QWidget* parent, const std::exception& e);

// Runs a handler; an error ends it and is shown, and the program goes on.
template <class F> void guard(QWidget* parent, F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        showError(parent, e);
    }
}

// Connects a signal to a handler that runs through guard().
template <class Sender, class Signal, class F>
QMetaObject::Connection onEvent(Sender* sender, Signal signal, QWidget* context, F handler) {
    return QObject::connect(sender, signal, context, [context, handler]() { guard(context, handler); });
}

} // namespace zendral::shell
