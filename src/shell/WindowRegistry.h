#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>
#include <typeindex>

namespace zendral::shell {

// The window variables: for each window class, the window of that class created last (Form14, Form17, …).
// Creating another window of a class makes it the one named; the earlier one lives on with its owner.
class WindowRegistry {
public:
    template <class W> void record(W* window, const char* variable) {
        latest_[std::type_index(typeid(W))] = window;
        created_.append(QString::fromLatin1(variable));
    }

    // The newest window of the class, or nullptr when there is none (or it is gone).
    template <class W> W* latest() const {
        const auto it = latest_.find(std::type_index(typeid(W)));
        return it == latest_.end() ? nullptr : static_cast<W*>(it->second.data());
    }

    template <class W> void forget() { latest_.erase(std::type_index(typeid(W))); }

    // The variables set so far, in order of creation.
    const QStringList& created() const { return created_; }

private:
    std::map<std::type_index, QPointer<QWidget>> latest_;
    QStringList created_;
};

} // namespace zendral::shell
