// A test's hand inside a running Qt program. Qt loads it as a generic plugin
// into any program started with QT_PLUGIN_PATH=<folder holding generic/> and
// QT_QPA_GENERIC_PLUGINS=quorvanehand:<channel folder>. The hand polls
// <channel>/<program>/command.json (one JSON command, written by rename), does
// it on the GUI thread and answers in reply.json with the command's id:
//   {"op":"dump"}                         the visible windows and widgets
//   {"op":"click","find":{...},"at":[x,y]} a left click (at the centre by default;
//                                         on a tab bar, "tab" names the tab)
//   {"op":"click_item","find":{...},"item":"...","part":"check"}
//                                         a click on a tree's row whose text has "item"
//                                         (on its box with "check")
//   {"op":"key","find":{...},"key":"Return"} a key press in the widget's window
//   {"op":"grab","path":"..."}            the whole screen to a PNG
//   {"op":"throw","message":"..."}        an exception thrown from a slot
// A "find" picks visible widgets by "class" (inherited), "name", "text",
// "text_has" and "window" ("modal", "popup" or a top-level's class) and takes
// the "index"th of them; a click on a disabled one is refused. The answer to
// a click is written before the click, so a click that opens a modal dialog
// does not hold the answer back; the next command then runs in the dialog's
// event loop.
// Each show and hide of a busy overlay is recorded and reported by "dump".

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSpinBox>
#include <QDateTimeEdit>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>
#include <QMovie>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTabBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QListWidget>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "support/text_fit.h"

namespace {

using nlohmann::json;

std::string str(const QString& s) { return s.toStdString(); }

json rect_of(const QWidget* w) {
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y(), w->width(), w->height()};
}

QString text_of(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    return {};
}

json widget_json(const QWidget* w) {
    json j{{"class", w->metaObject()->className()},
           {"name", str(w->objectName())},
           {"text", str(text_of(w))},
           {"enabled", w->isEnabled()},
           {"shown", !w->visibleRegion().isEmpty()},
           {"rect", rect_of(w)}};
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()) j["checked"] = b->isChecked();
    if (auto* g = qobject_cast<const QGroupBox*>(w); g && g->isCheckable()) j["checked"] = g->isChecked();
    if (auto* p = qobject_cast<const QProgressBar*>(w)) j["value"] = p->value();
    if (auto* l = qobject_cast<const QLabel*>(w); l && l->movie())
        j["movie"] = {{"frame", l->movie()->currentFrameNumber()}, {"frames", l->movie()->frameCount()}};
    if (auto* s = qobject_cast<const QStackedWidget*>(w)) j["current"] = s->currentIndex();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i) j["items"].push_back(str(c->itemText(i)));
    if (auto* t = qobject_cast<const QTreeWidget*>(w)) {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(t)); *it; ++it) {
            int depth = 0;
            for (auto* p = (*it)->parent(); p; p = p->parent()) ++depth;
            j["items"].push_back({{"text", str((*it)->text(0))},
                                  {"depth", depth},
                                  {"check", static_cast<int>((*it)->checkState(0))},
                                  {"selected", (*it)->isSelected()},
                                  {"expanded", (*it)->isExpanded()}});
        }
    }
    if (auto* t = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < t->count(); ++i) j["items"].push_back(str(t->tabText(i)));
        j["current"] = t->currentIndex();
    }
    if (auto* l = qobject_cast<const QListWidget*>(w))
        for (int i = 0; i < l->count(); ++i) j["items"].push_back(str(l->item(i)->text()));
    return j;
}

class Hand : public QObject {
public:
    explicit Hand(const QString& channel) {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        folder_ = QDir(channel).filePath(QFileInfo(program).fileName());
        QDir().mkpath(folder_);
        started_.start();
        connect(&timer_, &QTimer::timeout, this, &Hand::poll);
        timer_.start(50);
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->inherits("quorvane::BusyOverlay") &&
            !static_cast<QWidget*>(watched)->isWindow()) {
            overlays_.push_back({{"event", type == QEvent::Show ? "show" : "hide"},
                                 {"overlay", reinterpret_cast<std::uintptr_t>(watched)},
                                 {"ms", started_.elapsed()}});
        }
        return false;
    }

