#pragma once
// The About tab: the program's name and purpose, its version, the support
// address as a mail link, the legal warning with the rights notice, and
// buttons for the legal web pages. It shows constants only.

#include <QWidget>

#include "platform/shell_open.h"

class QLabel;
class QPushButton;

namespace quorvane {

class AboutSettings : public QWidget {
    Q_OBJECT
public:
    explicit AboutSettings(QWidget* parent = nullptr);

    // Tests record the addresses instead of starting a browser or mail program.
    void set_url_opener(platform::UrlOpener opener) { url_opener_ = std::move(opener); }

    QLabel* support_label = nullptr;
    QLabel* rights_label = nullptr;
    QPushButton* eula_btn = nullptr;
    QPushButton* privacy_btn = nullptr;
    QPushButton* uninstall_btn = nullptr;

private:
    void open_url(const std::string& url);

    platform::UrlOpener url_opener_ = platform::open_with_default_handler;
};

}  // namespace quorvane
