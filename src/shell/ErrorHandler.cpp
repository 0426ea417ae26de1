/*
 * Shows an exception that ended a handler in a message box captioned with kApplicationTitle.
 */
#include "shell/ErrorHandler.h"

#include "core/Errors.h"

namespace zendral::shell {

void showError(QWidget* parent, const std::exception& e) {
    DialogService::instance().message(parent, kApplicationTitle,
                                      QString::fromStdString(core::describeException(e)));
}

} // namespace zendral::shell
