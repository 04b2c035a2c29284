#pragma once
// The results list of one stored scan: a header card that sums it up with
// Scan Again and Update All, then the outdated rows and the up-to-date rows.
// Built once, in the constructor, from the store.

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

class QCheckBox;
class QFrame;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class Database;
class DriverItem;
class ScanPage;

class OutdatedDriversView : public QWidget {
    Q_OBJECT
public:
    // A store failure reaches the caller.
    OutdatedDriversView(ScanPage* parent_view, Database* database, std::optional<std::int64_t> scan_id);

    QPointer<ScanPage> parent_view;
    Database* database;
    std::optional<std::int64_t> scan_id;
    // WHQL flags of the stored updates, by upper-cased device id and, for a
    // record without one, by device name.
    QHash<QString, bool> whql_by_device_id;
    QHash<QString, bool> whql_map;
    QPointer<QCheckBox> select_all_cb;

    const std::vector<DriverItem*>& rows() const { return rows_; }
    QPushButton* rescan_button() const { return rescan_button_; }
    QPushButton* update_all_button() const { return update_all_button_; }

private:
    void _build_ui();
    QFrame* _create_header(int outdated_count);
    QFrame* _create_outdated_section_header(int outdated_count);
    QFrame* _create_updated_header(int updated_count);
    DriverItem* _create_driver_item(const nlohmann::json& drv, bool outdated, QWidget* holder);
    bool whql_of(const nlohmann::json& drv) const;
    void _on_update_all_clicked();

    std::vector<DriverItem*> rows_;
    QPushButton* rescan_button_ = nullptr;
    QPushButton* update_all_button_ = nullptr;
};

}  // namespace quorvane
