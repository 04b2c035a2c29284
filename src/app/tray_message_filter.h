#pragma once
// Reads the window messages posted to the main program (from the notifier or a
// second start) and turns them into calls on the main window.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvane {

namespace platform {
class MessageWindow;
struct ReceivedMessage;
}  // namespace platform

class Vantrelle;

inline constexpr std::uint32_t WM_SYSCOMMAND = 274;
inline constexpr std::uint64_t SC_MINIMIZE = 0xF020;
inline constexpr std::uint64_t SC_MAXIMIZE = 0xF030;

class TrayMessageFilter : public QObject {
    Q_OBJECT
public:
    using WindowProvider = std::function<Vantrelle*()>;

    // Opens the window's message socket, found by the main window title.
    // Throws std::system_error when the socket cannot be made.
    explicit TrayMessageFilter(WindowProvider window_reference_provider);
    ~TrayMessageFilter() override;

    // True when the message was handled here and goes no further.
    bool nativeEventFilter(const platform::ReceivedMessage& message);

private:
    void read_waiting();

    WindowProvider provider_;
    std::unique_ptr<platform::MessageWindow> window_;
    QSocketNotifier* notifier_ = nullptr;
};

// The window class under which the main window's socket is found.
extern const char* const MAIN_WINDOW_CLASS;

}  // namespace quorvane
