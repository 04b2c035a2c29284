#pragma once
// A stand-in page for tests: its name as plain text and nothing else.

#include <QLabel>
#include <QVBoxLayout>

#include "ui/page.h"

namespace quorvane::test {

class PlaceholderPage : public Page {
public:
    explicit PlaceholderPage(const QString& name, QWidget* parent = nullptr) : Page(parent), name_(name) {
        setObjectName(name + "Placeholder");
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(name, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet("color: #94a3b8; font-size: 20px; background: transparent;");
        layout->addWidget(label);
    }
    QString name() const { return name_; }

private:
    QString name_;
};

}  // namespace quorvane::test
