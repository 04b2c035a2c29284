#include "app/tray_message_filter.h"

#include <QSocketNotifier>
#include <spdlog/spdlog.h>

#include "app/main_window.h"
#include "base/ipc_protocol.h"
#include "platform/window_messages.h"

namespace quorvane {

const char* const MAIN_WINDOW_CLASS = "QuorvaneMainWindow";

TrayMessageFilter::TrayMessageFilter(WindowProvider window_reference_provider)
    : provider_(std::move(window_reference_provider)),
      window_(std::make_unique<platform::MessageWindow>(MAIN_WINDOW_CLASS, IpcProtocol::MAIN_WINDOW_TITLE)) {
    notifier_ = new QSocketNotifier(window_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { read_waiting(); });
}

TrayMessageFilter::~TrayMessageFilter() = default;

void TrayMessageFilter::read_waiting() {
    try {
        while (auto message = window_->receive()) nativeEventFilter(*message);
    } catch (const std::exception& e) {
        spdlog::error("Reading a window message failed: {}", e.what());
    }
}

bool TrayMessageFilter::nativeEventFilter(const platform::ReceivedMessage& message) {
    if (message.message == WM_SYSCOMMAND) {
        const std::uint64_t command = message.wparam & 0xFFF0;
        // The window is never maximised or minimised by the system.
        return command == SC_MAXIMIZE || command == SC_MINIMIZE;
    }
    Vantrelle* window = provider_ ? provider_() : nullptr;
    if (!window) return false;
    switch (message.message) {
        case IpcProtocol::WM_OPEN_PAGE:
            window->handle_tray_action(static_cast<int>(message.wparam));
            break;
        case IpcProtocol::WM_QUIT_MAIN_APP:
            window->close();
            break;
        case platform::WM_SHOWWINDOW_REQUEST:
            if (window->windowState() & Qt::WindowMinimized) {
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            }
            window->show();
            break;
        case platform::WM_ACTIVATE_REQUEST:
            window->raise();
            window->activateWindow();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace quorvane
