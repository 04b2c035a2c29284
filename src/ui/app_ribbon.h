#pragma once
// Header ribbon under the title bar: product icon, name and version on the
// left, a one-line summary of the PC on the right.

#include <QFrame>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLabel;

namespace quorvane {

class AppRibbon : public QFrame {
    Q_OBJECT
public:
    // What the ribbon reads of the system report: its batch of components,
    // a map keyed by each lower-cased name with that component's fields.
    using BatchReader = std::function<nlohmann::json(const std::vector<std::string>& components)>;

    explicit AppRibbon(QWidget* parent = nullptr);

    // Keeps the report and shows the summary line built from it.
    void update_system_info_display(BatchReader extractor_instance);
    // Any report object offering get_batch(components); it must outlive the ribbon.
    template <class Report>
    void update_system_info_display(const Report* report) {
        update_system_info_display(BatchReader([report](const std::vector<std::string>& components) {
            return nlohmann::json(report->get_batch(components));
        }));
    }

    // The summary line of the kept report; never fails.
    QString get_system_info() const;

    QLabel* system_info_label() const { return sys_info_; }

private:
    BatchReader report_;
    QLabel* sys_info_ = nullptr;
};

}  // namespace quorvane
