#include "app/release_notes_dialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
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

const char* const STYLE = R"(
#ReleaseNotesDialog { background-color: #2c3554; border: 1px solid #4a5568; border-radius: 8px; }
#TitleBar { background: transparent; border-bottom: 1px solid #374151; }
#TitleLabel { color: #f8fafc; background: transparent; }
#CloseButton { background: transparent; color: #94a3b8; border: none; border-radius: 4px; font-size: 12px; padding: 0px; }
#CloseButton:hover { background-color: #e81123; color: white; }
QLabel { color: #f8fafc; background: transparent; font-size: 13px; }
QPushButton { background-color: #2b7cff; color: white; border: none; border-radius: 6px;
              padding: 6px 14px; font-size: 12px; }
QPushButton:hover { background-color: #1f5fd6; }
QPushButton#SecondaryBtn { background-color: #374151; }
QPushButton#SecondaryBtn:hover { background-color: #4b5563; }
QPlainTextEdit { background-color: #1f293d; color: #f8fafc; border: 1px solid #4a5568; border-radius: 6px;
                 font-size: 12px; }
)";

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

ReleaseNotesDialog::ReleaseNotesDialog(const QVariantMap& update_meta, QWidget* parent) : QDialog(parent) {
    is_mandatory_ = update_meta.value("is_mandatory").toBool();
    setObjectName("ReleaseNotesDialog");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setWindowTitle(is_mandatory_ ? "Mandatory Update Required" : "Update Available");
    setMinimumSize(440, 350);
    resize(440, 350);
    setStyleSheet(STYLE);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    title_bar = new DialogTitleBar(this, "Update Available", is_mandatory_);
    outer->addWidget(title_bar);

    auto* content = new QFrame(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    outer->addWidget(content);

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
                                    "Released: " + shown_release_date(update_meta) + "\n\n" +
                                    "Release Notes:\n" +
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

// Escape asks to close like any other way out, so a mandatory update keeps the dialog.
void ReleaseNotesDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quorvane
