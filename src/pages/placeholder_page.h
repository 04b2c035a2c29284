#pragma once
// A slot's page until the real page exists: its name and nothing else.

#include "ui/page.h"

namespace quorvane {

class PlaceholderPage : public Page {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString& name, QWidget* parent = nullptr);
    QString name() const { return name_; }

private:
    QString name_;
};

}  // namespace quorvane
