/*
 * Holds the product's names once and derives file names, version text and links from them by
 * joining strings. Within each struct a derived member must stand below the ones it uses, because
 * they are initialised in order of declaration.
 */
#pragma once
// Product identity, companion programs and web links.

#include <string>

#include "quorvane/build_settings.h"

namespace quorvane {

struct Config {
    static inline const std::string APP_NAME = "Quorvane";
    static inline const std::string APP_SAFE_NAME = "Quorvane";
    static inline const std::string APP_COMPANY = "Halvenstrand";
    static inline const std::string APP_VER = "1.0.0";
    // Not derived from APP_VER, so the two have to be changed together.
    static constexpr int APP_VERSION_CODE = 100;
    static inline const std::string APP_ARCH = "64-bit";
    // Gives "v1.0.0 (64-bit)".
    static inline const std::string APP_VERSION = "v" + APP_VER + " (" + APP_ARCH + ")";
    static inline const std::string APP_EXE_NAME = APP_SAFE_NAME + ".exe";
    // The suffix follows the full file name: "Quorvane.exe.sig".
    static inline const std::string APP_SIG_NAME = APP_EXE_NAME + ".sig";
    // Hex text of the Ed25519 key that signs the shipped companions.
    static inline const std::string APP_PUBLIC_KEY = QRVN_APP_PUBLIC_KEY;

    static inline const std::string CRASH_APP_NAME = "QRVN Crash Reporter";
    static inline const std::string CRASH_APP_SAFE_NAME = "Mirkwell";
    static inline const std::string MIRKWELL_EXE = CRASH_APP_SAFE_NAME + ".exe";
    static inline const std::string CRASH_APP_VER = APP_VER;
    static inline const std::string MIRKWELL_SIG = MIRKWELL_EXE + ".sig";

    static inline const std::string TRAY_APP_NAME = APP_NAME + " Notifier";
    static inline const std::string TRAY_APP_VER = APP_VER;
    // Also serves as the notifier's window class in IpcProtocol, so a change here alters how its
    // window is looked up.
    static inline const std::string TRAY_APP_SAFE_NAME = "notifier";
    static inline const std::string TRAY_APP_EXE = TRAY_APP_SAFE_NAME + ".exe";
    static inline const std::string TRAY_APP_SIG = TRAY_APP_EXE + ".sig";
};

struct WebLinks {
    // The paths below bring their own slash, so the base should end without one.
    static inline const std::string HOME_PAGE = QRVN_WEB_BASE;
    static inline const std::string EULA_LINK = HOME_PAGE + "/eula";
    static inline const std::string PRIVACY_POLICY_LINK = HOME_PAGE + "/privacy-policy";
    static inline const std::string UNINSTALL_INSTRUCTIONS_LINK = HOME_PAGE + "/uninstall-instructions";
    static inline const std::string SUPPORT_LINK = HOME_PAGE + "/support";
    static inline const std::string CONTACT_US = HOME_PAGE + "/contact-us";
    static inline const std::string SUPPORT_EMAIL = QRVN_SUPPORT_EMAIL;
};

}  // namespace quorvane
