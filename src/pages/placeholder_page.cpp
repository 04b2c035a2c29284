#include "pages/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

PlaceholderPage::PlaceholderPage(const QString& name, QWidget* parent) : Page(parent), name_(name) {
    setObjectName(name + "Placeholder");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(name, this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: #94a3b8; font-size: 20px; background: transparent;");
    layout->addWidget(label);
}

}  // namespace quorvane
