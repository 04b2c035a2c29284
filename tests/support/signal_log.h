#pragma once
// The signals of one or more senders, in the order this thread received them:
// each as its name and its arguments. A worker's signals from its own thread
// arrive queued, as on the page that owns the worker.

#include <QObject>
#include <QThread>
#include <QVariant>

#include <string>
#include <vector>

namespace quorvane::test {

class SignalLog : public QObject {
public:
    struct Entry {
        std::string name;
        QVariantList args;
    };

    template <typename Sender, typename... Args>
    void record(const Sender* sender, void (Sender::*signal)(Args...), const std::string& name) {
        QObject::connect(sender, signal, this, [this, name](Args... args) {
            on_own_thread_ = on_own_thread_ && QThread::currentThread() == thread();
            entries_.push_back({name, QVariantList{QVariant::fromValue(args)...}});
        });
    }

    const std::vector<Entry>& entries() const { return entries_; }
    // The arguments of every `name` signal, in order.
    std::vector<QVariantList> of(const std::string& name) const {
        std::vector<QVariantList> out;
        for (const Entry& e : entries_)
            if (e.name == name) out.push_back(e.args);
        return out;
    }
    int count(const std::string& name) const { return static_cast<int>(of(name).size()); }
    // The first argument of every `name` signal, as T.
    template <typename T>
    std::vector<T> values(const std::string& name) const {
        std::vector<T> out;
        for (const QVariantList& args : of(name)) out.push_back(args.value(0).value<T>());
        return out;
    }
    // Each signal as one line: its name, then its arguments as text.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Entry& e : entries_) {
            std::string line = e.name;
            for (const QVariant& a : e.args) line += " " + a.toString().toStdString();
            out.push_back(line);
        }
        return out;
    }
    // False once any signal reached it on a thread other than its own.
    bool all_on_own_thread() const { return on_own_thread_; }

private:
    std::vector<Entry> entries_;
    bool on_own_thread_ = true;
};

}  // namespace quorvane::test
