#pragma once
// The program's own message box: a frameless, modal dark card that fades in;
// blue for success, red for everything else.

#include <QDialog>
#include <QString>

class QPropertyAnimation;
class QPushButton;
class QLabel;
class QScrollArea;

namespace quorvane {

class AppMessageBox : public QDialog {
    Q_OBJECT
public:
    static inline const QString SUCCESS = QStringLiteral("success");
    static inline const QString ERROR = QStringLiteral("error");

    // Builds the box and starts its fade; the caller runs it with exec().
    AppMessageBox(const QString& title, const QString& message, const QString& msg_type = SUCCESS,
                  QWidget* parent = nullptr, bool scrollable = false, bool is_confirm = false);

    QString frame_style() const;
    void animate_show();

    static void success(const QString& title, const QString& message, QWidget* parent = nullptr);
    static void error(const QString& title, const QString& message, QWidget* parent = nullptr);
    // True only when the box ends with OK.
    static bool ask_confirm(const QString& title, const QString& message, QWidget* parent = nullptr);

    const QString& msg_type() const { return msg_type_; }
    QPushButton* ok_button() const { return ok_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    QLabel* title_label() const { return title_label_; }
    QLabel* message_label() const { return message_label_; }
    QPropertyAnimation* fade_anim() const { return fade_anim_; }

private:
    void init_ui(const QString& title, const QString& message, bool scrollable = false, bool is_confirm = false);
    bool is_success() const { return msg_type_ == SUCCESS; }
    // The height of the window the box opens over, or of the screen without one.
    int height_limit() const;
    static QScrollArea* scroll_area_for(QLabel* label);
    void put_message_in_scroll_area();

    QString msg_type_;
    QPropertyAnimation* fade_anim_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* message_label_ = nullptr;
};

}  // namespace quorvane