private:
    void poll() {
        QFile file(QDir(folder_).filePath(QStringLiteral("command.json")));
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
        const QByteArray data = file.readAll();
        file.close();
        file.remove();
        json command;
        try {
            command = json::parse(data.toStdString());
        } catch (const std::exception& e) {
            answer({{"id", -1}, {"ok", false}, {"error", e.what()}});
            return;
        }
        json reply{{"id", command.value("id", -1)}, {"ok", true}};
        const std::string op = command.value("op", "");
        if (op == "dump") {
            reply["state"] = state();
            answer(reply);
        } else if (op == "grab") {
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
            reply["ok"] = !shot.isNull() && shot.save(QString::fromStdString(command.value("path", "")), "png");
            answer(reply);
        } else if (op == "throw") {
            answer(reply);
            const std::string message = command.value("message", "");
            QTimer::singleShot(0, this, [message] { throw std::runtime_error(message); });
        } else if (op == "click" || op == "key" || op == "click_item" || op == "wheel") {
            int matches = 0;
            QWidget* target = find(command.value("find", json::object()), matches);
            if (!target && op == "key" && !command.contains("find")) target = QApplication::focusWidget();
            if (!target && op == "key" && !command.contains("find")) target = QApplication::activeModalWidget();
            reply["matches"] = matches;
            if (!target) {
                reply["ok"] = false;
                reply["error"] = "no such widget";
                reply["state"] = state();
                answer(reply);
                return;
            }
            reply["widget"] = widget_json(target);
            // A click on a widget that is still loading or busy would be lost without a word.
            if (op != "key" && !target->isEnabled()) {
                reply["ok"] = false;
                reply["error"] = "not enabled";
                answer(reply);
                return;
            }
            if (auto* bar = qobject_cast<QTabBar*>(target); bar && command.contains("tab")) {
                for (int i = 0; i < bar->count(); ++i)
                    if (str(bar->tabText(i)) == command["tab"].get<std::string>()) {
                        const QPoint at = bar->tabRect(i).center();
                        command["at"] = json::array({at.x(), at.y()});
                    }
            }
            if (op == "click_item") {
                // A row of a tree: its box ("check") or its text.
                auto* tree = qobject_cast<QTreeWidget*>(target);
                QTreeWidgetItem* item = nullptr;
                for (QTreeWidgetItemIterator it(tree); tree && *it && !item; ++it)
                    if (str((*it)->text(0)).find(command.value("item", "")) != std::string::npos) item = *it;
                if (!item) {
                    reply["ok"] = false;
                    reply["error"] = "no such row";
                    answer(reply);
                    return;
                }
                tree->scrollToItem(item);
                const QRect row = tree->visualItemRect(item);
                QPoint at = row.center();
                const std::string part = command.value("part", "");
                if (part == "check") {
                    QStyleOptionViewItem option;
                    option.initFrom(tree);
                    option.rect = row;
                    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
                    option.decorationSize = tree->iconSize();
                    at = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
                }
                command["at"] = json::array({at.x(), at.y()});
                target = tree->viewport();
            }
            answer(reply);
            // Out of this timer's slot: a click may open a dialog whose loop must see the next command.
            QTimer::singleShot(0, this, [this, op, command, target = QPointer<QWidget>(target)] {
                if (target) act(op, command, target);
            });
        } else {
            reply["ok"] = false;
            reply["error"] = "unknown op " + op;
            answer(reply);
        }
    }

    // Through the window, as the window system delivers input: the click lands on
    // whatever is on top at that point, and a key goes to the window's focus.
    void act(const std::string& op, const json& command, QWidget* target) {
        QWindow* window = target->window()->windowHandle();
        if (!window) return;
        if (op == "click" || op == "click_item") {
            QPoint at = target->rect().center();
            if (command.contains("at")) at = QPoint(command["at"][0].get<int>(), command["at"][1].get<int>());
            const QPoint in_window = target->mapTo(target->window(), at);
            QTest::mouseMove(window, in_window);
            QTest::mouseClick(window, Qt::LeftButton, {}, in_window);
        } else if (op == "wheel") {
            // Notches of the wheel over the target, downwards for a negative count. A
            // wheel event sent, not delivered, climbs no parents: it goes to the viewport
            // of the scroll area under the pointer, where the window system's would end.
            const QPoint at = command.contains("at") ? QPoint(command["at"][0].get<int>(), command["at"][1].get<int>())
                                                     : target->rect().center();
            const QPoint in_window = target->mapTo(target->window(), at);
            QWidget* under = target->window()->childAt(in_window);
            for (QWidget* w = under; w; w = w->parentWidget())
                if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w) {
                    under = w;
                    break;
                }
            if (!under) under = target->window();
            QTest::mouseMove(window, in_window);
            const QPoint angle(0, 120 * command.value("notches", -1));
            QWheelEvent wheel(under->mapFrom(target->window(), in_window), target->window()->mapToGlobal(in_window),
                              QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &wheel);
        } else {
            static const std::map<std::string, Qt::Key> keys{
                {"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape}, {"Space", Qt::Key_Space}};
            const auto key = keys.find(command.value("key", ""));
            if (key != keys.end()) QTest::keyClick(window, key->second);
        }
    }

    void answer(const json& reply) {
        const QString path = QDir(folder_).filePath(QStringLiteral("reply.json"));
        QFile file(path + QStringLiteral(".new"));
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QByteArray::fromStdString(reply.dump()));
        file.close();
        QFile::remove(path);
        file.rename(path);
    }

    static bool window_matches(const QWidget* top, const std::string& window) {
        if (window.empty()) return true;
        if (window == "modal") return top == QApplication::activeModalWidget();
        if (window == "popup") return top == QApplication::activePopupWidget();
        return top->inherits(window.c_str());
    }

    static QWidget* find(const json& f, int& matches) {
        const std::string cls = f.value("class", ""), name = f.value("name", ""), window = f.value("window", "");
        const int index = f.value("index", 0);
        QWidget* chosen = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || !window_matches(top, window)) continue;
            QList<QWidget*> all{top};
            all += top->findChildren<QWidget*>();
            for (QWidget* w : all) {
                if (!w->isVisible() || w->window() != top) continue;
                if (!cls.empty() && !w->inherits(cls.c_str())) continue;
                if (!name.empty() && str(w->objectName()) != name) continue;
                if (f.contains("text") && str(text_of(w)) != f["text"].get<std::string>()) continue;
                if (f.contains("text_has") &&
                    str(text_of(w)).find(f["text_has"].get<std::string>()) == std::string::npos)
                    continue;
                if (matches++ == index) chosen = w;
            }
        }
        return chosen;
    }

    // Texts that do not fit, leaving out rows scrolled wholly out of sight and
    // labels that elide their text on purpose.
    static json cut_texts(QWidget* top) {
        QStringList elided;
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->inherits("quorvane::ElidedLabel")) elided << text_of(w) + QStringLiteral(":");
        json cut = json::array();
        for (const std::string& entry : quorvane::test::cut_labels(top, true)) {
            const QString text = QString::fromStdString(entry);
            if (text.contains(QStringLiteral(", shown 0x0,"))) continue;
            if (std::any_of(elided.begin(), elided.end(), [&](const QString& e) { return text.startsWith(e); }))
                continue;
            cut.push_back(entry);
        }
        return cut;
    }

    json state() const {
        json windows = json::array();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            json win = widget_json(top);
            win["title"] = str(top->windowTitle());
            win["modal"] = top == QApplication::activeModalWidget();
            win["popup"] = top == QApplication::activePopupWidget();
            win["active"] = top == QApplication::activeWindow();
            win["cut"] = cut_texts(top);
            json widgets = json::array();
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->isVisible() && w->window() == top) widgets.push_back(widget_json(w));
            win["widgets"] = widgets;
            json animations = json::array();
            for (QAbstractAnimation* a : top->findChildren<QAbstractAnimation*>()) {
                if (a->state() != QAbstractAnimation::Running) continue;
                json anim{{"class", a->metaObject()->className()}};
                if (auto* p = qobject_cast<QPropertyAnimation*>(a); p && p->targetObject()) {
                    anim["target"] = p->targetObject()->metaObject()->className();
                    anim["property"] = p->propertyName().toStdString();
                }
                animations.push_back(anim);
            }
            win["animations"] = animations;
            windows.push_back(win);
        }
        return {{"windows", windows}, {"overlays", overlays_}};
    }

    QString folder_;
    QTimer timer_;
    QElapsedTimer started_;
    json overlays_ = json::array();
};

}  // namespace

class RemoteHandPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "remote_hand.json")
public:
    QObject* create(const QString& key, const QString& channel) override {
        if (key.compare(QStringLiteral("quorvanehand"), Qt::CaseInsensitive) != 0 || channel.isEmpty()) return nullptr;
        return new Hand(channel);
    }
};

#include "remote_hand.moc"
