// The window's start-up chain: is the backend reachable, is this machine
// enrolled; then the action the command line asked for runs once.

#include <QApplication>

#include "app/main_window.h"
#include "core/database/store_event_logger.h"
#include "core/registration_worker.h"
#include "core/startup_check_worker.h"
#include "core/system_info.h"
#include "ui/message_box.h"

namespace quorvane {

void Vantrelle::run_startup_checks() {
    startup_chain_active_ = true;
    set_app_busy(true);
    if (!loaded_) {
        startup_checks_requested_ = true;
        return;
    }
    startup_checks_requested_ = false;
    auto* worker = new StartupCheckWorker(*api_client);
    connect(worker, &StartupCheckWorker::finished, this, &Vantrelle::on_startup_check_finished);
    startup_thread_.start(worker, "StartupCheckThread");
}

// A store that cannot take the record must not stop what the event is about.
void Vantrelle::log_event(const QString& message, const char* level, const QString& context) {
    record_store_event(database, message.toStdString(), level, context.toStdString());
}

void Vantrelle::fail_startup(const QString& event, const QString& context, const QString& title, const QString& text) {
    log_event(event, "WARNING", context);
    AppMessageBox box(title, text, AppMessageBox::ERROR, nullptr, true);
    box.exec();
    // A scheduled run or a script must not read this as success.
    startup_chain_active_ = false;
    emit startup_failed(EXIT_STARTUP_FAILED);
    QApplication::exit(EXIT_STARTUP_FAILED);
}

void Vantrelle::on_startup_check_finished(bool reachable) {
    set_app_busy(false);
    if (!reachable) {
        fail_startup("API server unreachable.", "Startup Network Validation", "No Internet connection",
                     "We are unable to connect to our servers right now. Please try again later. The app will now "
                     "exit.");
        return;
    }
    start_registration_check();
}

void Vantrelle::tell_store_in_memory() {
    if (told_store_in_memory_ || !database || !database->is_fallback_mode()) return;
    told_store_in_memory_ = true;
    AppMessageBox box("Storage error",
                      "We couldn't open this app's data file, so this session runs on temporary storage: nothing "
                      "you do now will be kept when the app closes. The data file was left in place, unchanged.",
                      AppMessageBox::ERROR, nullptr, true);
    box.exec();
}

void Vantrelle::start_registration_check() {
    // A store in memory still works for this session (it enrols for this
    // session only); the user learns once that nothing of it is kept.
    tell_store_in_memory();
    const KeyRowRead key_id = database->read_key_id();
    if (!key_id.read_ok) {
        // A new key pair would replace the one the store still holds.
        fail_startup("The local store cannot be used.", "Startup Registration", "Storage error",
                     "We couldn't open this app's data file, so this session cannot be registered or saved. "
                     "Please check the disk and restart the app.");
        return;
    }
    if (key_id.value) {
        run_pending_tray_action();
        return;
    }
    auto* worker = new RegistrationWorker(
        *api_client, [](const std::string& component) { return SysInfoExtractor::instance().get(component); });
    connect(worker, &RegistrationWorker::finished, this, &Vantrelle::on_registration_finished);
    registration_thread_.start(worker, "RegistrationThread");
}

void Vantrelle::on_registration_finished(bool success, const QVariant&) {
    if (!success) {
        fail_startup("Machine registration failed.", "Startup Registration", "Registration failed",
                     "We couldn't register this machine with our servers. Please check your connection and restart "
                     "the app.");
        return;
    }
    run_pending_tray_action();
}

void Vantrelle::run_pending_tray_action() {
    startup_chain_active_ = false;
    if (!pending_action || *pending_action == 0) return;
    const int action = *pending_action;
    pending_action.reset();
    handle_tray_action(action);
}

}  // namespace quorvane
