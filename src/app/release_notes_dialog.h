#pragma once
// Shown once a newer version was found: the installed and the new version, the
// release date and notes, and the choice to download now. A mandatory update
// can only be left through "Download and Install".

#include <QVariantMap>

#include "app/update_dialog_frame.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class ReleaseNotesDialog : public UpdateDialogFrame {
    Q_OBJECT
public:
    explicit ReleaseNotesDialog(const QVariantMap& update_meta, QWidget* parent = nullptr);

    // The date after "Released: ": "Unknown" as it is, else the date part turned to
    // day-month-year; a value that is no such date is shown as it came.
    static QString shown_release_date(const QVariantMap& update_meta);

    bool should_download = false;
    bool is_mandatory() const { return is_mandatory_; }

    QLabel* status_label = nullptr;
    QPlainTextEdit* release_notes_box = nullptr;
    QPushButton* secondary_button = nullptr;  // "Later"; none for a mandatory update
    QPushButton* primary_button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool is_mandatory_ = false;
};

}  // namespace quorvane
