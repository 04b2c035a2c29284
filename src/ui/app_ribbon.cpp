#include "ui/app_ribbon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <stdexcept>

#include "base/assets.h"
#include "base/config.h"
#include "core/qt_text.h"
#include "core/report_values.h"
#include "ui/picture_cache.h"

namespace quorvane {

namespace rv = report_values;

AppRibbon::AppRibbon(QWidget* parent) : QFrame(parent) {
    setObjectName("AppRibbon");
    setFixedHeight(60);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 8, 20, 8);

    auto* icon_column = new QVBoxLayout();
    icon_column->setContentsMargins(0, 0, 5, 0);
    icon_column->addItem(new QSpacerItem(0, -3, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* icon = new QLabel(this);
    icon->setFixedSize(48, 48);
    icon->setPixmap(QPixmap::fromImage(ui::take_picture({to_qstring(assets::APP_ICON_48_PNG), QSize()})));
    icon_column->addWidget(icon);

    auto* text_column = new QVBoxLayout();
    text_column->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(to_qstring(Config::APP_NAME), this);
    name->setObjectName("RibbonAppName");
    name->setTextFormat(Qt::PlainText);
    QFont name_font("Segoe UI", 12);
    name_font.setBold(true);
    name->setFont(name_font);
    auto* version = new QLabel(to_qstring(Config::APP_VERSION), this);
    version->setObjectName("RibbonVersion");
    version->setTextFormat(Qt::PlainText);
    version->setFont(QFont("Segoe UI", 9));
    text_column->addWidget(name);
    text_column->addWidget(version);

    sys_info_ = new QLabel(QStringLiteral("Loading system info..."), this);
    sys_info_->setObjectName("RibbonSystemInfo");
    sys_info_->setTextFormat(Qt::PlainText);
    sys_info_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sys_info_->setWordWrap(false);

    layout->addLayout(icon_column);
    layout->addLayout(text_column);
    layout->addStretch();
    layout->addWidget(sys_info_);
}

void AppRibbon::update_system_info_display(BatchReader extractor_instance) {
    try {
        report_ = std::move(extractor_instance);
        sys_info_->setText(get_system_info());
    } catch (...) {
        sys_info_->setText(QStringLiteral("System Info Unavailable"));
    }
}

QString AppRibbon::get_system_info() const {
    try {
        if (!report_) {
            throw std::runtime_error("no system report");
        }
        const nlohmann::json batch = report_({"os", "cpu", "ram"});
        const nlohmann::json& os = rv::component(batch, "os");
        const nlohmann::json& cpu = rv::component(batch, "cpu");
        const nlohmann::json& ram = rv::component(batch, "ram");
        const std::string os_part = rv::text_field(os, "edition", "") + " (" + rv::text_field(os, "arch", "") + ")";
        const std::string cpu_part = rv::text_field(cpu, "name", "Unknown CPU");
        const std::string ram_part = rv::gigabytes(ram) + " GB RAM";
        return to_qstring(os_part + "  |  " + cpu_part + "  |  " + ram_part);
    } catch (const std::exception& e) {
        return QStringLiteral("System Info Unreachable: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("System Info Unreachable: unknown error");
    }
}

}  // namespace quorvane
