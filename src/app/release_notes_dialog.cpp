#include "app/release_notes_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_title_bar.h"
#include "base/config.h"
#include "base/dates.h"
#include "core/qt_text.h"

namespace quorvane {
namespace {

QString text_of(const QVariantMap& meta, const char* key, const QString& fallback) {
    const QVariant value = meta.value(key);
    return value.isValid() && !value.isNull() ? value.toString() : fallback;
}

}  // namespace

QString ReleaseNotesDialog::shown_release_date(const QVariantMap& update_meta) {
    const QString raw = text_of(update_meta, "release_date", "Unknown");
    if (raw == "Unknown") return raw;
    const std::string date = raw.section('T', 0, 0).toStdString();
    try {
        return to_qstring(reverse_date(date));
    } catch (const std::exception&) {
        return raw;
    }
}

ReleaseNotesDialog::ReleaseNotesDialog(const QVariantMap& update_meta, QWidget* parent)
    : UpdateDialogFrame(parent, "ReleaseNotesDialog", "Update Available", QSize(440, 350),
                        update_meta.value("is_mandatory").toBool(), 10),
      is_mandatory_(update_meta.value("is_mandatory").toBool()) {
    setWindowTitle(is_mandatory_ ? "Mandatory Update Required" : "Update Available");

    const QString product = to_qstring(Config::APP_NAME);
    status_label = new QLabel(is_mandatory_ ? "A mandatory update for " + product + " is required to continue."
                                            : "A new version of " + product + " is available.",
                              content);
    status_label->setTextFormat(Qt::PlainText);
    status_label->setWordWrap(true);
    column->addWidget(status_label);

    release_notes_box = new QPlainTextEdit(content);
    release_notes_box->setReadOnly(true);
    release_notes_box->setPlainText("Your Version: " + to_qstring(Config::APP_VER) + "\n" +
                                    "New Version: " + text_of(update_meta, "version", "Unknown") + "\n" +
                                    "Released: " + shown_release_date(update_meta) + "\n\n" + "Release Notes:\n" +
                                    text_of(update_meta, "release_notes", "No release notes provided."));
    column->addWidget(release_notes_box);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!is_mandatory_) {
        secondary_button = new QPushButton("Later", content);
        secondary_button->setObjectName("SecondaryBtn");
        connect(secondary_button, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(secondary_button);
    }
    primary_button = new QPushButton("Download and Install", content);
    connect(primary_button, &QPushButton::clicked, this, [this] {
        should_download = true;
        accept();
    });
    buttons->addWidget(primary_button);
    column->addLayout(buttons);
}

void ReleaseNotesDialog::closeEvent(QCloseEvent* event) {
    if (is_mandatory_ && !should_download) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace quorvane
